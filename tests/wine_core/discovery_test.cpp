// The search for client installations over trees of fake prefixes of every kind the search
// knows, the Lutris game files it reads, and the search on a pool thread.
#include "wine/discovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "support/child.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;

namespace {

// Makes a tree below root from lines: "a/b/" a folder, "a/b" an empty file, "a -> target" a
// link (a target starting with '@' lies below root).
void Build(const std::string& root, const std::vector<std::string>& lines) {
  // Entries are made in order and bring their parent folders with them, so a tree lists just its
  // files, links and otherwise empty folders.
  for (const std::string& line : lines) {
    // Without an arrow, find gives npos and substr keeps the whole line. With one, "a -> b" gives
    // the path root/a.
    const fs::path path = root + "/" + line.substr(0, line.find(" -> "));
    // A trailing slash makes the path itself a folder, otherwise just its parents are made;
    // folders that are already there do no harm. The slash is looked for at the end of the whole
    // line, so a link's target must not end in one: the link's own path would become a folder and
    // create_symlink would throw.
    fs::create_directories(line.back() == '/' ? path : path.parent_path());
    if (const std::size_t arrow = line.find(" -> "); arrow != std::string::npos) {
      // The arrow with its two spaces is four characters long: in "a -> b" it starts at 1 and the
      // target at 5. The target must not be empty, as front() is called on it next.
      std::string target = line.substr(arrow + 4);
      // An absolute target has to be put together here because the temporary root is known only at
      // run time. A target without '@' stays as written, so a relative one such as "../.wine" is
      // resolved from the folder that holds the link.
      if (target.front() == '@') target = root + "/" + target.substr(1);
      // The target need not exist, which is how the tree with "@gone" gets its dangling link.
      fs::create_symlink(target, path);
    } else if (line.back() != '/') {
      // Tavi.ini and the executables are left empty in these trees, so the expected results rest
      // on names and file kinds, not on contents.
      WriteBytes(path.string(), "");
    }
  }
}

// One line per installation: "folder | prefix | kinds", both paths below root.
std::string Listed(const std::vector<ClientInstallation>& found, const std::string& root) {
  std::ostringstream out;
  // The slash belongs to the comparison: without it a neighbour such as root + "2/x" would pass as
  // lying below root. A path elsewhere is marked rather than cut, so it shows up in the failed
  // comparison.
  const auto below = [&root](const std::string& p) {
    return p.starts_with(root + "/") ? p.substr(root.size() + 1) : "<outside> " + p;
  };
  // Each kind brings its own leading space, so an installation with everything ends in "| Tavi
  // TaviQ set-up" and one with nothing in a bare "|". The lines keep the order of the search,
  // which makes order part of each comparison.
  for (const ClientInstallation& one : found)
    out << below(one.folder) << " | " << below(one.prefix) << " |" << (one.tavi ? " Tavi" : "")
        << (one.taviQ ? " TaviQ" : "") << (one.prefixSetUp ? " set-up" : "") << "\n";
  return out.str();
}

// A home below a canonical temporary folder (results have their links resolved).
struct Home {
  // The order of the members counts: root is computed from tmp, and places from root.
  TempDir tmp;
  std::string root = fs::canonical(tmp.path()).string();
  // The last place is the prefix from $WINEPREFIX; empty stands for a variable that is not set.
  DiscoveryPlaces places{root + "/home", root + "/home/.local/share", root + "/home/.config", ""};
};

// Each case builds its tree in a fresh home, runs the whole search and compares the complete
// listing, so a missing, an additional or a misplaced installation fails it.
TEST(DiscoveryTest, FindsTheInstallationsOfEveryKindOfPrefix) {
  // Depth is counted in folders below drive_c: a/b/c/Tavi is the fourth level and is found,
  // a/b/c/d/Tavi is the fifth and is not. An installation does not end the descent, as One and
  // One/Two in the same bottle are both expected.
  struct Case {
    const char* what;
    // An entry such as "ExeOnly/Tavi.ini/" is a folder of that name, which must not pass for the
    // file even with both executables beside it.
    std::vector<std::string> tree;  // below root; the home is root/home
    std::string winePrefix;         // below root, or empty
    // Prefixes are expected by name without regard to case, whatever place they come from: "mail"
    // of CrossOver stands before "Tavi" of PlayOnLinux, although 'T' is the smaller byte.
    // $WINEPREFIX and ~/.wine go ahead of that order.
    std::string found;
  } cases[] = {
      {"~/.wine, Tavi only, three levels down",
       {"home/.wine/system.reg", "home/.wine/drive_c/Program Files/Maker/Tavi/Tavi.ini",
        "home/.wine/drive_c/Program Files/Maker/Tavi/Tavi.exe"},
       "",
       "home/.wine/drive_c/Program Files/Maker/Tavi | home/.wine | Tavi set-up\n"},
      {"$WINEPREFIX, TaviQ only, names in upper case",
       {"custom/drive_c/TAVIQ/TAVI.INI", "custom/drive_c/TAVIQ/TAVIQ.EXE"},
       "custom",
       "custom/drive_c/TAVIQ | custom | TaviQ\n"},
      {"XDG prefixes: both kinds, found four levels down and not five",
       {"home/.local/share/wineprefixes/mail/drive_c/Tavi/Tavi.ini",
        "home/.local/share/wineprefixes/mail/drive_c/Tavi/tavi.exe",
        "home/.local/share/wineprefixes/mail/drive_c/Tavi/TaviQ.exe",
        "home/.local/share/wineprefixes/mail/drive_c/a/b/c/Tavi/Tavi.ini",
        "home/.local/share/wineprefixes/mail/drive_c/a/b/c/Tavi/Tavi.exe",
        "home/.local/share/wineprefixes/mail/drive_c/a/b/c/d/Tavi/Tavi.ini",
        "home/.local/share/wineprefixes/mail/drive_c/a/b/c/d/Tavi/Tavi.exe"},
       "",
       "home/.local/share/wineprefixes/mail/drive_c/Tavi | home/.local/share/wineprefixes/mail |"
       " Tavi TaviQ\n"
       "home/.local/share/wineprefixes/mail/drive_c/a/b/c/Tavi |"
       " home/.local/share/wineprefixes/mail | Tavi\n"},
      {"several installations in one Bottles bottle, and a Flatpak bottle",
       {"home/.local/share/bottles/bottles/Office/drive_c/One/Tavi.ini",
        "home/.local/share/bottles/bottles/Office/drive_c/One/Tavi.exe",
        "home/.local/share/bottles/bottles/Office/drive_c/One/Two/Tavi.ini",
        "home/.local/share/bottles/bottles/Office/drive_c/One/Two/TaviQ.exe",
        "home/.var/app/com.usebottles.bottles/data/bottles/bottles/Mail/drive_c/users/u/Tavi/"
        "Tavi.ini",
        "home/.var/app/com.usebottles.bottles/data/bottles/bottles/Mail/drive_c/users/u/Tavi/"
        "Tavi.exe"},
       "",
       "home/.var/app/com.usebottles.bottles/data/bottles/bottles/Mail/drive_c/users/u/Tavi |"
       " home/.var/app/com.usebottles.bottles/data/bottles/bottles/Mail | Tavi\n"
       "home/.local/share/bottles/bottles/Office/drive_c/One |"
       " home/.local/share/bottles/bottles/Office | Tavi\n"
       "home/.local/share/bottles/bottles/Office/drive_c/One/Two |"
       " home/.local/share/bottles/bottles/Office | TaviQ\n"},
      {"Lutris: the prefixes its game files name, old and new places, and ~/Games",
       {"home/.config/lutris/games/tavi-1.yml", "home/.local/share/lutris/games/taviq-2.yml",
        "home/lutris/tavi/drive_c/Tavi/Tavi.ini", "home/lutris/tavi/drive_c/Tavi/Tavi.exe",
        "elsewhere/taviq/drive_c/TaviQ/Tavi.ini", "elsewhere/taviq/drive_c/TaviQ/TaviQ.exe",
        "home/Games/mail/drive_c/Tavi/Tavi.ini", "home/Games/mail/drive_c/Tavi/Tavi.exe"},
       "",
       "home/Games/mail/drive_c/Tavi | home/Games/mail | Tavi\n"
       "home/lutris/tavi/drive_c/Tavi | home/lutris/tavi | Tavi\n"
       "elsewhere/taviq/drive_c/TaviQ | elsewhere/taviq | TaviQ\n"},
      {"PlayOnLinux and CrossOver",
       {"home/.PlayOnLinux/wineprefix/Tavi/drive_c/Program Files/Tavi/Tavi.ini",
        "home/.PlayOnLinux/wineprefix/Tavi/drive_c/Program Files/Tavi/Tavi.exe",
        "home/.cxoffice/mail/drive_c/Program Files/TaviQ/Tavi.ini",
        "home/.cxoffice/mail/drive_c/Program Files/TaviQ/TaviQ.exe"},
       "",
       "home/.cxoffice/mail/drive_c/Program Files/TaviQ | home/.cxoffice/mail | TaviQ\n"
       "home/.PlayOnLinux/wineprefix/Tavi/drive_c/Program Files/Tavi |"
       " home/.PlayOnLinux/wineprefix/Tavi | Tavi\n"},
      {"what is no installation: Tavi.ini or an executable alone, the windows folder, a prefix"
       " without drive_c, a link to no file; a linked executable counts",
       {"home/.wine/drive_c/IniOnly/Tavi.ini", "home/.wine/drive_c/ExeOnly/Tavi.exe",
        "home/.wine/drive_c/ExeOnly/TaviQ.exe", "home/.wine/drive_c/Windows/Tavi/Tavi.ini",
        "home/.wine/drive_c/Windows/Tavi/Tavi.exe", "home/.wine/drive_c/ExeOnly/Tavi.ini/",
        "home/.wine/drive_c/Dangling/Tavi.ini", "home/.wine/drive_c/Dangling/Tavi.exe -> @gone",
        "home/.wine/drive_c/Linked/Tavi.ini", "home/.wine/drive_c/Linked/Tavi.exe -> @Tavi.exe",
        "Tavi.exe", "home/.local/share/wineprefixes/nodrive/c/Tavi/Tavi.ini",
        "home/.local/share/wineprefixes/nodrive/c/Tavi/Tavi.exe"},
       "",
       "home/.wine/drive_c/Linked | home/.wine | Tavi\n"},
      {"the order: $WINEPREFIX, ~/.wine, then by the prefix's name in any letter case; within a"
       " prefix by folder",
       {"home/.local/share/wineprefixes/beta/drive_c/Tavi/Tavi.ini",
        "home/.local/share/wineprefixes/beta/drive_c/Tavi/Tavi.exe",
        "home/.local/share/bottles/bottles/Alpha/drive_c/Tavi/Tavi.ini",
        "home/.local/share/bottles/bottles/Alpha/drive_c/Tavi/Tavi.exe",
        "home/.local/share/bottles/bottles/Alpha/system.reg", "home/.wine/drive_c/Z/Tavi.ini",
        "home/.wine/drive_c/Z/Tavi.exe", "home/.wine/drive_c/A/Tavi.ini",
        "home/.wine/drive_c/A/Tavi.exe", "home/Games/zeta/drive_c/Tavi/Tavi.ini",
        "home/Games/zeta/drive_c/Tavi/TaviQ.exe"},
       "home/Games/zeta",
       "home/Games/zeta/drive_c/Tavi | home/Games/zeta | TaviQ\n"
       "home/.wine/drive_c/A | home/.wine | Tavi\n"
       "home/.wine/drive_c/Z | home/.wine | Tavi\n"
       "home/.local/share/bottles/bottles/Alpha/drive_c/Tavi |"
       " home/.local/share/bottles/bottles/Alpha | Tavi set-up\n"
       "home/.local/share/wineprefixes/beta/drive_c/Tavi | home/.local/share/wineprefixes/beta |"
       " Tavi\n"},
      {"links: a loop, a link out of the prefix, a linked prefix, one prefix named twice",
       {"home/.wine/drive_c/Tavi/Tavi.ini", "home/.wine/drive_c/Tavi/Tavi.exe",
        "home/.wine/drive_c/Tavi/loop -> ..", "home/.wine/drive_c/self -> .",
        "home/.wine/drive_c/Out -> @outside", "outside/Tavi.ini", "outside/Tavi.exe",
        "home/.local/share/wineprefixes/default -> @home/.wine", "home/Games/again -> ../.wine"},
       "home/.wine/",
       "home/.wine/drive_c/Tavi | home/.wine | Tavi\n"},
  };
  for (const Case& c : cases) {
    // The cases share one EXPECT_EQ, so a failure needs the case's name beside it.
    SCOPED_TRACE(c.what);
    Home h;
    Build(h.root, c.tree);
    // The two game folders have to be there before the files are written into them, also in the
    // cases whose trees do not mention Lutris.
    Build(h.root, {"home/.config/lutris/games/", "home/.local/share/lutris/games/"});
    // Both game files are written in each case. Outside the Lutris case the prefixes they name do
    // not exist, so those cases also show that such a file adds nothing to the result. In the
    // Lutris case they fill the files that Build has made empty.
    WriteBytes(h.root + "/home/.config/lutris/games/tavi-1.yml",
               "game:\n  exe: x\n  prefix: \"~/lutris/tavi\"\nname: Tavi\n");
    // This prefix lies outside the home folder, so the game file is the one way the search can
    // learn of it.
    WriteBytes(h.root + "/home/.local/share/lutris/games/taviq-2.yml",
               "game:\n  prefix: '" + h.root + "/elsewhere/taviq'\n");
    // The links case passes "home/.wine/" with its slash: it must count as the same prefix as
    // ~/.wine, or the installation would be listed twice.
    if (!c.winePrefix.empty()) h.places.winePrefix = h.root + "/" + c.winePrefix;
    EXPECT_EQ(Listed(FindClientInstallations(h.places), h.root), c.found);
  }
}

// Here the prefixes come place by place, unlike the installations above: bottle n stands before
// the Flatpak bottle f. Three entries must add nothing: "plain" has no drive_c, Games/wine leads
// to ~/.wine, which is already listed, and Games/drive leads to a drive_c folder, which is no
// prefix itself.
TEST(DiscoveryTest, PrefixesComeOnceEachInTheOrderOfTheirPlaces) {
  Home h;
  Build(
      h.root,
      {"env/drive_c/", "home/.wine/drive_c/", "home/.local/share/wineprefixes/b/drive_c/",
       "home/.local/share/wineprefixes/a/drive_c/", "home/.local/share/wineprefixes/plain/",
       "home/.local/share/bottles/bottles/n/drive_c/",
       "home/.var/app/com.usebottles.bottles/data/bottles/bottles/f/drive_c/",
       "home/lutris/g/drive_c/", "home/Games/h/drive_c/", "home/.PlayOnLinux/wineprefix/p/drive_c/",
       "home/.cxoffice/x/drive_c/", "home/Games/wine -> ../.wine",
       "home/Games/drive -> ../lutris/g/drive_c", "home/.config/lutris/games/"});
  // The path is plain and unquoted here, and its "~" has to become the home of these places for
  // lutris/g to be found.
  WriteBytes(h.root + "/home/.config/lutris/games/g.yml", "game:\n  prefix: ~/lutris/g\n");
  h.places.winePrefix = h.root + "/env";
  std::vector<std::string> expected;
  // Within one place the names are sorted: wineprefixes/a is expected before b although the tree
  // names b first.
  for (const char* p :
       {"env", "home/.wine", "home/.local/share/wineprefixes/a", "home/.local/share/wineprefixes/b",
        "home/.local/share/bottles/bottles/n",
        "home/.var/app/com.usebottles.bottles/data/bottles/bottles/f", "home/lutris/g",
        "home/Games/h", "home/.PlayOnLinux/wineprefix/p", "home/.cxoffice/x"})
    expected.push_back(h.root + "/" + p);
  EXPECT_EQ(UserWinePrefixes(h.places), expected);
  // Places that are all empty must give an empty list, not paths that start at the file system's
  // root.
  EXPECT_EQ(UserWinePrefixes(DiscoveryPlaces{}), std::vector<std::string>{});
}

// Three complete installations differ just in the mode of the folder above them. Root reads
// folders whatever their mode, so the search goes through RunUnprivileged, where the modes have an
// effect.
TEST(DiscoveryTest, AFolderThatCannotBeReadIsPassedOver) {
  SharedTempDir tmp;
  // Without a folder there is nothing to test, and fs::canonical would throw on the empty path.
  ASSERT_FALSE(tmp.path().empty());
  const std::string root = fs::canonical(tmp.path()).string();
  // The tree has to be complete before the modes change, because nothing could be created below
  // the locked folders afterwards.
  Build(root,
        {"home/.wine/drive_c/Open/Tavi.ini", "home/.wine/drive_c/Open/Tavi.exe",
         "home/.wine/drive_c/Locked/Tavi/Tavi.ini", "home/.wine/drive_c/Locked/Tavi/Tavi.exe",
         "home/.wine/drive_c/Listless/Tavi/Tavi.ini", "home/.wine/drive_c/Listless/Tavi/Tavi.exe"});
  const std::string c = root + "/home/.wine/drive_c";
  // With the XDG folders and $WINEPREFIX empty, the home alone must be enough to find ~/.wine.
  const DiscoveryPlaces places{root + "/home", "", "", ""};
  // A folder that only lets a path pass (mode 0111) cannot be listed, so what lies in it is not
  // found either.
  const std::string answer = RunUnprivileged({root}, [&] {
    ::chmod((c + "/Locked").c_str(), 0);
    ::chmod((c + "/Listless").c_str(), 0111);
    // The listing leaves the call as one string, so the comparison can be made outside it.
    return Listed(FindClientInstallations(places), root);
  });
  // The open folder must still be reported: an unreadable neighbour ends neither the walk through
  // the drive nor the search.
  EXPECT_EQ(answer, "home/.wine/drive_c/Open | home/.wine | Tavi\n");
}

// A prefix counts only as a direct child of a top-level "game". In the case with "args", /p/deeper
// lies one level too deep and the search goes on to /p/right; a prefix under "system" or "wine",
// or at the top, is not taken.
TEST(DiscoveryTest, LutrisGameFilesNameThePrefixUnderGame) {
  const std::string home = "/home/u";
  struct Case {
    // Quotes are undone by their own rules: '' inside single quotes gives one apostrophe, and \"
    // inside double quotes gives a quote. A comment after the value is cut off, and CR LF line
    // ends leave no CR in the path.
    std::string yaml;
    // No value means that the file names no usable prefix: the key is missing or empty, its quote
    // is not closed, the path is relative or a lone "~", or the mapping is written in braces.
    std::optional<std::string> prefix;
  } cases[] = {
      {"game:\n  exe: /x/Tavi.exe\n  prefix: /p/tavi\nname: Tavi\n", "/p/tavi"},
      {"game:\r\n  prefix: /p/tavi\r\nname: Tavi\r\n", "/p/tavi"},
      {"---\ngame: # the game\n  prefix: /p/tavi # its prefix\n", "/p/tavi"},
      {"game:\n  prefix: \"~/Games/tavi\"\n", "/home/u/Games/tavi"},
      {"game:\n  prefix: ~/Games/tavi\n", "/home/u/Games/tavi"},
      {"game:\n  prefix: '/p/it''s mail'\n", "/p/it's mail"},
      {"game:\n  prefix: \"/p/a \\\"b\\\"\"\n", "/p/a \"b\""},
      {"game:\n    args: -x\n    prefix: /p/four\n", "/p/four"},
      {"game:\n  args:\n    prefix: /p/deeper\n  prefix: /p/right\n", "/p/right"},
      {"system:\n  prefix: /p/not\ngame:\n  exe: /x\n", std::nullopt},
      {"game:\n  exe: /x\nwine:\n  prefix: /p/not\n", std::nullopt},
      {"prefix: /p/top\n", std::nullopt},
      {"game:\n  prefix: relative/tavi\n", std::nullopt},
      {"game:\n  prefix: ~\n", std::nullopt},
      {"game:\n  prefix:\n", std::nullopt},
      {"game:\n  prefix: \"/p/unclosed\n", std::nullopt},
      {"game: {prefix: /p/flow}\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LutrisGamePrefix(c.yaml, home), c.prefix) << c.yaml;
  // With no home known, "~/x" must give no answer rather than "/x".
  EXPECT_EQ(LutrisGamePrefix("game:\n  prefix: ~/x\n", ""), std::nullopt);
}

// Game files that are not plain files (a FIFO left by someone, or one swapped in while the
// search runs, a folder, a device) are passed over at once; the others are still read.
TEST(DiscoveryTest, LutrisGameFilesThatAreNoPlainFilesArePassedOverWithoutWaiting) {
  Home h;
  const std::string games = h.places.xdgConfigHome + "/lutris/games";
  // The slash at the end makes b-folder.yml a folder, and its creation also provides the games
  // folder that the next files go into.
  Build(h.root, {"games/tavi/drive_c/Tavi/Tavi.ini", "games/tavi/drive_c/Tavi/Tavi.exe",
                 "home/.config/lutris/games/b-folder.yml/"});
  // The one real game file sorts after the other three, so a search in name order reaches it only
  // by getting past them. Its prefix lies outside the home, hence finding it proves that this file
  // was read.
  WriteBytes(games + "/d-tavi.yml", "game:\n  prefix: " + h.root + "/games/tavi\n");
  // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody does
  // here.
  ASSERT_EQ(::mkfifo((games + "/a-fifo.yml").c_str(), 0600), 0);
  // Reading /dev/zero never comes to an end. As the entry is a link, the kind of its target is
  // what has to be checked.
  fs::create_symlink("/dev/zero", games + "/c-device.yml");
  // The time limit turns a search that hangs into a wrong answer instead of a test run that never
  // ends.
  const std::string answer = AnswerWithin(
      std::chrono::seconds(10), [&h] { return Listed(FindClientInstallations(h.places), h.root); });
  EXPECT_EQ(answer, "games/tavi/drive_c/Tavi | games/tavi | Tavi\n");
  // The search in the background, as the folder dialog starts it, answers as well.
  const std::string background = AnswerWithin(std::chrono::seconds(10), [&h] {
    // result() waits for the background search, so this wait falls under the time limit too.
    return Listed(FindClientInstallationsInBackground(h.places).result(), h.root);
  });
  EXPECT_EQ(background, answer);

  // A game file swapped between a FIFO and a plain file again and again while searches run.
  const std::string swapped = games + "/e-swapped.yml";
  // The limit covers all forty searches together.
  const std::string searches = AnswerWithin(std::chrono::seconds(60), [&] {
    // Both threads use this flag, so it has to be atomic. The swapper holds it by reference, which
    // is sound because the thread is joined before the flag goes out of scope.
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      for (int k = 0; !stop; ++k) {
        // The new file is prepared under another name and then moved over the old one. After each
        // rename that name is free again, which the next mkfifo needs, as it fails on an existing
        // name.
        const std::string next = games + "/.next";
        // Even rounds put a FIFO in place, odd ones a plain file. The plain file names a prefix
        // that does not exist, so the right answer is the same whichever of the two a search
        // meets.
        if (k % 2 == 0)
          ::mkfifo(next.c_str(), 0600);
        else
          WriteBytes(next, "game:\n  prefix: /nowhere\n");
        // The rename replaces the file in one step, so a search never meets a half-written one;
        // what can change is the kind of file between a check and the opening.
        std::rename(next.c_str(), swapped.c_str());
      }
    });
    int same = 0;
    // Each search that gives the undisturbed answer adds one.
    for (int k = 0; k < 40; ++k)
      same += Listed(FindClientInstallations(h.places), h.root) == answer;
    // The flag must be set before the join, or the swapper would never leave its loop; and a
    // thread that is still joinable when destroyed ends the whole program.
    stop = true;
    swapper.join();
    return std::to_string(same);
  });
  EXPECT_EQ(searches, "40");
}

TEST(DiscoveryTest, TheSearchOnAPoolThreadAnswersAsTheDirectOneAndStopsWhenCanceled) {
  Home h;
  Build(h.root, {"home/.wine/drive_c/A/Tavi.ini", "home/.wine/drive_c/A/Tavi.exe",
                 "home/.cxoffice/b/drive_c/B/Tavi.ini", "home/.cxoffice/b/drive_c/B/TaviQ.exe"});
  const std::vector<ClientInstallation> direct = FindClientInstallations(h.places);
  // Two empty lists would compare equal below, so the direct search has to have found both
  // installations first.
  ASSERT_EQ(direct.size(), 2u);
  QFuture<std::vector<ClientInstallation>> background =
      FindClientInstallationsInBackground(h.places);
  // result() blocks until the pool thread is done; the order of the installations must agree as
  // well.
  EXPECT_EQ(background.result(), direct);
  // The second argument is asked whether to stop. It says yes from the start, and the search then
  // returns an empty list although two installations are there.
  EXPECT_EQ(FindClientInstallations(h.places, [] { return true; }),
            std::vector<ClientInstallation>{});
}

}  // namespace
