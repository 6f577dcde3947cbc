#include "settings/shownvalue.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "common/helpers.h"
#include "common/secretvalue.h"
#include "settings/catalogue.h"

namespace {

constexpr std::string_view kNone = "（なし）";
constexpr std::string_view kEmpty = "（空）";
constexpr std::string_view kNoEntry = "（選択なし）";
constexpr std::string_view kOn = "有効";
constexpr std::string_view kOff = "無効";

bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

const ListContents* ListOf(std::string_view control) {
  for (const ListContents& list : kListContents)
    if (list.control == control) return &list;
  return nullptr;
}

std::string OrEmpty(const std::string& text) { return text.empty() ? std::string(kEmpty) : text; }

// The entry of a drop-down list at a position, or the entry that carries a code.
std::string EntryText(std::string_view control, std::optional<std::int32_t> n, bool byCode) {
  const ListContents* list = ListOf(control);
  if (!list || !n) return std::string(kNoEntry);
  if (byCode) {
    for (const CodedEntry& e : list->coded)
      if (e.code == *n) return std::string(e.text);
  } else if (*n >= 0 && static_cast<std::size_t>(*n) < list->texts.size()) {
    return std::string(list->texts[static_cast<std::size_t>(*n)]);
  }
  return std::string(kNoEntry);
}

// The ticked entries of the style list that a style number holds, and for LvStyle its view.
std::string StyleText(bool lvStyle, const std::string& value) {
  const std::optional<std::int32_t> n = ToNumber(value);
  if (!n) return std::string(kNoEntry);
  const auto bits = static_cast<std::uint32_t>(*n);
  std::string text;
  auto add = [&text](std::string_view part) {
    if (!text.empty()) text += "、";
    text += part;
  };
  if (lvStyle) add(kLvStyleEntries[bits & 3u]);
  for (std::size_t i = 0; i < kStyleExEntries.size(); ++i) {
    if ((static_cast<int>(i) >= kFirstLvStyleEntry) != lvStyle) continue;
    const auto code = static_cast<std::uint32_t>(kStyleExEntries[i].code);
    if ((bits & code) == code) add(kStyleExEntries[i].text);
  }
  return text.empty() ? std::string(kNoEntry) : text;
}

std::string CatalogueShown(const CatalogueEntry& e, const std::string& value) {
  switch (e.form) {
    case ValueForm::Flag:
      return std::string(value == "1" ? kOn : kOff);
    case ValueForm::OptionalText:
      return value.empty() ? std::string(kOff) : value;
    case ValueForm::Text:
    case ValueForm::ComboText:
      return OrEmpty(value);
    case ValueForm::NumberText:
      return IsNumber(value) ? value : std::string(kEmpty);
    case ValueForm::Index:
      return EntryText(e.control, ToNumber(value), false);
    case ValueForm::Code: {
      std::optional<std::int32_t> n = ToNumber(value);
      if (!n && e.missingAsZero) n = 0;
      return EntryText(e.control, n, true);
    }
    case ValueForm::BitSet:
      return StyleText(e.key == kCatalogue[kLvStyleRow].key, value);
  }
  return value;
}

}  // namespace

std::string ShownValue(std::string_view section, std::string_view key,
                       const std::optional<std::string>& value) {
  if (!value) return std::string(kNone);
  if (IsSecretKey(key)) return std::string(kMaskedValue);
  if (SameLetters(section, "GENERAL")) {
    for (const CatalogueEntry& e : kCatalogue)
      if (SameLetters(e.key, key)) return CatalogueShown(e, *value);
  } else if (SameLetters(key, kAccountReplyTo.key) &&
             SameLetters(section.substr(0, kAccountReplyTo.section.size()),
                         kAccountReplyTo.section)) {
    // The account's check box is off while its Reply-To is empty.
    return value->empty() ? std::string(kOff) : *value;
  }
  return OrEmpty(*value);
}

ChangeRow DescribeChange(std::string_view section, std::string_view key, std::string caption,
                         const std::optional<std::string>& before,
                         const std::optional<std::string>& after) {
  ChangeRow row;
  row.item = std::move(caption);
  row.key = SameLetters(section, "GENERAL")
                ? std::string(key)
                : "[" + std::string(section) + "]" + (key.empty() ? "" : " " + std::string(key));
  row.before = ShownValue(section, key, before);
  row.after = ShownValue(section, key, after);
  // The file's texts go beside where the control shows a text of its own for one of them
  // (an entry, 有効/無効); a text box's text is the file's, and an empty one needs no beside.
  if (IsSecretKey(key)) return row;
  auto readsOtherwise = [](const std::optional<std::string>& v, const std::string& shown) {
    return v && !v->empty() && *v != shown;
  };
  if (readsOtherwise(before, row.before) || readsOtherwise(after, row.after)) {
    auto raw = [](const std::optional<std::string>& v) {
      if (!v) return std::string(kNone);
      return v->empty() ? std::string(kEmpty) : *v;
    };
    row.raw = raw(before) + " → " + raw(after);
  }
  return row;
}
