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

// The executable's folder when the user can write it and it is not below /usr (a source
// build, a portable copy); otherwise UserConfigFolder()/tavicust, created with mode 0700 when
// missing. An installed copy thus never writes next to its executable, even when run by root.
// The result has no trailing '/'.
std::string OwnFilesFolder(const std::string& exeFolder);
