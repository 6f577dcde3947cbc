// The application's identity on the desktop: the icon of its windows and the desktop file
// that task bars and docks match its windows to.
#pragma once

// Name of the installed desktop file without ".desktop" (data/tavicust.desktop).
inline constexpr const char* kDesktopFileName = "tavicust";

// Sets the window icon and the desktop file name on the running QGuiApplication.
void ApplyAppIdentity();
