// Qt font dialog behind Dialogs::ChooseFont.
#include "common/dialogs.h"

std::optional<FontResponse> QtDialogs::ChooseFont(const FontRequest&) { return std::nullopt; }
