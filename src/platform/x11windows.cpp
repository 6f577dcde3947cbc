// Window lookup over Xlib, process names over /proc.
#include "platform/x11windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

// A file of /proc, "" when it cannot be read: the process may end while it is read, which
// the stream classes would report as an exception.
std::string ProcFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string out;
  char buffer[4096];
  for (;;) {
    // Files of /proc generally report size 0, so the text is read piece by piece until read
    // returns 0. An error also ends the loop and keeps what came before it.
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

// Ignore errors from windows that vanish while we look at them.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

std::vector<Window> WindowProperty(Display* d, Window w, Atom prop) {
  std::vector<Window> out;
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, so up to 1048576 window ids are read.
  if (XGetWindowProperty(d, w, prop, 0, 1 << 20, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (type == XA_WINDOW && format == 32) {
      // Xlib delivers format 32 items as C longs, which take 8 bytes each on 64-bit Linux; reading
      // them as 32-bit integers would give wrong ids.
      auto* ids = reinterpret_cast<unsigned long*>(data);
      out.assign(ids, ids + count);
    }
    XFree(data);
  }
  return out;
}

std::vector<Window> TopLevelsTopFirst(Display* d) {
  Window root = DefaultRootWindow(d);
  // With True the atom is only looked up, not created: None means that nobody on this display has
  // ever used the name. Then, or when the list is empty, the direct children of the root window
  // serve instead.
  Atom stacking = XInternAtom(d, "_NET_CLIENT_LIST_STACKING", True);
  std::vector<Window> windows;
  if (stacking != None) windows = WindowProperty(d, root, stacking);
  if (windows.empty()) {
    Window r, parent;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, root, &r, &parent, &children, &n) && children) {
      windows.assign(children, children + n);
      XFree(children);
    }
  }
  // Both sources list the bottom of the stack first.
  return {windows.rbegin(), windows.rend()};
}

// Tries the UTF-8 title _NET_WM_NAME first, then the older WM_NAME converted to UTF-8. title is
// written only when the result is true, and it may then be empty.
bool Title(Display* d, Window w, std::string& title) {
  Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // 4096 units of 4 bytes: at most 16384 bytes of a title are read.
  if (XGetWindowProperty(d, w, netName, 0, 4096, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    bool ok = type == utf8 && format == 8;
    if (ok) title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    if (ok) return true;
  }
  XTextProperty prop;
  if (XGetWMName(d, w, &prop) && prop.value) {
    char** list = nullptr;
    int n = 0;
    bool ok = false;
    // A positive result counts characters that could not be converted, with the list still filled;
    // only negative values are errors.
    if (Xutf8TextPropertyToTextList(d, &prop, &list, &n) >= Success && list && n > 0) {
      title = list[0];
      ok = true;
    }
    if (list) XFreeStringList(list);
    XFree(prop.value);
    return ok;
  }
  return false;
}

}  // namespace

// The connection and a snapshot of the top-level windows. The snapshot is taken at the first
// search and not refreshed, so windows opened or renamed later are seen only through a new
// WindowLookup.
struct WindowLookup::State {
  Display* display = nullptr;
  bool read = false;
  struct TopLevel {
    Window window = 0;
    bool titled = false;
    std::string title;
  };
  std::vector<TopLevel> topLevels;  // top of the stacking order first

  void ReadTopLevels() {
    // Set before anything else, so that a missing display or an empty list is not tried again at
    // every search.
    read = true;
    if (!display) return;
    // The handler is global to the process, and Xlib's default one ends the program on an error
    // such as a window that has just closed. The previous handler must therefore come back
    // afterwards.
    auto old = XSetErrorHandler(IgnoreXError);
    for (Window w : TopLevelsTopFirst(display)) {
      TopLevel top;
      top.window = w;
      top.titled = Title(display, w, top.title);
      topLevels.push_back(std::move(top));
    }
    // Errors arrive asynchronously; XSync waits until the server has dealt with every request, so
    // that late ones still meet the ignoring handler.
    XSync(display, False);
    XSetErrorHandler(old);
  }
};

WindowLookup::WindowLookup() : state_(std::make_unique<State>()) {
  // A failed XOpenDisplay leaves the same null as a missing DISPLAY, and the other methods then
  // answer 0 or false.
  if (std::getenv("DISPLAY")) state_->display = XOpenDisplay(nullptr);
}

WindowLookup::~WindowLookup() {
  if (state_->display) XCloseDisplay(state_->display);
}

bool WindowLookup::DisplayAvailable() const { return state_->display != nullptr; }

unsigned long WindowLookup::FindWindowByTitle(const std::string& title) {
  if (!state_->read) state_->ReadTopLevels();
  // The title must match byte for byte; of several equal ones the topmost window wins.
  for (const State::TopLevel& top : state_->topLevels)
    if (top.titled && top.title == title) return top.window;
  return 0;
}

int WindowLookup::WindowProcessId(unsigned long window) {
  Display* d = state_->display;
  if (!window || !d) return 0;
  auto old = XSetErrorHandler(IgnoreXError);
  // None here means that no window can carry the property, and the answer stays 0, the value for
  // an unknown process.
  Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
  int pid = 0;
  if (pidAtom != None) {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
      if (type == XA_CARDINAL && format == 32 && count == 1)
        pid = static_cast<int>(*reinterpret_cast<unsigned long*>(data));
      XFree(data);
    }
  }
  XSync(d, False);
  XSetErrorHandler(old);
  return pid;
}

// Prefers the topmost window of the process whose title starts with titlePrefix, else takes its
// topmost titled window, else gives 0. Titles come from the snapshot, but the process id is asked
// of the server for each titled window.
unsigned long WindowLookup::FindWindowOfProcess(int pid, const std::string& titlePrefix) {
  if (pid <= 0) return 0;
  if (!state_->read) state_->ReadTopLevels();
  unsigned long any = 0;
  for (const State::TopLevel& top : state_->topLevels) {
    if (!top.titled || WindowProcessId(top.window) != pid) continue;
    if (top.title.starts_with(titlePrefix)) return top.window;
    if (!any) any = top.window;
  }
  return any;
}

bool WindowLookup::ActivateWindow(unsigned long window) {
  Display* d = state_->display;
  if (!window || !d) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // source: a pager, which window managers obey at once
  event.xclient.data.l[1] = CurrentTime;
  event.xclient.data.l[2] = 0;
  auto old = XSetErrorHandler(IgnoreXError);
  // The request goes to the root window with the two substructure masks, because the window
  // manager listens there. A nonzero result only says that the event was sent, not that the window
  // was activated.
  const Status sent = XSendEvent(d, DefaultRootWindow(d), False,
                                 SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // Also flushes the output buffer, where the event could otherwise stay unsent.
  XSync(d, False);
  XSetErrorHandler(old);
  return sent != 0;
}

std::string ProcessExeName(int pid) {
  if (pid <= 0) return {};
  std::string base = "/proc/" + std::to_string(pid);
  std::string cmdline = ProcFile(base + "/cmdline");
  // The arguments in cmdline are separated by NUL, so the text up to the first one is argv[0]. It
  // is empty for kernel threads and zombies, and the exe link is tried then.
  std::string argv0 = cmdline.substr(0, cmdline.find('\0'));
  if (argv0.size() > 255) argv0.resize(255);
  if (!argv0.empty()) return argv0;
  char target[PATH_MAX];
  ssize_t n = ::readlink((base + "/exe").c_str(), target, sizeof target - 1);
  if (n <= 0) return {};
  // readlink adds no terminating NUL, so the string is built from the returned length.
  return std::string(target, static_cast<std::size_t>(n));
}

std::vector<std::pair<int, std::size_t>> ProcessesRunning(const std::vector<std::string>& argv0s) {
  // Folds ASCII letters only, independent of the locale; other bytes must match exactly.
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
  };
  std::vector<std::string> wanted;
  for (const auto& a : argv0s) wanted.push_back(lower(a));
  std::vector<std::pair<int, std::size_t>> found;
  DIR* proc = ::opendir("/proc");
  if (!proc) return found;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    // Drops the entries of /proc that are not processes: "self" parses as 0, and a name with
    // anything after its digits leaves *end nonzero.
    if (pid <= 0 || *end) continue;
    std::string cmdline = ProcFile("/proc/" + std::string(entry->d_name) + "/cmdline");
    std::string argv0 = lower(cmdline.substr(0, cmdline.find('\0')));
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      // The whole argv[0] is compared, folder included. The break gives each process at most one
      // pair, with the lowest index when argv0s holds duplicates.
      if (argv0 == wanted[i]) {
        found.emplace_back(static_cast<int>(pid), i);
        break;
      }
    }
  }
  ::closedir(proc);
  return found;
}
