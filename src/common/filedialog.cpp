// ShowFileDialog and the parsing of its "|"-separated filters.
#include "common/filedialog.h"

#include "platform/codepage.h"
#include "platform/text.h"

namespace {

// The dialog's file buffer holds 260 bytes of the ANSI code page with its closing zero.
constexpr std::size_t kMaxInitialNameBytes = 259;

}  // namespace

std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter) {
  std::vector<FileFilterEntry> entries;
  if (filter.empty()) return entries;
  std::vector<std::string_view> parts = Split(filter, "|");
  // A closing "|" (the terminator of the platform's list form) adds no entry.
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    FileFilterEntry entry;
    entry.description = std::string(parts[i]);
    if (i + 1 < parts.size()) {
      for (std::string_view pattern : Split(parts[i + 1], ";"))
        if (!pattern.empty()) entry.patterns.emplace_back(pattern);
    }
    if (entry.patterns.empty()) entry.patterns.push_back("*");
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string AddMissingSuffix(const std::string& path, const std::string& suffix) {
  if (suffix.empty()) return path;
  const std::size_t slash = path.rfind('/');
  const std::string_view name =
      std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  // ".hidden" is a name, not a suffix.
  if (name.empty() || name.find('.', 1) != std::string_view::npos) return path;
  return path + suffix;
}

std::vector<std::string> QtNameFilters(const std::string& filter) {
  std::vector<std::string> filters;
  for (const FileFilterEntry& entry : ParseFileFilter(filter)) {
    std::string patterns;
    for (const std::string& p : entry.patterns) {
      // "*.*" means every file in the Windows dialog; to Qt it would mean only names
      // with a dot, hiding programs and files without an extension.
      patterns += (patterns.empty() ? "" : " ") + (p == "*.*" ? std::string("*") : p);
    }
    filters.push_back(entry.description + " (" + patterns + ")");
  }
  return filters;
}

std::string ShowFileDialog(Dialogs& dialogs, const std::string& title, const std::string& filter,
                           const std::string& initialName, bool open, bool /*preview*/,
                           int* filterIndex) {
  FileDialogRequest request;
  request.title = title;
  request.filter = filter;
  request.initialName = Cp932Length(initialName) > kMaxInitialNameBytes ? "" : initialName;
  request.save = !open;
  if (filterIndex) request.filterIndex = *filterIndex;
  int chosen = request.filterIndex;
  std::string path = open ? dialogs.OpenFile(request, &chosen) : dialogs.SaveFile(request, &chosen);
  if (filterIndex && !path.empty()) *filterIndex = chosen;
  return path;
}
