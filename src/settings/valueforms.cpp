/*
 * Converts a setting between its stored text, the state of the control that edits it and the words
 * a user reads, without touching a control itself. CodecOf picks the codec for a row's form: Load
 * turns stored text into a ControlState, Save turns a state back into text, Shown words a stored
 * text, and Accept checks a typed one. ListEntriesOf supplies the entries that the list forms
 * translate through. The functions at the end chain these steps, so that a load followed by a save
 * can be worked out from the catalogue alone. An empty result from Load means the text gives no
 * state to show; from Accept it means a refusal, with the reason left in why.
 */
#include "settings/valueforms.h"

#include <cstdint>
#include <utility>

#include "common/helpers.h"
#include "platform/codepage.h"

namespace {

// Leaves requiredOn at its initial value: Load sees one row only, so DefaultSaveTextOf and
// SavedFormOf set it afterwards from the other row.
ControlState Ticked(bool on, std::string text = {}) {
  ControlState state;
  state.on = on;
  state.text = std::move(text);
  return state;
}
ControlState Typed(std::string text) { return Ticked(false, std::move(text)); }
ControlState At(int index) {
  ControlState state;
  state.index = index;
  return state;
}
std::string OrEmpty(const std::string& text) {
  return text.empty() ? std::string(kShownEmpty) : text;
}
std::string EntryAt(const ListEntries& entries, std::optional<std::int32_t> position) {
  // The sign is tested before the cast, since -1, which IndexCodec::Load gives for a position
  // outside the list, would turn into a huge unsigned number.
  if (!position || *position < 0 || static_cast<std::size_t>(*position) >= entries.texts.size())
    return std::string(kShownNoEntry);
  return std::string(entries.texts[static_cast<std::size_t>(*position)]);
}

}  // namespace

// Gives the text back unchanged or refuses it whole; nothing is trimmed or replaced. why is
// written only on a refusal.
std::optional<std::string> AcceptTypedText(const std::string& typed, Refusal& why) {
  // A value takes one line of the ini file, so a line end inside it would cut it short and start
  // another line.
  if (typed.find_first_of("\r\n") != std::string::npos) {
    why = {"a line end cannot be stored", "改行は保存できません"};
    return std::nullopt;
  }
  if (!Cp932CanHold(typed)) {
    why = {"a character code page 932 cannot hold", "コードページ 932 にない文字があります"};
    return std::nullopt;
  }
  return typed;
}

namespace {

std::string EntriesList(const ListEntries& entries) {
  std::string list;
  for (std::string_view text : entries.texts)
    list += (list.empty() ? "" : ", ") + std::string(text);
  return list;
}

// The arguments stand in the order check mark, text, list position, which the bare true and false
// at the calls do not show.
FormParts Showing(bool flag, bool text, bool index) {
  FormParts parts;
  parts.flag = flag;
  parts.text = text;
  parts.index = index;
  return parts;
}

// Flag: "1" ticks the box or entry, anything else leaves it clear; a save stores "1" or "0".
class FlagCodec final : public FormCodec {
 public:
  FormParts Parts() const override { return Showing(true, false, false); }
  FormControl Control(const CatalogueEntry& e) const override {
    // A row with an entry number is one line of a check list; a negative entry means the row has a
    // check box to itself.
    return e.entry >= 0 ? FormControl::CheckList : FormControl::CheckBox;
  }
  std::optional<ControlState> Load(const CatalogueEntry&, const std::string& stored,
                                   const ListEntries&) const override {
    // Only the exact text "1" counts: a stored "yes" loads as clear, and the next Save turns it
    // into "0".
    return Ticked(stored == "1");
  }
  std::string Save(const CatalogueEntry&, const ControlState& state, const std::string&,
                   const ListEntries&) const override {
    // A row that depends on another check box stores "1" only while both are on. Ticked with the
    // other box clear, it stores "0".
    return state.on && state.requiredOn ? "1" : "0";
  }
  std::string Shown(const CatalogueEntry&, const std::string& stored,
                    const ListEntries&) const override {
    return std::string(stored == "1" ? kShownOn : kShownOff);
  }
  std::optional<std::string> Accept(const CatalogueEntry&, const std::string& typed,
                                    const ListEntries&, Refusal& why) const override {
    // The word the window shows is taken as well as the digit, so a text made by Shown can be
    // typed back in.
    if (typed == "1" || typed == kShownOn) return "1";
    if (typed == "0" || typed == kShownOff) return "0";
    why = {"a check box takes 0 or 1", "チェックボックスは 0 か 1 です"};
    return std::nullopt;
  }
};

// OptionalText: the box is ticked while the text is not empty; a clear box stores nothing.
class OptionalTextCodec final : public FormCodec {
 public:
  FormParts Parts() const override { return Showing(true, true, false); }
  FormControl Control(const CatalogueEntry&) const override { return FormControl::CheckBox; }
  std::optional<ControlState> Load(const CatalogueEntry&, const std::string& stored,
                                   const ListEntries&) const override {
    return Ticked(!stored.empty(), stored);
  }
  std::string Save(const CatalogueEntry&, const ControlState& state, const std::string&,
                   const ListEntries&) const override {
    // The text can still be in the state while the box is clear; it is left out here, and the
    // empty result loads as a clear box again.
    return state.on ? state.text : std::string();
  }
  std::string Shown(const CatalogueEntry&, const std::string& stored,
                    const ListEntries&) const override {
    return stored.empty() ? std::string(kShownOff) : stored;
  }
  // An empty text clears the check box.
  std::optional<std::string> Accept(const CatalogueEntry&, const std::string& typed,
                                    const ListEntries&, Refusal& why) const override {
    return AcceptTypedText(typed, why);
  }
};

// Text and ComboText: the text both ways; NumberText drops a stored text that is no number.
class TextCodec final : public FormCodec {
 public:
  TextCodec(FormControl control, bool numbersOnly) : control_(control), numbersOnly_(numbersOnly) {}
  FormParts Parts() const override { return Showing(false, true, false); }
  FormControl Control(const CatalogueEntry&) const override { return control_; }
  bool DigitsOnly() const override { return numbersOnly_; }
  std::optional<ControlState> Load(const CatalogueEntry&, const std::string& stored,
                                   const ListEntries&) const override {
    // With numbersOnly_ set, a stored "abc" loads as an empty text, and Save then gives the empty
    // text, not "abc".
    return Typed(!numbersOnly_ || IsNumber(stored) ? stored : std::string());
  }
  std::string Save(const CatalogueEntry&, const ControlState& state, const std::string&,
                   const ListEntries&) const override {
    return state.text;
  }
  std::string Shown(const CatalogueEntry&, const std::string& stored,
                    const ListEntries&) const override {
    return OrEmpty(!numbersOnly_ || IsNumber(stored) ? stored : std::string());
  }
  std::optional<std::string> Accept(const CatalogueEntry&, const std::string& typed,
                                    const ListEntries&, Refusal& why) const override {
    const bool digits = typed.find_first_not_of("0123456789") == std::string::npos;
    // An empty text passes, as the box may be left blank. The digit test turns down signs and
    // spaces, so "-5" is refused; IsNumber then has to agree that the digits make a number.
    if (numbersOnly_ && !typed.empty() && (!digits || !IsNumber(typed))) {
      why = {"this box takes digits only", "この欄は数字だけです"};
      return std::nullopt;
    }
    return AcceptTypedText(typed, why);
  }

 private:
  FormControl control_;
  bool numbersOnly_;
};

// Index: the stored number is the list's position; one past the entries shows none.
class IndexCodec final : public FormCodec {
 public:
  FormParts Parts() const override { return Showing(false, false, true); }
  FormControl Control(const CatalogueEntry&) const override { return FormControl::List; }
  std::optional<ControlState> Load(const CatalogueEntry&, const std::string& stored,
                                   const ListEntries& entries) const override {
    const auto n = ToNumber(stored);
    // No number means no state at all, which differs from a number outside the list: that one
    // gives a state with no entry selected.
    if (!n) return std::nullopt;
    // With three entries, a stored "2" selects the last one, while "3" or "-4" gives index -1,
    // which Save writes as "-1".
    const bool inList = *n >= 0 && static_cast<std::size_t>(*n) < entries.texts.size();
    return At(inList ? *n : -1);
  }
  std::string Save(const CatalogueEntry&, const ControlState& state, const std::string&,
                   const ListEntries&) const override {
    return std::to_string(state.index);
  }
  std::string Shown(const CatalogueEntry&, const std::string& stored,
                    const ListEntries& entries) const override {
    return EntryAt(entries, ToNumber(stored));
  }
  std::optional<std::string> Accept(const CatalogueEntry&, const std::string& typed,
                                    const ListEntries& entries, Refusal& why) const override {
    // Texts are compared before positions, so in a list whose first entry reads "10", typing "10"
    // stores "0". Of two equal texts the first wins.
    for (std::size_t i = 0; i < entries.texts.size(); ++i)
      if (entries.texts[i] == typed) return std::to_string(i);
    if (const auto n = ToNumber(typed);
        n && *n >= 0 && static_cast<std::size_t>(*n) < entries.texts.size())
      return std::to_string(*n);
    why = {"not an entry of the list: " + EntriesList(entries),
           "一覧にない値です: " + EntriesList(entries)};
    return std::nullopt;
  }
};

// Code: the stored number is the code an entry carries; a list that never matched a stored
// code shows nothing, and the client's text stays.
class CodeCodec final : public FormCodec {
 public:
  FormParts Parts() const override { return Showing(false, false, true); }
  FormControl Control(const CatalogueEntry&) const override { return FormControl::List; }
  std::optional<ControlState> Load(const CatalogueEntry& e, const std::string& stored,
                                   const ListEntries& entries) const override {
    auto n = ToNumber(stored);
    // For rows marked missingAsZero, a text that is no number, such as the empty one, stands for
    // code 0. The list must still have an entry with that code, or the search below finds nothing.
    if (!n && e.missingAsZero) n = 0;
    if (!n) return std::nullopt;
    // The position found among the codes is used as the position among the texts. That holds for a
    // list made of coded entries only, since ListEntriesOf adds no code for a plain text.
    for (std::size_t i = 0; i < entries.codes.size(); ++i)
      if (entries.codes[i] == *n) return At(static_cast<int>(i));
    return std::nullopt;
  }
  std::string Save(const CatalogueEntry&, const ControlState& state, const std::string& loadedText,
                   const ListEntries& entries) const override {
    // Without a selected entry the text that was loaded goes back as it was, so a code the list
    // does not know survives a save: with index -1, a loaded "7" is saved as "7".
    if (state.index < 0 || static_cast<std::size_t>(state.index) >= entries.codes.size())
      return loadedText;
    return std::to_string(entries.codes[static_cast<std::size_t>(state.index)]);
  }
  std::string Shown(const CatalogueEntry& e, const std::string& stored,
                    const ListEntries& entries) const override {
    // Going through Load keeps the wording in step with the selection, including the missingAsZero
    // rule.
    const std::optional<ControlState> state = Load(e, stored, entries);
    return EntryAt(entries, state ? std::optional<std::int32_t>(state->index) : std::nullopt);
  }
  std::optional<std::string> Accept(const CatalogueEntry&, const std::string& typed,
                                    const ListEntries& entries, Refusal& why) const override {
    // An entry's text gives its code, not its position: the second entry with code 50 stores "50".
    // The numbers tried next are codes too.
    for (std::size_t i = 0; i < entries.texts.size() && i < entries.codes.size(); ++i)
      if (entries.texts[i] == typed) return std::to_string(entries.codes[i]);
    if (const auto n = ToNumber(typed))
      for (int code : entries.codes)
        if (code == *n) return std::to_string(code);
    why = {"not an entry of the list: " + EntriesList(entries),
           "一覧にない値です: " + EntriesList(entries)};
    return std::nullopt;
  }
};

// BitSet: the style numbers go through their pair of controls together (the settings
// editor's style functions); on its own a row neither loads nor saves.
class StylePairCodec final : public FormCodec {
 public:
  // No parts are claimed, because one style number is spread over two controls and neither shows
  // it whole.
  FormParts Parts() const override { return {}; }
  FormControl Control(const CatalogueEntry&) const override { return FormControl::StylePair; }
  std::optional<ControlState> Load(const CatalogueEntry&, const std::string&,
                                   const ListEntries&) const override {
    return std::nullopt;
  }
  std::string Save(const CatalogueEntry&, const ControlState&, const std::string& loadedText,
                   const ListEntries&) const override {
    return loadedText;
  }
  // The ticked entries of the style list that a style number holds, and for LvStyle its view.
  std::string Shown(const CatalogueEntry& e, const std::string& stored,
                    const ListEntries&) const override {
    const std::optional<std::int32_t> n = ToNumber(stored);
    if (!n) return std::string(kShownNoEntry);
    // Both style numbers come through this codec, and the key tells them apart; a row with another
    // key than LvStyle's is read as the extended style.
    const bool lvStyle = e.key == kCatalogue[kLvStyleRow].key;
    // Unsigned, so that the masks below work on plain bits even when the stored number is
    // negative.
    const auto bits = static_cast<std::uint32_t>(*n);
    std::string text;
    auto add = [&text](std::string_view part) {
      if (!text.empty()) text += "、";
      text += part;
    };
    // The two lowest bits are a number from 0 to 3 and not two flags: 5 & 3 is 1, which picks the
    // second view.
    if (lvStyle) add(kLvStyleEntries[bits & 3u]);
    for (std::size_t i = 0; i < kStyleExEntries.size(); ++i) {
      // One list holds the entries of both numbers: those from kFirstLvStyleEntry on belong to
      // LvStyle, those before it to the extended style. Without this skip, a bit would be worded
      // with the other number's entry.
      if ((static_cast<int>(i) >= kFirstLvStyleEntry) != lvStyle) continue;
      const auto code = static_cast<std::uint32_t>(kStyleExEntries[i].code);
      // Every bit of the code has to be set. For a code of 6, the number 2 has just one of its two
      // bits and does not count.
      if ((bits & code) == code) add(kStyleExEntries[i].text);
    }
    return text.empty() ? std::string(kShownNoEntry) : text;
  }
  // A number whose every bit an entry of the pair's controls shows (and LvStyle's view).
  std::optional<std::string> Accept(const CatalogueEntry& e, const std::string& typed,
                                    const ListEntries&, Refusal& why) const override {
    const auto n = ToNumber(typed);
    const bool lvStyle = e.key == kCatalogue[kLvStyleRow].key;
    // Collects the bits the controls can show; for LvStyle it starts with the two view bits, which
    // are no entries of the style list.
    std::uint32_t shown = lvStyle ? 3u : 0u;
    for (std::size_t i = 0; i < kStyleExEntries.size(); ++i)
      if ((static_cast<int>(i) >= kFirstLvStyleEntry) == lvStyle)
        shown |= static_cast<std::uint32_t>(kStyleExEntries[i].code);
    // A bit outside the mask would have no control to show it. With a mask of 7, 5 is taken and 8
    // is refused; 0 passes, and negative numbers do not.
    if (n && *n >= 0 && (static_cast<std::uint32_t>(*n) & ~shown) == 0) return std::to_string(*n);
    why = {"a style number of the bits the list shows (" + std::to_string(shown) + ")",
           "一覧が示すビットのスタイル番号です (" + std::to_string(shown) + ")"};
    return std::nullopt;
  }
};

}  // namespace

// Looks a list up by its control's name; a control without listed contents gets empty texts and
// codes. Texts and codes are pushed in pairs for coded entries, which CodeCodec relies on to go
// from one to the other by position.
ListEntries ListEntriesOf(std::string_view control) {
  ListEntries entries;
  for (const ListContents& list : kListContents) {
    if (list.control != control) continue;
    for (std::string_view text : list.texts) entries.texts.push_back(text);
    for (const CodedEntry& coded : list.coded) {
      entries.texts.push_back(coded.text);
      entries.codes.push_back(coded.code);
    }
  }
  return entries;
}

// The codecs are built on the first call and live until the program ends, so callers may keep the
// reference. They hold nothing about a single value, so one object serves all rows of a form.
const FormCodec& CodecOf(ValueForm form) {
  static const FlagCodec flag;
  static const OptionalTextCodec optionalText;
  static const TextCodec text(FormControl::TextBox, false);
  static const TextCodec number(FormControl::TextBox, true);
  static const TextCodec comboText(FormControl::EditableList, false);
  static const IndexCodec index;
  static const CodeCodec code;
  static const StylePairCodec stylePair;
  switch (form) {
    case ValueForm::Flag:
      return flag;
    case ValueForm::OptionalText:
      return optionalText;
    case ValueForm::Text:
      return text;
    case ValueForm::NumberText:
      return number;
    case ValueForm::ComboText:
      return comboText;
    case ValueForm::Index:
      return index;
    case ValueForm::Code:
      return code;
    // Leaves the switch for the return below it. With each form named and no default, a compiler
    // that checks enum switches can point out a form added later.
    case ValueForm::BitSet:
      break;
  }
  return stylePair;
}

// Finds the row of the check box that e depends on, or nullptr when e names none or no row
// matches. Rows of check list entries are passed over, since they share their control's name with
// their neighbours.
const CatalogueEntry* RequiredRowOf(const CatalogueEntry& e) {
  if (e.alsoRequires.empty()) return nullptr;
  for (const CatalogueEntry& other : kCatalogue)
    if (other.control == e.alsoRequires && other.entry < 0) return &other;
  return nullptr;
}

// Runs the default through Load and Save as if it had been shown and then saved. It gives nullopt
// where Load does, which for a style number is always. A flag with default "1" whose required
// check box defaults to "0" comes out as "0".
std::optional<std::string> DefaultSaveTextOf(const CatalogueEntry& e, const std::string& value,
                                             const std::optional<std::string>& requiredDefault) {
  const FormCodec& codec = CodecOf(e.form);
  const ListEntries entries = ListEntriesOf(e.control);
  std::optional<ControlState> state = codec.Load(e, value, entries);
  // The required row is loaded without list entries, which the check box forms do not look at. If
  // it gives no state, requiredOn keeps its initial value.
  if (!state) return std::nullopt;
  // The other check box shows its own row's default.
  if (const CatalogueEntry* required = RequiredRowOf(e); required && requiredDefault)
    if (auto other = CodecOf(required->form).Load(*required, *requiredDefault, {}))
      state->requiredOn = other->on;
  return codec.Save(e, *state, value, entries);
}

// Gives the text a save would leave for a stored one: a flag's "yes" becomes "0", while a style
// number comes back unchanged. Unlike DefaultSaveTextOf it always has a result, as an initial
// state steps in when Load gives none, and Save can then fall back on the stored text.
std::string SavedFormOf(const CatalogueEntry& e, const std::string& stored,
                        const std::optional<std::string>& requiredStored) {
  const FormCodec& codec = CodecOf(e.form);
  const ListEntries entries = ListEntriesOf(e.control);
  ControlState state = codec.Load(e, stored, entries).value_or(ControlState());
  if (const CatalogueEntry* required = RequiredRowOf(e); required && requiredStored) {
    const auto other = CodecOf(required->form).Load(*required, *requiredStored, {});
    // A required row that gives no state counts as off here, whereas DefaultSaveTextOf leaves
    // requiredOn alone in that case.
    state.requiredOn = other && other->on;
  }
  return codec.Save(e, state, stored, entries);
}

// Words the stored text alone, without the required check box: a flag stored as "1" reads as on
// even while the box it depends on is off.
std::string ShownTextOf(const CatalogueEntry& e, const std::string& stored) {
  return CodecOf(e.form).Shown(e, stored, ListEntriesOf(e.control));
}
