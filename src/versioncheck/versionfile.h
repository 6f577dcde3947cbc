// The published version file and the HTTP answer that carries it: parsed without the dialog.
#pragma once
#include <string>

// What the [Tavi Cust] section of a version file holds; missing keys are empty.
struct VersionFileInfo {
  std::string ver, date, comment, dlpage;
};
VersionFileInfo ReadVersionFile(const std::string& body);

// A whole server answer (status line, headers, body) read: either the failure text the dialog
// shows, or the version file it carried.
struct VersionAnswer {
  bool ok = false;
  std::string error;
  VersionFileInfo info;
};
VersionAnswer ParseVersionAnswer(const std::string& response);
