// The application's identity on the desktop: the icon of its windows, the desktop file that
// task bars and docks match its windows to, and the palette chosen for pictures.
#pragma once

// Name of the installed desktop file without ".desktop" (data/tavicust.desktop).
inline constexpr const char* kDesktopFileName = "tavicust";

// The sizes of the window icon (the icon theme ships 128 and 256 as well).
inline constexpr int kWindowIconSizes[] = {32, 48, 64};

// Sets the window icon and the desktop file name on the running QGuiApplication.
void ApplyAppIdentity();

// With TAVICUST_PALETTE=dark in the environment: the Fusion style with a dark palette (for
// pictures of the pages and for checking that every colour follows the palette). True when
// it was applied.
bool ApplyPaletteFromEnvironment();
