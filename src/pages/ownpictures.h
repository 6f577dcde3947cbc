// The tool's own pictures (data/icons, built in), used where the pages show a picture.
#pragma once
#include <QPixmap>

enum class OwnPicture {
  Computer16,     // the regional-settings buttons comINTL(0) and comINTL(1)
  Computer32,     // the tool's icon on the information page when the window has none
  Web16,          // the web address rows of the information page
  Mail16,         // the mail address row
  Information32,  // the two client rows
};

QPixmap LoadOwnPicture(OwnPicture picture);
