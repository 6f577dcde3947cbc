// Opening an address in the desktop's browser or mail program, limited to web and mail addresses.
#pragma once
#include <string>

// Opens the address only when it is a well-formed http or https URL with a host, or, when
// allowMailto, a mailto: URL with an address. False when the address was refused; the
// desktop's own result is not looked at.
bool OpenWebAddress(const std::string& address, bool allowMailto = false);
