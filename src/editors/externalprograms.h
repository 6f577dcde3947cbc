// The "..." pickers' table, the log viewer start and the regional-settings tool.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kProgramsFilter = "アプリケーションファイル|*.exe;*.com;*.bat|All|*.*";
inline constexpr const char* kSoundsFilter = "サウンドファイル|*.Wav|All|*.*";

// Where a picker's initial file name comes from.
enum class InitialName {
  WhenExists,  // the box's text when FileExists holds for it, else none
  None,        // never one
};

// What a "..." button that fills a text box asks in its file dialog.
struct PathPicker {
  const char* titleWord;  // MakeTitle(titleWord)
  const char* filter;
  InitialName initialName;
  bool preview;
};

inline constexpr PathPicker kEditAppPicker = {"外部エディタ", kProgramsFilter,
                                              InitialName::WhenExists, false};
inline constexpr PathPicker kViewAppPicker = {"外部ビューア", kProgramsFilter,
                                              InitialName::WhenExists, false};
inline constexpr PathPicker kUrlAppPicker = {"ブラウザ", kProgramsFilter, InitialName::None, false};
inline constexpr PathPicker kNewMailSoundPicker = {"メール到着時に再生するWavファイル",
                                                   kSoundsFilter, InitialName::WhenExists, true};
inline constexpr PathPicker kExecEndSoundPicker = {"実行終了時に再生するwavファイル", kSoundsFilter,
                                                   InitialName::WhenExists, true};

// The log viewer picker (its target is OpenExe of the own settings).
inline constexpr const char* kViewerPickerTitleWord = "ログファイル用ビュワ";

// The argument vector that opens file with program: program then file. The default
// viewer "NotePad.exe" (any letter case) stands for the desktop's default viewer.
std::vector<std::string> ViewerCommand(const std::string& program, const std::string& file);
// Starts the program on the file without waiting; false when it could not be started.
bool RunWithFile(const std::string& program, const std::string& file);

// The regional-settings tool of the desktop for the time page (index 0) or the date page
// (index 1): the first one installed, as a program with its arguments; nullopt when
// there is none.
std::optional<std::vector<std::string>> RegionalSettingsCommand(int index);
// Starts it; false when none is installed or it could not be started.
bool OpenRegionalSettings(int index);
