// Starts a program and reports when its first top-level window is mapped, its peak memory and its
// memory at rest: "<microseconds until mapped> <peak RSS KiB> <RSS KiB one rest later>".
// Usage: tavi_bench_mapwait <rest milliseconds> <program> [arguments...]
//
// The listener selects the root window's structure events before it forks, so the map cannot
// happen before it listens, and being the parent it knows the child's id from the start. The
// child is then ended with SIGTERM and reaped with wait4, whose rusage gives the peak RSS.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

namespace {

long long NowMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000LL + t.tv_nsec / 1000;
}

std::optional<long> WindowPid(Display* display, Window window) {
  static const Atom kPid = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<long> pid;
  if (XGetWindowProperty(display, window, kPid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 32 && count == 1)
    pid = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return pid;
}

// A window manager maps its frame, not the client's window, on the root: look one level down.
bool BelongsTo(Display* display, Window window, pid_t child) {
  if (WindowPid(display, window) == child) return true;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  bool found = false;
  if (XQueryTree(display, window, &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n && !found; ++i) found = WindowPid(display, children[i]) == child;
    if (children) XFree(children);
  }
  return found;
}

long RssKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

// A window of another client may go away between its map and our look at it.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <rest ms> <program> [arguments...]\n", argv[0]);
    return 2;
  }
  const long restMs = std::strtol(argv[1], nullptr, 10);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "mapwait: no X display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreXErrors);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const long long start = NowMicroseconds();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("mapwait: fork");
    return 2;
  }
  if (child == 0) {
    close(ConnectionNumber(display));
    execvp(argv[2], argv + 2);
    std::perror("mapwait: exec");
    _exit(127);
  }

  long long mapped = -1;
  const long long deadline = start + 60LL * 1000000LL;
  while (mapped < 0 && NowMicroseconds() < deadline) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && event.xmap.event == root &&
          BelongsTo(display, event.xmap.window, child)) {
        mapped = NowMicroseconds();
        break;
      }
    }
    if (mapped >= 0) break;
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "mapwait: %s ended before it mapped a window\n", argv[2]);
      return 1;
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 20);
  }
  if (mapped < 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::fprintf(stderr, "mapwait: no window of %s within 60 s\n", argv[2]);
    return 1;
  }

  timespec rest{restMs / 1000, (restMs % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
  const long atRest = RssKib(child);
  kill(child, SIGTERM);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("mapwait: wait4");
    return 2;
  }
  std::printf("%lld %ld %ld\n", mapped - start, usage.ru_maxrss, atRest);
  XCloseDisplay(display);
  return 0;
}
