// A folder as a user types it (a Linux path, "~/...", or a Windows path such as
// "C:\Program Files\Tavi") turned into the Linux path it names.
#pragma once
#include <string>
#include <string_view>

#include "common/dialogs.h"

// What a typed path is read against.
struct TypedPathBase {
  std::string home;           // what "~" stands for
  std::string winePrefix;     // the prefix whose drive links Windows paths go through
  std::string currentFolder;  // what a relative Linux path is relative to

  // $HOME (else the account's home folder), DefaultWinePrefix() and the process's current
  // folder.
  static TypedPathBase FromEnvironment();
};

// The Linux path, or an empty path and the reason why there is none, as one English phrase
// and as the same phrase in Japanese.
struct TypedPath {
  std::string path;
  std::string reason;
  std::string reasonJa;
};

// Resolves a typed folder:
// - "~" and "~/rest" start at base.home, "~name" at that account's home folder;
// - "X:\rest", "x:/rest", "X:" and "X:rest" go through the prefix's drive link of X (any
//   letter case), each name matched against the real folder names as Wine does: the exact
//   name first, else the one name that equals it in any letter case (of several, the
//   smallest), "." and ".." read as Windows does (".." never leaves the drive); names from
//   the first one that does not exist on are kept as typed;
// - any other text is a Linux path, a relative one taken from base.currentFolder.
// The result is absolute and lexically normal, without a trailing '/' (except "/"). It need
// not exist: whether the folder is there is the caller's question. No path: an empty text, a
// network path ("\\server\share"), a Windows path without a drive ("\Program Files"), a prefix
// that does not exist, a drive the prefix does not have, an unknown account or no home folder.
TypedPath ResolveTypedPath(std::string_view typed, const TypedPathBase& base);

// A typed folder resolved and looked at: the path it names (empty when it names none) and,
// when it cannot be used, the one reason why, in English and in Japanese.
struct FolderCheck {
  enum class Problem { None, NoPath, NoFolder, NotAFolder, NoRequiredFile };
  std::string path;
  Problem problem = Problem::None;
  std::string reason;  // empty when there is no problem
  std::string reasonJa;
};

// The folder dialog's reading of a typed folder (FolderDialogRequest::readTyped): CheckTypedFolder
// from the environment, a relative name taken from baseFolder.
TypedFolder ReadTypedFolder(const std::string& typed, const std::string& baseFolder,
                            const std::string& requiredFile);

// ResolveTypedPath, then: the folder must exist, be a folder (links followed) and, when
// requiredFile is not empty, hold that file.
FolderCheck CheckTypedFolder(std::string_view typed, const TypedPathBase& base,
                             const std::string& requiredFile);
