// The value forms of the catalogue, one codec each: how a stored text shows on a row's
// controls, what a save stores for what they show, and the default a reset gives. Worked out
// on plain values, without widgets, so that the window and a caller without one share it.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/catalogue.h"

// What the controls of one row hold: a check box's or a check list entry's tick, a text box's
// (or an editable list's) text, a drop-down list's position (-1: no entry).
struct ControlState {
  bool on = false;
  std::string text;
  int index = -1;
  // A flag saved as "1" only while another check box is on too: that box's tick.
  bool requiredOn = true;
};

// Which parts of ControlState a form's controls show.
struct FormParts {
  bool flag = false;  // the row's check box, or its entry of a check list
  bool text =
      false;  // the text box (beside the check box when there is one), or the list's edit text
  bool index = false;  // the drop-down list's position
};

// The kind of control a row of the form is edited with.
enum class FormControl { CheckBox, CheckList, TextBox, List, EditableList, StylePair };

// The fixed entries of a list control as the catalogue's list table fills it: texts, and the
// code each entry carries (empty when the position is the value). The definition file's
// charsets are not among them: the lists that show them store their text.
struct ListEntries {
  std::vector<std::string_view> texts;
  std::vector<int> codes;
};
ListEntries ListEntriesOf(std::string_view control);

// Why a typed value is refused, as one English phrase and as the same phrase in Japanese.
struct Refusal {
  std::string en;
  std::string ja;
};

class FormCodec {
 public:
  virtual ~FormCodec() = default;
  virtual FormParts Parts() const = 0;
  virtual FormControl Control(const CatalogueEntry& e) const = 0;
  // True for a text box that takes digits only.
  virtual bool DigitsOnly() const { return false; }
  // The controls' state after a load of stored, or nullopt when the load leaves the controls
  // as they are (a position or code that is no number, a code no entry carries).
  virtual std::optional<ControlState> Load(const CatalogueEntry& e, const std::string& stored,
                                           const ListEntries& entries) const = 0;
  // What a save stores for the state; loadedText is the row's text as the last load read it,
  // which a list that shows no entry keeps.
  virtual std::string Save(const CatalogueEntry& e, const ControlState& state,
                           const std::string& loadedText, const ListEntries& entries) const = 0;
  // A stored text as the row's control shows it, in the window's words: the list entry's
  // text, 有効/無効 for a check box, the text of a text box.
  virtual std::string Shown(const CatalogueEntry& e, const std::string& stored,
                            const ListEntries& entries) const = 0;
  // A value typed outside the window (a command's KEY=VALUE) as the text a save of the
  // window would store for it, checked as the control checks what it takes: a flag 0 or 1
  // (有効 / 無効), digits, a list entry by its text or its number, a text that code page 932
  // holds on one line. Nullopt, with why, when the window could not take it.
  virtual std::optional<std::string> Accept(const CatalogueEntry& e, const std::string& typed,
                                            const ListEntries& entries, Refusal& why) const = 0;

 protected:
  FormCodec() = default;
};

// The codec of a form. The style numbers (BitSet) are a pair of rows loaded and saved
// together; their codec only names their control.
const FormCodec& CodecOf(ValueForm form);

// What a save would store for the row after a reset loaded its default text; nullopt when the
// reset leaves the row's controls as they are. requiredDefault: for a flag that needs another
// check box on, that box's default text (its own row's), else ignored.
std::optional<std::string> DefaultSaveTextOf(const CatalogueEntry& e, const std::string& value,
                                             const std::optional<std::string>& requiredDefault);

// What a save writes for the row right after a load of stored into controls that showed
// nothing yet (a fresh window): the value's saved form. requiredStored: for a flag that needs
// another check box on, that box's row's stored text.
std::string SavedFormOf(const CatalogueEntry& e, const std::string& stored,
                        const std::optional<std::string>& requiredStored);

// The window's words for nothing shown: an empty text box, a list without a selected entry,
// a clear check box.
inline constexpr std::string_view kShownEmpty = "（空）";
inline constexpr std::string_view kShownNoEntry = "（選択なし）";
inline constexpr std::string_view kShownOn = "有効";
inline constexpr std::string_view kShownOff = "無効";

// A text as a text box takes it: any text code page 932 holds, on one line.
std::optional<std::string> AcceptTypedText(const std::string& typed, Refusal& why);

// CodecOf(e.form).Shown with the row's list entries.
std::string ShownTextOf(const CatalogueEntry& e, const std::string& stored);

// The row whose check box a flag needs on too (alsoRequires), or nullptr.
const CatalogueEntry* RequiredRowOf(const CatalogueEntry& e);
