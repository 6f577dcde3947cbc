// The date and time picture editor's pieces: the token menus, the insertion and the formatting.
#pragma once
#include <array>
#include <string>

#include "win32/localepicture.h"

class QDateTime;
class QLineEdit;

// One entry of a token menu. A null token wraps the selection in apostrophes instead.
struct TokenMenuEntry {
  const char* caption;
  const char* token;
};

inline constexpr std::array<TokenMenuEntry, 14> kDateMenu = {{
    {"年を表示 [yyyy]", "yyyy"},
    {"年の数値のみ2桁で表示 [yy]", "yy"},
    {"年の数値のみ表示 [y]", "y"},
    {"月を表示 [MMMM]", "MMMM"},
    {"月の略称を表示 [MMM]", "MMM"},
    {"月を数値を2桁で表示 [MM]", "MM"},
    {"月を数値で表示 [M]", "M"},
    {"曜日を表示 [dddd]", "dddd"},
    {"曜日の略記を表示 [ddd]", "ddd"},
    {"日を2桁で表示 [dd] ", "dd"},
    {"日を表示 [d]", "d"},
    {"地域の暦の時代を表示 (「平成」など) [gg]", "gg"},
    {"区切り [/]", "/"},
    {"そのまま表示 (選択範囲内) [']", nullptr},
}};

inline constexpr std::array<TokenMenuEntry, 12> kTimeMenu = {{
    {"24 時間制の時間を2桁で表示 [HH]", "HH"},
    {"24 時間制の時間 [H]", "H"},
    {"12 時間制の時間を2桁で表示 [hh]", "hh"},
    {"12 時間制の時間を表示 [h]", "h"},
    {"分を2桁で表示 [mm]", "mm"},
    {"分を表示  [m]", "m"},
    {"秒を2桁で表示 [ss]", "ss"},
    {"秒を表示 [s]", "s"},
    {"時刻マーカー（「AM」「PM」「午前」「午後」など） [tt]", "tt"},
    {"時刻マーカー（「A」「P」など） [t] ", "t"},
    {"区切り [:]", ":"},
    {"そのまま表示 (選択範囲内) [']", nullptr},
}};

// The preview line's lead-in.
inline constexpr const char* kPreviewPrefix = "例）";

// What an entry puts in place of the selection.
std::string TokenText(const TokenMenuEntry& entry, const std::string& selection);
// Focuses the box and replaces its selection (or inserts at the caret) with the entry's
// text; the caret ends behind it.
void InsertToken(QLineEdit* box, const TokenMenuEntry& entry);
// Replaces the selection with a text, as every "<<" menu of the tool does. A box that has
// lost the focus since gets back the selection it had then (KeepSelectionWhileUnfocused).
void ReplaceSelection(QLineEdit* box, const std::string& text);
// A Qt line edit drops its selection when another control takes the focus (a click on
// "<<", Tab); the menus act on what the user had selected before, so the box remembers it.
void KeepSelectionWhileUnfocused(QLineEdit* box);

SystemTime ToSystemTime(const QDateTime& moment);
// The moment formatted with the picture in the user's locale, or "".
std::string FormatDateText(const QDateTime& moment, const std::string& picture);
std::string FormatTimeText(const QDateTime& moment, const std::string& picture);
