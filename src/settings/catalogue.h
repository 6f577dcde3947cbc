// The settings catalogue: every key of Tavi.ini the pages edit, its control and its value form.
#pragma once
#include <array>
#include <span>
#include <string_view>

// How a stored text becomes a control's state and back.
enum class ValueForm {
  Flag,          // check box, or one entry of a check list: "1" on, anything else off
  OptionalText,  // check box with a text box: empty value when the check box is off
  Text,          // text box, unchanged both ways
  NumberText,    // digits-only text box: a stored non-number loads as empty
  Index,         // drop-down list, the 0-based position
  Code,          // drop-down list whose entries carry codes in their item data
  ComboText,     // editable combo box, its text
  BitSet,        // LvStyle / LvStyleEx through cmbLvStyle and lstLvStyleEx
};

// One setting. Its controls are named by their objectName; the settings editor looks every
// name up once when it is made and stops the program when one names no control of its kind.
struct CatalogueEntry {
  std::string_view key;
  ValueForm form;
  // The control: a check box (Flag, OptionalText), a check list (Flag with entry >= 0), a text
  // box, a combo box. BitSet: cmbLvStyle for LvStyle, lstLvStyleEx for LvStyleEx.
  std::string_view control;
  int entry = -1;                      // position in a check list
  std::string_view textBox = {};       // OptionalText: the text box beside the check box
  std::string_view alsoRequires = {};  // Flag saved as "1" only while this check box is on too
  bool missingAsZero = false;          // Code: a missing or non-numeric value is matched as "0"
};

// The keys of section "GENERAL", one row each. The table in catalogue.cpp is the one place
// that lists them; its size is the catalogue's size.
extern const std::span<const CatalogueEntry> kCatalogue;
// Rows of kCatalogue in the order LoadSettings reads and SaveSettings writes them. Both are
// checked when the catalogue is compiled: each takes every row once, LvStyleEx right after
// LvStyle.
using CatalogueOrder = std::span<const std::size_t>;
extern const CatalogueOrder kLoadOrder;
extern const CatalogueOrder kSaveOrder;
// The rows of the two style numbers, which are loaded and saved together.
extern const std::size_t kLvStyleRow;
extern const std::size_t kLvStyleExRow;
// The row of a key, or nullptr.
const CatalogueEntry* FindEntry(std::string_view key);

// The per-account Reply-To: the account list, the check box that marks the selected account's
// Reply-To on and the text box that shows it. The check box's interlock also stores the mark.
struct AccountControls {
  std::string_view list;
  std::string_view checkBox;
  std::string_view textBox;
  std::string_view section;  // the accounts' sections: this and the account's number
  std::string_view key;      // the key of the Reply-To in them
};
extern const AccountControls kAccountReplyTo;

// Keys beside the rows of the catalogue that the window shows or writes, with the control that
// shows them: the accounts' count and names, their Reply-To, the column widths.
struct OtherKey {
  std::string_view key;
  std::string_view control;
};
extern const std::span<const OtherKey> kOtherKeys;

// A list entry with the code it carries.
struct CodedEntry {
  std::string_view text;
  int code;
};

// Fixed list contents, position by position.
extern const std::array<std::string_view, 4> kSaveEntries;  // lstSave
extern const std::array<std::string_view, 8> kMailEntries;  // lstMail
extern const std::array<std::string_view, 7> kEvhEntries;   // lstEVH
extern const std::array<std::string_view, 2> kLvDefSelectPosEntries;
extern const std::array<std::string_view, 3> kLvAutoSortEntries;
extern const std::array<std::string_view, 2> kPopBeforeSmtpEntries;
extern const std::array<std::string_view, 4> kLvStyleEntries;  // cmbLvStyle: the view
extern const std::array<CodedEntry, 4> kEncodingTable;
extern const std::array<CodedEntry, 18> kCharsetTable;
// lstLvStyleEx: positions 0 ... 7 are bits of LvStyleEx, 8 ... 14 bits of LvStyle.
extern const std::array<CodedEntry, 15> kStyleExEntries;
inline constexpr int kFirstLvStyleEntry = 8;

// The fixed entries of a list control (a check list or a drop-down list), put in once at
// start-up, position by position.
struct ListContents {
  std::string_view control;
  std::span<const std::string_view> texts = {};  // plain entries
  std::span<const CodedEntry> coded = {};        // entries that carry codes
  bool definitionCharsets = false;               // the definition file's [Charset] list
};
// In the order they are filled.
extern const std::span<const ListContents> kListContents;

// A check box and the controls it enables. An inner check box (outer set) enables its
// controls only while its outer check box is on as well; the outer one re-runs it.
struct Interlock {
  std::string_view checkBox;
  std::span<const std::string_view> controls;
  std::string_view outer = {};
};
extern const std::span<const Interlock> kInterlocks;
