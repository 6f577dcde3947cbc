// A value of Tavi.ini as the window shows it: the list entry's text, 有効/無効 for a flag, the
// text of a text box. Worked out from the catalogue row of the key alone, without the pages,
// so that the review of a write and the restore list speak the window's words.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "common/dialogs.h"

// The value as the key's control shows it; nullopt (a key the file lacks) reads "（なし）".
// A secret key's value is masked, and a key no control shows gives its text.
std::string ShownValue(std::string_view section, std::string_view key,
                       const std::optional<std::string>& value);

// One row of a list of changed values: caption, key, both values as shown and, where the
// file's text reads otherwise than the control shows it, both file texts.
ChangeRow DescribeChange(std::string_view section, std::string_view key, std::string caption,
                         const std::optional<std::string>& before,
                         const std::optional<std::string>& after);
