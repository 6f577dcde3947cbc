// The font configuration shipped with the tool: the Windows face names of the client's settings
// mapped to the IPA fonts.
#pragma once
#include <string>

// File name of the configuration, beside the executable.
inline constexpr const char* kFontConfigurationName = "TaviCust.fonts.conf";
// Makes fontconfig read the configuration beside the running executable (which includes the
// system's) unless FONTCONFIG_FILE already names one. Call before the application object
// exists: fontconfig reads its configuration once.
void UseShippedFontConfiguration();
// The configuration's path beside the running executable ("" when it is not there).
std::string ShippedFontConfigurationPath();
