#include "settings/shownvalue.h"

#include <algorithm>

#include "common/helpers.h"
#include "common/secretvalue.h"
#include "settings/catalogue.h"
#include "settings/valueforms.h"

namespace {

constexpr std::string_view kNone = "（なし）";

bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

std::string ShownValue(std::string_view section, std::string_view key,
                       const std::optional<std::string>& value) {
  if (!value) return std::string(kNone);
  if (IsSecretKey(key)) return std::string(kMaskedValue);
  if (SameLetters(section, "GENERAL")) {
    for (const CatalogueEntry& e : kCatalogue)
      if (SameLetters(e.key, key)) return ShownTextOf(e, *value);
  } else if (SameLetters(key, kAccountReplyTo.key) &&
             SameLetters(section.substr(0, kAccountReplyTo.section.size()),
                         kAccountReplyTo.section)) {
    // The account's check box is off while its Reply-To is empty.
    return value->empty() ? std::string(kShownOff) : *value;
  }
  return value->empty() ? std::string(kShownEmpty) : *value;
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
      return v->empty() ? std::string(kShownEmpty) : *v;
    };
    row.raw = raw(before) + " → " + raw(after);
  }
  return row;
}
