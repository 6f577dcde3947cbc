// The version answer against properties of its own:
// - an answer built from a status code, headers and a version file whose Content-Length counts
//   its body's CP932 bytes is read back: a 2xx code gives the version file's four values (the
//   last of a repeated key, only from the [Tavi Cust] section), any other code the server's
//   error with that code, a length that does not match the body the length error;
// - any bytes: a failure has a text and a success none, and no value read holds a line end.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/codepage.h"
#include "versioncheck/versionfile.h"

namespace {

// A value from a small alphabet of ASCII, blanks, brackets and Japanese (valid UTF-8, no line
// end, as a line of the file holds).
std::string Value(FuzzedDataProvider& in) {
  static const char* pieces[] = {"a", "1", ".", " ", "=", "[", "]", "/", ":", "版", "更新", "ｶﾅ"};
  std::string v;
  const int n = in.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < n; ++i) v += pieces[in.ConsumeIntegralInRange(0, 11)];
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool built = in.ConsumeBool();
  if (built) {
    VersionFileInfo want;
    std::string body;
    if (in.ConsumeBool()) body += "[Other]\r\nver=9.9\r\ndlpage=http://other/\r\n";
    body += "[Tavi Cust]\r\n";
    std::string* fields[] = {&want.ver, &want.date, &want.comment, &want.dlpage};
    const char* keys[] = {"ver=", "date=", "comment=", "dlpage="};
    const int lines = in.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < lines; ++i) {
      const int k = in.ConsumeIntegralInRange(0, 3);
      *fields[k] = Value(in);
      body += keys[k] + *fields[k] + "\r\n";
    }
    if (in.ConsumeBool()) body += "[Next]\r\ncomment=not this\r\n";
    const int code = in.ConsumeIntegralInRange(100, 599);
    const int lengthOff = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange(-3, 3);
    std::string answer = "HTTP/1.0 " + std::to_string(code) + " Reason\r\n";
    if (in.ConsumeBool()) answer += "Server: test\r\nContent-Type: text/plain\r\n";
    answer += "Content-Length: " +
              std::to_string(static_cast<std::int64_t>(ToCp932(body).size()) + lengthOff) + "\r\n";
    if (in.ConsumeBool()) answer += "X-Other: 1\r\n";
    answer += "\r\n" + body;

    const VersionAnswer got = ParseVersionAnswer(answer);
    if (lengthOff != 0) {
      FUZZ_CHECK(!got.ok && got.error == "情報を全種得出来ませんでした", answer);
    } else if (code < 200 || code > 299) {
      FUZZ_CHECK(!got.ok, answer);
      const std::string tail = "Code = " + std::to_string(code);
      FUZZ_CHECK(got.error.size() >= tail.size() &&
                     got.error.compare(got.error.size() - tail.size(), tail.size(), tail) == 0,
                 got.error);
    } else {
      FUZZ_CHECK(got.ok && got.error.empty(), answer + " | " + got.error);
      FUZZ_CHECK(got.info.ver == want.ver && got.info.date == want.date &&
                     got.info.comment == want.comment && got.info.dlpage == want.dlpage,
                 answer);
    }
    return 0;
  }
  const std::string text = in.ConsumeRemainingBytesAsString();
  const VersionAnswer answer = ParseVersionAnswer(text);
  FUZZ_CHECK(answer.ok == answer.error.empty(), text);
  const VersionFileInfo info = ReadVersionFile(text);
  for (const std::string* v : {&info.ver, &info.date, &info.comment, &info.dlpage})
    FUZZ_CHECK(v->find("\r\n") == std::string::npos, *v);
  return 0;
}
