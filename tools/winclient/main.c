/* A Win32 stand-in for the mail client, for the tests: it appends its ANSI code page and its
 * command line as one line to "<its own path>.log" and, when TAVI_STANDIN_WINDOW is set, shows
 * a window titled after its file name ("Tavi" for Tavi.exe, "TaviQ" for TaviQ.exe) until it is
 * closed. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, w, l);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR args, int show) {
  char path[MAX_PATH + 8], title[MAX_PATH];
  const char *name, *line = GetCommandLineA();
  char *dot;
  FILE *log;
  (void)previous;
  (void)args;
  if (!GetModuleFileNameA(NULL, path, MAX_PATH)) return 1;
  name = strrchr(path, '\\');
  strcpy(title, name ? name + 1 : path);
  dot = strrchr(title, '.');
  if (dot) *dot = 0;
  strcat(path, ".log");
  log = fopen(path, "ab");
  if (log) {
    fprintf(log, "%u %s\n", GetACP(), line);
    fclose(log);
  }
  if (GetEnvironmentVariableA("TAVI_STANDIN_WINDOW", NULL, 0)) {
    WNDCLASSA wc;
    HWND window;
    MSG msg;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = window_proc;
    wc.hInstance = instance;
    wc.lpszClassName = "TaviStandIn";
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    RegisterClassA(&wc);
    window = CreateWindowA("TaviStandIn", title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           320, 200, NULL, NULL, instance, NULL);
    ShowWindow(window, show);
    UpdateWindow(window);
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return 0;
}
