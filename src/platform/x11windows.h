// Top-level windows by exact title and the executable names of processes (Xlib and /proc).
#pragma once
#include <memory>
#include <string>
#include <vector>

// Look-ups over one connection to the X display named by DISPLAY, for a series of them such as
// the running-client check: each new connection waits for the server's set-up answer, and the
// top-level windows and their titles are read once, by the first title look-up.
class WindowLookup {
 public:
  WindowLookup();
  ~WindowLookup();
  WindowLookup(const WindowLookup&) = delete;
  WindowLookup& operator=(const WindowLookup&) = delete;

  // True when the display could be opened (not so in a Wayland session without X, or without
  // DISPLAY): only then can windows be looked up.
  bool DisplayAvailable() const;
  // The first top-level window (top of the stacking order first) whose title equals title
  // exactly, or 0. Without a display nothing is found.
  unsigned long FindWindowByTitle(const std::string& title);
  // Process id that owns the window (_NET_WM_PID), or 0.
  int WindowProcessId(unsigned long window);
  // The top-level window of the process (_NET_WM_PID) whose title starts with titlePrefix,
  // else its first top-level window with a title at all (top of the stacking order first);
  // 0 when the process shows none.
  unsigned long FindWindowOfProcess(int pid, const std::string& titlePrefix);
  // Asks the window manager to bring the window to the front and give it the focus
  // (_NET_ACTIVE_WINDOW, as a pager asks for it). False without a display or window.
  bool ActivateWindow(unsigned long window);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The executable a process was started as: argv[0] (which shows the Windows path of a
// program run under a compatibility layer), else the target of /proc/PID/exe; "" when unknown.
std::string ProcessExeName(int pid);
// The processes whose argv[0] equals one of the texts, compared without regard to letter
// case: pairs of process id and the index of the text matched, in /proc order.
std::vector<std::pair<int, std::size_t>> ProcessesRunning(const std::vector<std::string>& argv0s);
