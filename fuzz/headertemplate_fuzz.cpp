// ExpandHeaderTemplate against properties of its own:
// - a template built from pieces (literal text with every "%" and backslash doubled,
//   placeholders, the line-break and tab escapes) previews as the pieces' meanings put
//   together, for samples that hold neither "%" nor a backslash;
// - literal text so escaped previews as itself, whatever the samples;
// - with empty samples, any template previews no longer than itself, and nothing of the
//   expansion's private markers (bytes 0 and 1) is left in a preview of text without them.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "editors/headertemplate.h"
#include "fuzz_check.h"

namespace {

std::string Without(std::string s, const std::string& bytes) {
  std::string out;
  for (char c : s)
    if (bytes.find(c) == std::string::npos) out += c;
  return out;
}

std::string Escaped(const std::string& literal) {
  std::string out;
  for (char c : literal) {
    if (c == '%' || c == '\\') out += c;
    out += c;
  }
  return out;
}

const std::string kMarkers("\0\1", 2);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  HeaderSamples samples;
  std::string* fields[] = {&samples.from,    &samples.to,   &samples.cc,
                           &samples.subject, &samples.date, &samples.messageId};
  for (std::string* s : fields) *s = Without(in.ConsumeRandomLengthString(20), kMarkers + "%\\");

  std::string templateText, expected, literalOnly, literalTemplate;
  const char* placeholders[] = {"%f", "%t", "%c", "%s", "%d", "%i"};
  const int pieces = in.ConsumeIntegralInRange(0, 12);
  for (int i = 0; i < pieces; ++i) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
      case 0: {
        const std::string literal = Without(in.ConsumeRandomLengthString(12), kMarkers);
        templateText += Escaped(literal);
        expected += literal;
        literalOnly += literal;
        break;
      }
      case 1: {
        const int k = in.ConsumeIntegralInRange(0, 5);
        templateText += placeholders[k];
        expected += *fields[k];
        break;
      }
      case 2:
        templateText += "\\n";
        expected += "\r\n";
        break;
      default:
        templateText += "\\t";
        expected += "\t";
        break;
    }
  }
  FUZZ_CHECK(ExpandHeaderTemplate(templateText, samples) == expected, FuzzHex(templateText));
  FUZZ_CHECK(ExpandHeaderTemplate(Escaped(literalOnly), samples) == literalOnly,
             FuzzHex(literalOnly));

  const std::string raw = in.ConsumeRemainingBytesAsString();
  const std::string preview = ExpandHeaderTemplate(raw, HeaderSamples{});
  FUZZ_CHECK(preview.size() <= raw.size(), FuzzHex(raw));
  if (raw.find_first_of(kMarkers) == std::string::npos)
    FUZZ_CHECK(preview.find_first_of(kMarkers) == std::string::npos, FuzzHex(raw));
  return 0;
}
