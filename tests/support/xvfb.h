// A private X server (Xvfb) for tests that need real top-level windows.
#pragma once
#include <string>

class XvfbServer {
 public:
  XvfbServer();  // starts Xvfb on a free display; Display() is "" when it could not
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  const std::string& Display() const { return display_; }

 private:
  int pid_ = -1;
  std::string display_;
};
