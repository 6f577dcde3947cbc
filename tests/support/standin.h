// The stand-in client (tools/standin) run on a private display, so that the running-client
// guard finds a real client window.
#pragma once
#include <sys/types.h>

#include <string>

class StandInClient {
 public:
  // Runs the stand-in copied to path; its window is titled title, or after its file name
  // when title is empty.
  StandInClient(const std::string& display, const std::string& path, const std::string& title = "");
  ~StandInClient();
  StandInClient(const StandInClient&) = delete;
  StandInClient& operator=(const StandInClient&) = delete;
  pid_t pid() const { return pid_; }
  // Waits (up to 30 s on a loaded machine) until a window titled title belongs to this process.
  bool WaitForWindow(const std::string& title) const;

 private:
  pid_t pid_ = -1;
};
