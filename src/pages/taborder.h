// The keyboard order of each page: the names of the controls that take the focus, in order.
#pragma once
#include <QStringList>

namespace pages {

// Control names of page 0 ... 9 in keyboard order ("comMail(0)" names an array element);
// empty for any other page.
QStringList TabOrderNames(int page);

}  // namespace pages
