// The pictures of data/icons, built in as resources under :/icons.
#include "pages/ownpictures.h"

namespace {

const char* PathOf(OwnPicture picture) {
  // There is no default branch, so compilers can warn when a new enumerator has no path here.
  switch (picture) {
    case OwnPicture::Computer16:
      return ":/icons/computer-16.png";
    case OwnPicture::Computer32:
      return ":/icons/computer-32.png";
    case OwnPicture::Web16:
      return ":/icons/web-16.png";
    case OwnPicture::Mail16:
      return ":/icons/mail-16.png";
    case OwnPicture::Information32:
      return ":/icons/information-32.png";
  }
  return "";
}

}  // namespace

// QPixmap needs the application object to exist, so call this only after it has been created.
QPixmap LoadOwnPicture(OwnPicture picture) { return QPixmap(QString::fromLatin1(PathOf(picture))); }
