// Values that are never shown: what a key whose name holds "pass" (passwords of the mail
// accounts, whatever the section) stores appears only as a mask, wherever a value is shown.
#pragma once
#include <string>
#include <string_view>

inline constexpr std::string_view kMaskedValue = "●●●●";

// The name holds "pass" in any letter case.
bool IsSecretKey(std::string_view key);
// The mask for a secret key's value, else the value itself.
std::string MaskedFor(std::string_view key, std::string value);
