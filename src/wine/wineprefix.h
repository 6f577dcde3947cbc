// The Wine prefix a client installation lives in, and the Windows form of its paths.
#pragma once
#include <optional>
#include <string>
#include <vector>

// The prefix of a folder: the nearest folder above it that holds a dosdevices/ folder (so a
// client below <prefix>/drive_c/ belongs to that prefix); otherwise $WINEPREFIX, else
// ~/.wine. The result has no trailing '/'; it need not exist.
std::string WinePrefixOf(const std::string& folder);

// The prefix used when a folder lies in none: $WINEPREFIX (without a trailing '/'), else
// ~/.wine.
std::string DefaultWinePrefix();

// True when the prefix has been set up by Wine (it holds system.reg). The tool never creates
// one.
bool WinePrefixUsable(const std::string& prefix);

// A drive of a prefix: its letter ('a' to 'z', as dosdevices/ names it) and the folder its link
// leads to, with every link resolved as far as it exists.
struct WineDrive {
  char letter = 0;
  std::string root;
};

// The drives of a prefix (the links dosdevices/a: to dosdevices/z:), in letter order. Other
// device links (com1, c::) and links that cannot be read are no drives.
std::vector<WineDrive> WineDrives(const std::string& prefix);

// The Windows form of a Linux path through the prefix's drive links (dosdevices/c: ->
// ../drive_c, z: -> /): the drive whose target holds the path most closely wins, and the rest
// of the path follows with backslashes. A trailing '/' stays a trailing '\'. Both sides are
// compared with symbolic links resolved. None when no drive holds the path.
std::optional<std::string> WindowsPathIn(const std::string& prefix, const std::string& path);

// The program that runs Windows programs: `wine` on PATH, else Debian's loader
// /usr/lib/wine/wine64 (the wine64 package alone has no `wine` command), or the loader that
// $TAVICUST_WINE_LOADER names instead (set empty: no loader). Empty when neither is there.
std::string WineLoader();

// The environment settings a program started in the prefix gets: WINEPREFIX, WINEDEBUG=-all
// and a Japanese locale, so the ANSI code page is 932.
std::vector<std::pair<std::string, std::string>> WineEnvironment(const std::string& prefix);
