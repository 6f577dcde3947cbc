// Input box behind Dialogs::InputText.
#include "common/dialogs.h"

// Returns nullopt without showing a box, which callers read as cancelled.
std::optional<std::string> QtDialogs::InputText(const std::string&, const std::string&,
                                                const std::string&) {
  return std::nullopt;
}
