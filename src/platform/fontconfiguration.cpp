// FONTCONFIG_FILE pointed at the configuration beside the executable.
#include "platform/fontconfiguration.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

std::string ShippedFontConfigurationPath() {
  char exe[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  // readlink writes no terminating NUL, so the length has to come from n.
  std::string path(exe, static_cast<std::size_t>(n));
  // Keeps the slash: /opt/t/app becomes /opt/t/ plus the name.
  path = path.substr(0, path.rfind('/') + 1) + kFontConfigurationName;
  return ::access(path.c_str(), R_OK) == 0 ? path : std::string();
}

void UseShippedFontConfiguration() {
  const char* set = std::getenv("FONTCONFIG_FILE");
  if (set && *set) return;
  const std::string path = ShippedFontConfigurationPath();
  // Overwrites, because a variable set to an empty string passes the check above and would
  // otherwise stay empty.
  if (!path.empty()) ::setenv("FONTCONFIG_FILE", path.c_str(), 1);
}
