// ExpandHeaderTemplate: the fixed sequence of whole-text replacements.
#include "editors/headertemplate.h"

#include <utility>
#include <vector>

#include "platform/text.h"
#include "profile/ini.h"

HeaderSamples ReadHeaderSamples(const std::string& definitionFilePath) {
  const ProfileDocument definition(definitionFilePath);
  auto read = [&](const char* key) { return ReadIni(definition, "Sample", key, ""); };
  return {read("From"), read("To"), read("Cc"), read("Subject"), read("Date"), read("MessageID")};
}

std::string ExpandHeaderTemplate(const std::string& templateText, const HeaderSamples& samples) {
  // The two escapes are parked on private markers first, so "%%f" and a doubled
  // backslash before "n" survive the later steps. Samples go in before "\n" and "\t"
  // are expanded, so those steps apply to the samples too.
  const std::string percentMarker(1, '\0');
  const std::string backslashMarker(1, '\1');
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"%%", percentMarker}, {"\\\\", backslashMarker}, {"%f", samples.from},
      {"%t", samples.to},    {"%c", samples.cc},        {"%s", samples.subject},
      {"%d", samples.date},  {"%i", samples.messageId}, {"\\n", "\r\n"},
      {"\\t", "\t"},         {percentMarker, "%"},      {backslashMarker, "\\"},
  };
  std::string text = templateText;
  for (const auto& [from, to] : steps) text = ReplaceAll(text, from, to);
  return text;
}

std::string ExpandHeaderTemplate(const std::string& templateText,
                                 const std::string& definitionFilePath) {
  return ExpandHeaderTemplate(templateText, ReadHeaderSamples(definitionFilePath));
}
