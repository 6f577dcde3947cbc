// ShowFileDialog: the open and save file dialogs of every picker and of the address book exchange.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/dialogs.h"

// The flag set every caller passes: hide read-only, ask before overwriting, path and file
// must exist, long names. The Qt dialogs always behave this way; the value is kept for
// callers that want to name it.
inline constexpr std::uint32_t kStandardFileDialogFlags = 2103302;

// One entry of a "|"-separated filter: a description and its ";"-separated patterns.
struct FileFilterEntry {
  std::string description;
  std::vector<std::string> patterns;
};

// "アプリケーションファイル|*.exe;*.com;*.bat|All|*.*" -> two entries. A description
// without a pattern list gets "*"; empty descriptions and patterns are kept as given.
std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter);

// Shows the open (open == true) or save dialog with the title, the filter and the initial
// file name; the chosen path, or "" when the user cancelled. An initial name too long for the
// dialog's 260-byte buffer is dropped. preview asks for the variant with a multimedia preview
// pane where the platform has one. filterIndex (1-based, in and out; null: the first entry)
// is the entry selected when the dialog opens and, once a path was chosen, the one the user
// left selected.
std::string ShowFileDialog(Dialogs& dialogs, const std::string& title, const std::string& filter,
                           const std::string& initialName, bool open, bool preview = false,
                           int* filterIndex = nullptr);

// The path with the suffix appended when its file name has none (no "." after its first
// character); unchanged when suffix is empty.
std::string AddMissingSuffix(const std::string& path, const std::string& suffix);

// The Qt form of a "|"-separated filter, one "description (patterns)" entry per
// description; "*.*" becomes "*", every file, as it is in the Windows dialogs.
std::vector<std::string> QtNameFilters(const std::string& filter);
