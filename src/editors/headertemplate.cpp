// ExpandHeaderTemplate: the fixed sequence of whole-text replacements.
#include "editors/headertemplate.h"

#include <utility>
#include <vector>

#include "profile/ini.h"

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(from, start);
    if (at == std::string::npos) break;
    out.append(text, start, at - start);
    out += to;
    start = at + from.size();
  }
  out.append(text, start, std::string::npos);
  text = std::move(out);
}

}  // namespace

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
  for (const auto& [from, to] : steps) ReplaceAll(text, from, to);
  return text;
}

std::string ExpandHeaderTemplate(const std::string& templateText,
                                 const std::string& definitionFilePath) {
  return ExpandHeaderTemplate(templateText, ReadHeaderSamples(definitionFilePath));
}
