// The catalogue table, the load and save orders, the fixed list contents and the interlocks.
#include "settings/catalogue.h"

#include <stdexcept>

using F = ValueForm;

namespace {

// One row for each key of section GENERAL, grouped by page. The row's index is its identity: the
// load and save orders and kLvStyleRow hold indexes into this table, worked out from the key text
// at compile time, so rows can move without touching those lists. A new row also needs its key in
// both kLoadKeys and kSaveKeys. The key text is what is looked up in the settings file, so a
// spelling such as ActiveNewMailMessgae has to stay the same here and in both orders, or stored
// values are no longer found.
constexpr CatalogueEntry kRows[] = {
    // Page 0
    {"SaveMsg", F::Flag, "lstSave", 0},
    {"AutoSave", F::Flag, "lstSave", 1},
    {"StartInit", F::Flag, "lstSave", 2},
    {"RecvScroll", F::Flag, "lstSave", 3},
    {"LvDefSelectPos", F::Index, "cmbLvDefSelectPos"},
    {"LvAutoSort", F::Index, "cmbLvAutoSort"},
    {"DataFileDir", F::OptionalText, "chkDataFileDir", -1, "txtDataFileDir"},
    {"NewMailSoundFile", F::OptionalText, "chkNewMailSoundFile", -1, "txtNewMailSoundFile"},
    {"ExecEndSoundFile", F::OptionalText, "chkExecEndSoundFile", -1, "txtExecEndSoundFile"},
    // Page 1
    {"FontName", F::Text, "txtFontName"},
    {"FontSize", F::NumberText, "txtFontSize"},
    {"FontCharset", F::Code, "cmbFontCharset"},
    {"LvFontName", F::OptionalText, "chkLvFontName", -1, "txtLvFontName"},
    {"LvFontSize", F::NumberText, "txtLvFontSize"},
    {"LvFontCharset", F::Code, "cmbLvFontCharset"},
    {"DateFormat", F::OptionalText, "chkDateFormat", -1, "txtDateFormat"},
    {"TimeFormat", F::OptionalText, "chkTimeFormat", -1, "txtTimeFormat"},
    {"TimeZone", F::OptionalText, "chkTimeZone", -1, "txtTimeZone"},
    // Page 2
    {"TrayIconToggle", F::Flag, "chkTrayIconToggle"},
    {"StartHide", F::Flag, "chkStartHide"},
    {"LvStyle", F::BitSet, "cmbLvStyle"},
    {"LvStyleEx", F::BitSet, "lstLvStyleEx"},
    // Page 3
    {"ActiveNewMailMessgae", F::Flag, "lstMail", 0},
    {"StartCheck", F::Flag, "lstMail", 1},
    {"CheckEndExec", F::Flag, "lstMail", 2},
    {"CheckEndExecNoDelMsg", F::Flag, "lstMail", 3},
    {"IPCache", F::Flag, "lstMail", 4},
    {"SocLog", F::Flag, "lstMail", 5},
    {"SendDate", F::Flag, "lstMail", 6},
    {"ESMTP", F::Flag, "lstMail", 7},
    {"SendHelo", F::OptionalText, "chkSendHelo", -1, "txtSendHelo"},
    {"ReSubject", F::OptionalText, "chkReSubject", -1, "txtReSubject"},
    {"PopBeforeSmtpIsLoginOnly", F::Index, "cmbPopBeforeSmtpIsLoginOnly"},
    {"PopBeforeSmtpWait", F::NumberText, "txtPopBeforeSmtpWait"},
    // Page 4
    {"ViewApp", F::OptionalText, "chkViewApp", -1, "txtViewApp"},
    {"ViewAppCmdLine", F::OptionalText, "chkViewAppCmdLine", -1, "txtViewAppCmdLine"},
    {"ViewFileSuffix", F::Text, "txtViewFileSuffix"},
    {"ViewFileHeader", F::Text, "txtViewFileHeader"},
    {"DefViewApp", F::Flag, "chkDefViewApp", -1, {}, "chkViewApp"},
    {"ViewAppClose", F::Flag, "chkViewAppClose"},
    // Page 5
    {"EditApp", F::OptionalText, "chkEditApp", -1, "txtEditApp"},
    {"EditAppCmdLine", F::OptionalText, "chkEditAppCmdLine", -1, "txtEditAppCmdLine"},
    {"EditFileSuffix", F::Text, "txtEditFileSuffix"},
    {"DefEditApp", F::Flag, "chkDefEditApp", -1, {}, "chkEditApp"},
    {"URLApp", F::OptionalText, "chkURLApp", -1, "txtURLApp"},
    // Page 6
    {"Bura", F::Text, "txtBura"},
    {"Oida", F::Text, "txtOida"},
    {"sBura", F::Text, "txtsBura"},
    {"sOida", F::Text, "txtsOida"},
    {"HeadCharset", F::ComboText, "cmbHeadCharset"},
    {"BodyCharset", F::ComboText, "cmbBodyCharset"},
    {"HeadEncoding", F::Code, "cmbHeadEncoding"},
    {"BodyEncoding", F::Code, "cmbBodyEncoding", -1, {}, {}, true},
    // Page 7
    {"EVH_From", F::Flag, "lstEVH", 0},
    {"EVH_To", F::Flag, "lstEVH", 1},
    {"EVH_Cc", F::Flag, "lstEVH", 2},
    {"EVH_Bcc", F::Flag, "lstEVH", 3},
    {"EVH_Date", F::Flag, "lstEVH", 4},
    {"EVH_Subject", F::Flag, "lstEVH", 5},
    {"EVH_ReplyTo", F::Flag, "lstEVH", 6},
};
// Sizes both key lists and every RowList, so adding a row makes the build fail until both orders
// name it.
constexpr std::size_t kRowCount = std::size(kRows);
using RowList = std::array<std::size_t, kRowCount>;

// Finds the row by an exact, case-sensitive comparison, so Bura and sBura are different keys. It
// serves the compile-time tables; FindEntry is the lookup that reports an unknown key with nullptr
// instead.
constexpr std::size_t RowOf(std::string_view key) {
  for (std::size_t row = 0; row < kRowCount; ++row)
    if (kRows[row].key == key) return row;
  // Reached only for a key that no row has; in a constant expression that stops the build.
  throw std::invalid_argument("not a catalogued key");
}

// Turns an order written as keys into row indexes. The parameter accepts only an array of exactly
// kRowCount keys. If the list's initializer is one key short, the last element is an empty
// string_view, which matches no row, so RowOf stops the build.
constexpr RowList RowsOf(const std::string_view (&keys)[kRowCount]) {
  RowList rows{};
  for (std::size_t i = 0; i < kRowCount; ++i) rows[i] = RowOf(keys[i]);
  return rows;
}

// Looks only for repeats. That is enough: the list has kRowCount places and RowOf gives only
// indexes below kRowCount, so if no index comes twice, none can be left out.
constexpr bool TakesEveryRowOnce(const RowList& order) {
  std::array<bool, kRowCount> seen{};
  for (std::size_t row : order) {
    if (seen[row]) return false;
    seen[row] = true;
  }
  return true;
}

// True only when second stands directly after first. The loop stops one short of the end so that
// order[i + 1] stays inside the array; a first in the last place therefore gives false.
constexpr bool Follows(const RowList& order, std::size_t first, std::size_t second) {
  for (std::size_t i = 0; i + 1 < order.size(); ++i)
    if (order[i] == first) return order[i + 1] == second;
  return false;
}

// No two rows share a key, a check box, a check list entry or a text box.
constexpr bool EachKeyAndControlOnce() {
  // Tells whether row a uses the given control, either as its main control or as its text box. The
  // entry is part of the comparison because the rows of one check list share its name: lstSave
  // with entry 0 and lstSave with entry 1 are two different places, while the same name with the
  // same entry is a clash.
  auto named = [](const CatalogueEntry& a, std::string_view name, int entry) {
    return (a.control == name && a.entry == entry) || (!a.textBox.empty() && a.textBox == name);
  };
  for (std::size_t i = 0; i < kRowCount; ++i) {
    const CatalogueEntry& a = kRows[i];
    // A text box must be given for OptionalText and for no other form. Both sides being equal
    // means either an OptionalText row without one or another form with one, and this too trips
    // the assertion below.
    if ((a.form == ValueForm::OptionalText) == a.textBox.empty()) return false;
    // Starting at i + 1 compares each pair once. Both controls of a are looked up in b, the text
    // box with entry -1 so that it also clashes with a plain Text row for the same box. The
    // alsoRequires name is left out on purpose of this check, since it has to repeat another row's
    // check box, as DefViewApp does with chkViewApp.
    for (std::size_t j = i + 1; j < kRowCount; ++j) {
      const CatalogueEntry& b = kRows[j];
      if (a.key == b.key || named(b, a.control, a.entry) ||
          (!a.textBox.empty() && named(b, a.textBox, -1)))
        return false;
    }
  }
  return true;
}
static_assert(EachKeyAndControlOnce(), "a key or a control is named by two catalogue rows");

// Each order names every key once; a key left out or named twice stops the build.
constexpr std::string_view kLoadKeys[kRowCount] = {
    "DataFileDir",
    "LvDefSelectPos",
    "LvAutoSort",
    "SaveMsg",
    "AutoSave",
    "StartInit",
    "RecvScroll",
    "FontName",
    "FontSize",
    "LvFontName",
    "LvFontSize",
    "TrayIconToggle",
    "StartHide",
    "ActiveNewMailMessgae",
    "StartCheck",
    "CheckEndExec",
    "CheckEndExecNoDelMsg",
    "IPCache",
    "SocLog",
    "SendDate",
    "ESMTP",
    "PopBeforeSmtpIsLoginOnly",
    "PopBeforeSmtpWait",
    "NewMailSoundFile",
    "ExecEndSoundFile",
    "ViewApp",
    "ViewAppCmdLine",
    "ViewAppClose",
    "ViewFileHeader",
    "DefViewApp",
    "EditApp",
    "EditAppCmdLine",
    "DefEditApp",
    "EditFileSuffix",
    "ViewFileSuffix",
    "Bura",
    "Oida",
    "sBura",
    "sOida",
    "SendHelo",
    "ReSubject",
    "URLApp",
    "FontCharset",
    "LvFontCharset",
    "TimeFormat",
    "DateFormat",
    "TimeZone",
    "LvStyle",
    "LvStyleEx",
    "HeadCharset",
    "BodyCharset",
    "EVH_From",
    "EVH_To",
    "EVH_Cc",
    "EVH_Bcc",
    "EVH_Date",
    "EVH_Subject",
    "EVH_ReplyTo",
    "HeadEncoding",
    "BodyEncoding",
};

// The save order is independent of the load order: FontCharset is the 12th key here and the 43rd
// when loading. Moving a key changes only the sequence of writes, but LvStyle and LvStyleEx have
// to move together.
constexpr std::string_view kSaveKeys[kRowCount] = {
    "DataFileDir",
    "SaveMsg",
    "AutoSave",
    "StartInit",
    "RecvScroll",
    "LvDefSelectPos",
    "LvAutoSort",
    "FontName",
    "FontSize",
    "LvFontName",
    "LvFontSize",
    "FontCharset",
    "LvFontCharset",
    "TrayIconToggle",
    "StartHide",
    "ActiveNewMailMessgae",
    "StartCheck",
    "CheckEndExec",
    "CheckEndExecNoDelMsg",
    "IPCache",
    "SocLog",
    "SendDate",
    "ESMTP",
    "PopBeforeSmtpIsLoginOnly",
    "PopBeforeSmtpWait",
    "SendHelo",
    "ReSubject",
    "NewMailSoundFile",
    "ExecEndSoundFile",
    "ViewApp",
    "ViewAppCmdLine",
    "ViewAppClose",
    "ViewFileHeader",
    "DefViewApp",
    "EditFileSuffix",
    "ViewFileSuffix",
    "EditApp",
    "DefEditApp",
    "EditAppCmdLine",
    "URLApp",
    "TimeFormat",
    "DateFormat",
    "TimeZone",
    "Bura",
    "Oida",
    "sBura",
    "HeadCharset",
    "BodyCharset",
    "HeadEncoding",
    "BodyEncoding",
    "sOida",
    "LvStyle",
    "LvStyleEx",
    "EVH_From",
    "EVH_To",
    "EVH_Cc",
    "EVH_Bcc",
    "EVH_Date",
    "EVH_Subject",
    "EVH_ReplyTo",
};

// The walks use these index lists, not the key texts. Being constexpr, they are worked out during
// the build, which is what lets the assertions below test them.
constexpr RowList kLoadRows = RowsOf(kLoadKeys);
constexpr RowList kSaveRows = RowsOf(kSaveKeys);
static_assert(TakesEveryRowOnce(kLoadRows), "the load order must take every row once");
static_assert(TakesEveryRowOnce(kSaveRows), "the save order must take every row once");
// Loading reads the two style numbers at LvStyle, and both walks take them as one pair.
static_assert(Follows(kLoadRows, RowOf("LvStyle"), RowOf("LvStyleEx")),
              "LvStyleEx must follow LvStyle");
static_assert(Follows(kSaveRows, RowOf("LvStyle"), RowOf("LvStyleEx")),
              "LvStyleEx must follow LvStyle");

}  // namespace

// The header declares these extern, which gives them external linkage although they are constexpr
// here. They are constant-initialized, so static initializers elsewhere can read them whatever the
// order of start-up. The spans own nothing; they point at the file-local arrays above, which live
// as long as the program.
constexpr std::span<const CatalogueEntry> kCatalogue = kRows;
constexpr CatalogueOrder kLoadOrder = kLoadRows;
constexpr CatalogueOrder kSaveOrder = kSaveRows;
constexpr std::size_t kLvStyleRow = RowOf("LvStyle");
constexpr std::size_t kLvStyleExRow = RowOf("LvStyleEx");

// The pointer leads into the static table, so it stays valid and must not be freed. Only keys of
// the catalogue are found: ReplyTo, which belongs to the account sections, gives nullptr.
const CatalogueEntry* FindEntry(std::string_view key) {
  for (const auto& e : kCatalogue)
    if (e.key == key) return &e;
  return nullptr;
}

// The position of a text is the entry number in the lstSave rows of kRows: entry 2 is StartInit,
// the third text here. Reordering one side without the other puts a setting behind the wrong
// label, and no assertion compares the two.
const std::array<std::string_view, 4> kSaveEntries = {
    "保存箱へコピーするときに確認メッセージを出す",
    "保存箱、送信箱、アドレス帳に変化があったときに保存する",
    "起動時に全てのアカウントの新着取得位置を初期化する",
    "受信中にスクロールを行う",
};

// Positions match entries 0 to 7 of the lstMail rows, so the sixth text, about the send and
// receive log, belongs to SocLog with entry 5.
const std::array<std::string_view, 8> kMailEntries = {
    "メール到着メッセージをアクティブにして表示",
    "起動時にチェックする",
    "チェック終了時実行を行う",
    "チェック終了時の実行で削除確認を行う",
    "IPアドレスをキャッシュする",
    "送受信のログを取る (v0.7.3～)",
    "送信時にヘッダのDate:を送信する(v0.88～)",
    "ESMTPを使用する",
};

// Positions match entries 0 to 6 of the lstEVH rows, from EVH_From to EVH_ReplyTo.
const std::array<std::string_view, 7> kEvhEntries = {
    "From (送信者)",  "To (受信者)",      "Cc", "Bcc", "Date (送信日)",
    "Subject (題目)", "ReplyTo (返信先)",
};

// For the Index form the stored number is the position itself: LvDefSelectPos 0 is the top item
// and 1 the bottom one. Inserting a text in front of others would change the meaning of values
// already stored; the same holds for the next two lists.
const std::array<std::string_view, 2> kLvDefSelectPosEntries = {"一番上のアイテム",
                                                                "一番下のアイテム"};
const std::array<std::string_view, 3> kLvAutoSortEntries = {"行わない", "保存箱のみ行う",
                                                            "全てのアカウントで行う"};
const std::array<std::string_view, 2> kPopBeforeSmtpEntries = {"新着チェック",
                                                               "POP3サーバへログイン"};
// Positions 0 to 3 need just the two lowest bits of LvStyle. The LvStyle codes in kStyleExEntries
// start at 4, so the view and those flags do not overlap: view 1 with flags 4 and 8192 makes 8197.
const std::array<std::string_view, 4> kLvStyleEntries = {"大きなアイコン", "詳細表示(標準)",
                                                         "小さいアイコン", "一覧"};

// Shared by the header and body encoding lists. A missing BodyEncoding is matched as "0" because
// its row sets missingAsZero, and so selects 7bit; HeadEncoding does not have that setting.
const std::array<CodedEntry, 4> kEncodingTable = {{
    {"7bit", 0},
    {"8bit", 1},
    {"BASE64", 2},
    {"quoted-printable", 3},
}};

// Windows character set numbers. They have gaps, so the code and not the position identifies an
// entry: SHIFTJIS is at position 4 and carries 128. Both font character set lists use this table.
const std::array<CodedEntry, 18> kCharsetTable = {{
    {"ANSI", 0},
    {"DEFAULT", 1},
    {"SYMBOL", 2},
    {"MAC", 77},
    {"SHIFTJIS", 128},
    {"HANGEUL", 129},
    {"JOHAB", 130},
    {"GB2312", 134},
    {"CHINESEBIG5", 136},
    {"GREEK", 161},
    {"TURKISH", 162},
    {"HEBREW", 177},
    {"ARABIC", 178},
    {"BALTIC", 186},
    {"RUSSIAN", 204},
    {"THAI", 222},
    {"EASTEUROPE", 238},
    {"OEM", 255},
}};

// Two groups in one list, split at kFirstLvStyleEntry. A code alone does not say which number it
// belongs to, since 8, 256 and 2048 occur in both groups: 8 at position 1 is a bit of LvStyleEx, 8
// at position 9 a bit of LvStyle. An entry added to or taken from the first group therefore shifts
// the split, and kFirstLvStyleEntry has to change with it.
const std::array<CodedEntry, 15> kStyleExEntries = {{
    {"グリッドラインを表示する", 1},
    {"ホット トラッキングを有効にする", 8},
    {"カラムヘッダを入れ替え可能にする", 16},
    {"フラットスクロールバーにする", 256},
    {"インフォチップを表示する", 1024},
    {"一行全て選択する", 32},
    {"カーソルをリンク選択カーソルにする", 64},
    {"アンダーラインを付ける（上選択時）", 2048},
    {"複数選択を無効にする（全選択出来なくなります）", 4},
    {"フォーカスが移っても選択状態を保持する", 8},
    {"ラベルを折り返さない（大きいアイコン時）", 128},
    {"アイテムを自動で折り返す（大きいアイコン時）", 256},
    {"スクロール出来ないようにする", 8192},
    {"アイテムを左側に並べる（大きいアイコン・小さいアイコン時）", 2048},
    {"カラムヘッダを表示しない（詳細表示時）", 16384},
}};

namespace {
// Each row uses one source: plain texts, coded entries after an empty first list, or the
// definition file's character sets when the last member is true. The spans refer to the arrays
// above without copying them.
constexpr ListContents kListTable[] = {
    {"lstSave", kSaveEntries},
    {"lstMail", kMailEntries},
    {"lstLvStyleEx", {}, kStyleExEntries},
    {"cmbLvStyle", kLvStyleEntries},
    {"cmbHeadEncoding", {}, kEncodingTable},
    {"cmbBodyEncoding", {}, kEncodingTable},
    {"cmbFontCharset", {}, kCharsetTable},
    {"cmbLvFontCharset", {}, kCharsetTable},
    {"cmbPopBeforeSmtpIsLoginOnly", kPopBeforeSmtpEntries},
    {"cmbHeadCharset", {}, {}, true},
    {"cmbBodyCharset", {}, {}, true},
    {"cmbLvAutoSort", kLvAutoSortEntries},
    {"cmbLvDefSelectPos", kLvDefSelectPosEntries},
    {"lstEVH", kEvhEntries},
};
}  // namespace

const std::span<const ListContents> kListContents = kListTable;

// Kept apart from kRows because the value lies in a section for each account, not in GENERAL. The
// section name is the prefix followed by the account's number, so account number 3 uses MAILBOX-3.
constexpr AccountControls kAccountReplyTo = {"cmbAccount", "chkReplyTo", "txtReplyTo", "MAILBOX-",
                                             "ReplyTo"};

namespace {
// Here a control may stand for several keys, as comColumHead does for the four column widths; the
// one-row-per-control check covers kRows only.
constexpr OtherKey kOtherKeyTable[] = {
    {"MailBoxCnt", "cmbAccount"},    {"Name", "cmbAccount"},
    {"ReplyTo", "chkReplyTo"},       {"LvColSize-0", "comColumHead"},
    {"LvColSize-1", "comColumHead"}, {"LvColSize-2", "comColumHead"},
    {"LvColSize-3", "comColumHead"},
};
}  // namespace
const std::span<const OtherKey> kOtherKeys = kOtherKeyTable;

namespace {
// Interlock holds only a span, so each group of controls is a named array with static storage that
// the table below can point at.
constexpr std::string_view kDataFileDir[] = {"txtDataFileDir", "comDataFileDir"};
constexpr std::string_view kNewMail[] = {"txtNewMailSoundFile", "comNewMailSoundFile",
                                         "comNewMailSoundFile_P"};
constexpr std::string_view kExecEnd[] = {"txtExecEndSoundFile", "comExecEndSoundFile",
                                         "comExecEndSoundFile_P"};
// The one check box governs the size as well as the name, although LvFontSize is a catalogue row
// of its own.
constexpr std::string_view kLvFont[] = {"txtLvFontName", "txtLvFontSize", "comLvFontName"};
constexpr std::string_view kDate[] = {"txtDateFormat", "comDateFormat"};
constexpr std::string_view kTime[] = {"txtTimeFormat", "comTimeFormat"};
// Control names have to match exactly, letter case included: cmbTimezone has a small z, unlike its
// two neighbours.
constexpr std::string_view kZone[] = {"txtTimeZone", "cmbTimezone", "comTimeZone"};
constexpr std::string_view kTray[] = {"chkStartHide"};
constexpr std::string_view kHelo[] = {"txtSendHelo"};
constexpr std::string_view kReSubject[] = {"txtReSubject"};
constexpr std::string_view kReplyTo[] = {"txtReplyTo"};
// Holds the inner check box chkViewAppCmdLine but not the text box that goes with it. That box is
// left to the inner row, which asks for both check boxes; listed here, it would be enabled by the
// outer one alone.
constexpr std::string_view kViewApp[] = {
    "txtViewApp",           "comViewApp",        "chkViewAppCmdLine",
    "txtViewFileSuffix",    "txtViewFileHeader", "comViewFileHeader",
    "txtViewFileHeaderPre", "chkDefViewApp",     "chkViewAppClose"};
constexpr std::string_view kViewCmd[] = {"txtViewAppCmdLine"};
// Built like kViewApp: chkEditAppCmdLine is in the list, and its text box is left to the inner row
// with outer chkEditApp.
constexpr std::string_view kEditApp[] = {"txtEditApp", "comEditApp", "chkEditAppCmdLine",
                                         "chkDefEditApp", "txtEditFileSuffix"};
constexpr std::string_view kEditCmd[] = {"txtEditAppCmdLine"};
constexpr std::string_view kUrlApp[] = {"txtURLApp", "comURLApp"};

// Inner rows come after their outer row, so running the table top to bottom ends right.
constexpr Interlock kInterlockTable[] = {
    {"chkDataFileDir", kDataFileDir},
    {"chkNewMailSoundFile", kNewMail},
    {"chkExecEndSoundFile", kExecEnd},
    {"chkLvFontName", kLvFont},
    {"chkDateFormat", kDate},
    {"chkTimeFormat", kTime},
    {"chkTimeZone", kZone},
    {"chkTrayIconToggle", kTray},
    {"chkSendHelo", kHelo},
    {"chkReSubject", kReSubject},
    {"chkReplyTo", kReplyTo},
    {"chkViewApp", kViewApp},
    {"chkViewAppCmdLine", kViewCmd, "chkViewApp"},
    {"chkEditApp", kEditApp},
    {"chkEditAppCmdLine", kEditCmd, "chkEditApp"},
    {"chkURLApp", kUrlApp},
};

// The interlock of this check box also stores the account's Reply-To mark. With no row for it
// nothing would store the mark, and with two it would be handled twice, so the count has to be
// exactly one.
constexpr bool OneRowStoresTheAccountMark() {
  int rows = 0;
  for (const Interlock& row : kInterlockTable)
    if (row.checkBox == kAccountReplyTo.checkBox) ++rows;
  return rows == 1;
}
static_assert(OneRowStoresTheAccountMark(), "the Reply-To check box needs one interlock row");
}  // namespace

const std::span<const Interlock> kInterlocks = kInterlockTable;
