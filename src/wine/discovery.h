// Finding the client installations in the Wine prefixes a user has: the places prefixes are
// kept in (plain Wine, Bottles, Lutris, PlayOnLinux, CrossOver) and a bounded walk of each
// prefix's drive_c.
#pragma once
#include <QFuture>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A folder holding Tavi.ini and at least one of the two executables (names in any letter
// case, as Windows reads them).
struct ClientInstallation {
  std::string folder;        // no trailing '/', links resolved
  std::string prefix;        // the prefix whose drive_c holds it, links resolved
  bool tavi = false;         // Tavi.exe is there
  bool taviQ = false;        // TaviQ.exe is there
  bool prefixSetUp = false;  // the prefix holds system.reg, so registrations can go to it
  bool operator==(const ClientInstallation&) const = default;
};

// The folders the search starts from, taken from the environment or given by a test.
struct DiscoveryPlaces {
  std::string home;
  std::string xdgDataHome;    // $XDG_DATA_HOME, else home/.local/share
  std::string xdgConfigHome;  // $XDG_CONFIG_HOME, else home/.config
  std::string winePrefix;     // $WINEPREFIX, empty when not set

  // An XDG variable that is not an absolute path counts as not set.
  static DiscoveryPlaces FromEnvironment();
};

// How far below drive_c installations are looked for: "drive_c/Program Files/Maker/Tavi" lies
// 3 levels down. Folders at this depth are looked into, their subfolders are not.
inline constexpr int kInstallationSearchDepth = 4;

// Asked between folders, from several threads at once; true ends the search early (with what
// was found so far).
using SearchCanceled = std::function<bool()>;

// The prefix that a Lutris game file (YAML) names with the key "prefix" under "game", "~"
// standing for home. None when the file names no absolute prefix.
std::optional<std::string> LutrisGamePrefix(std::string_view yaml, const std::string& home);

// The user's prefixes (folders holding drive_c/), links resolved, each once, in this order:
// $WINEPREFIX, ~/.wine, $XDG_DATA_HOME/wineprefixes/*, Bottles' bottles (native, then
// Flatpak), the prefixes of Lutris's game files and ~/Games/*, PlayOnLinux's prefixes and
// CrossOver's bottles; within one place in name order.
std::vector<std::string> UserWinePrefixes(const DiscoveryPlaces& places);

// The installations in one prefix's drive_c, down to kInstallationSearchDepth. Links inside
// drive_c are not followed (what a link leads to inside the prefix is reached by its own path;
// what lies outside belongs to no prefix), nor is drive_c/windows looked into (Wine's system
// folder: the largest folder of a prefix, and never an installation). Folders that cannot be
// read are passed over. Sorted by folder.
std::vector<ClientInstallation> FindInstallationsInPrefix(const std::string& prefix,
                                                          const SearchCanceled& canceled = {});

// The installations in every prefix of UserWinePrefixes, each folder once: those of the prefix
// $WINEPREFIX names first, then those of ~/.wine, then the other prefixes' by the prefix's
// name (its last part, in any letter case; the same name by path); within a prefix by folder.
// Up to four prefixes are walked at once, on threads of this call's own.
std::vector<ClientInstallation> FindClientInstallations(const DiscoveryPlaces& places,
                                                        const SearchCanceled& canceled = {});

// FindClientInstallations on a thread of the tool's own (RunInBackground): the caller never
// waits for the disk, nor does the end of the program. The answer is the future's one result
// (none found when the search failed); cancelling the future ends the walk early.
QFuture<std::vector<ClientInstallation>> FindClientInstallationsInBackground(
    DiscoveryPlaces places);
