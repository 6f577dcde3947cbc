// The viewer header template: its placeholder menu and the preview expansion.
#pragma once
#include <array>
#include <string>

struct HeaderMenuEntry {
  const char* caption;
  const char* text;
};

inline constexpr std::array<HeaderMenuEntry, 10> kHeaderMenu = {{
    {"From", "%f"},
    {"To", "%t"},
    {"Cc", "%c"},
    {"Subject", "%s"},
    {"Date", "%d"},
    {"Message-ID", "%i"},
    {"改行", "\\n"},
    {"タブ", "\\t"},
    {"%", "%%"},
    {"\\", "\\\\"},
}};

// The six sample header values of the definition file's "Sample" section.
struct HeaderSamples {
  std::string from, to, cc, subject, date, messageId;
};
HeaderSamples ReadHeaderSamples(const std::string& definitionFilePath);

// The template with its placeholders replaced by the samples, "\n" by CR LF, "\t" by a
// TAB, "%%" by "%" and a doubled backslash by one.
std::string ExpandHeaderTemplate(const std::string& templateText, const HeaderSamples& samples);
// The same with the samples read from the definition file at this call.
std::string ExpandHeaderTemplate(const std::string& templateText,
                                 const std::string& definitionFilePath);
