// Where the tool keeps its own settings file and its single-instance lock, and its state.
#pragma once
#include <string>

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
// ~/.config (the home folder from $HOME, else the password database).
std::string UserConfigFolder();
// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::string UserDataFolder();
// The user's state folder: $XDG_STATE_HOME when it is an absolute path, else ~/.local/state.
std::string UserStateFolder();
// UserStateFolder()/tavicust, created with mode 0700 (with the folders above it) when missing:
// where an in-place rewrite keeps the previous bytes until it is done.
std::string OwnStateFolder();

// mkdir -p: the folders of path that are missing are created with mode 0700, private to the
// user as the base directory rules ask.
void MakeOwnFolders(const std::string& path);
// Why a folder of the tool's own cannot hold its private files: "" when it is a folder (not a
// link) of this user's that neither the group nor others may write, else a sentence naming
// shown, e.g. "<shown> は他のユーザーも書き込めます".
std::string OwnFolderProblem(const std::string& shown, bool exists, unsigned mode, unsigned uid);
// The same for the folder at path as it is now; "" also when it does not exist.
std::string OwnFolderProblem(const std::string& path);

// The executable's folder when the user can write it and it is not below /usr (a source
// build, a portable copy); otherwise UserConfigFolder()/tavicust, created with mode 0700 when
// missing. An installed copy thus never writes next to its executable, even when run by root.
// The result has no trailing '/'.
std::string OwnFilesFolder(const std::string& exeFolder);
