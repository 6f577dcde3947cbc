// Icons a file holds, for the icon picker: the icon groups of a Windows program or library, or the
// picture itself.
#pragma once
#include <QImage>
#include <string>
#include <string_view>
#include <vector>

// The icon groups of a Windows PE file (.exe, .dll), each as the bytes of an .ico file, in
// the order that gives them their icon index. Empty for anything that is not such a file;
// a damaged file gives the groups that could be read whole.
std::vector<std::string> PeIconGroups(std::string_view file);
// One image per icon index: the PE file's icon groups, else the file as one picture (an
// .ico file is one icon). Empty when nothing could be read.
std::vector<QImage> IconsInFile(const std::string& path);
