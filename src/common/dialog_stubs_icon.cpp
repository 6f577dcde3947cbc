// Icon picker behind Dialogs::PickIcon.
#include "common/dialogs.h"

std::optional<IconChoice> QtDialogs::PickIcon(const std::string&, int) { return std::nullopt; }
