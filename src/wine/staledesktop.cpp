// The entries of ours whose client cannot be reached any more.
#include "wine/staledesktop.h"

#include <filesystem>

#include "platform/atomicfile.h"
#include "wine/typedpath.h"
#include "wine/wineprefix.h"

namespace {

bool ClientReachable(const ClientLaunch& client) {
  if (!WinePrefixUsable(client.prefix)) return false;
  TypedPathBase base = TypedPathBase::FromEnvironment();
  base.winePrefix = client.prefix;
  const TypedPath program = ResolveTypedPath(client.program, base);
  std::error_code ec;
  return !program.path.empty() && std::filesystem::is_regular_file(program.path, ec);
}

}  // namespace

std::vector<OwnDesktopEntry> FindStaleDesktopEntries() {
  std::vector<OwnDesktopEntry> stale;
  for (const OwnDesktopEntry& entry : OwnDesktopEntries()) {
    std::string entryBytes, scriptBytes;
    if (!ReadFileBytes(DesktopApplicationsFolder() + "/" + entry.file, entryBytes)) continue;
    // An entry of that name that runs something else is someone else's.
    if (!DesktopEntryRuns(entryBytes, entry.script)) continue;
    if (!ReadFileBytes(entry.script, scriptBytes)) {
      stale.push_back(entry);
      continue;
    }
    const auto client = ParseLaunchScript(scriptBytes);
    if (!client || !ClientReachable(*client)) stale.push_back(entry);
  }
  return stale;
}
