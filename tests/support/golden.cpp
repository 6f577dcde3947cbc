/*
 * Compares a text with a file of the source tree, or overwrites that file with the text when the
 * environment asks for it. MatchesGolden makes that choice anew on each call. Files are read and
 * written in binary, so line ends count in the comparison; the split into lines only serves the
 * failure message.
 */
#include "support/golden.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/text.h"

namespace {

std::string PathOf(const std::string& fixture) {
  return std::string(TAVI_SOURCE_DIR) + "/" + fixture;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

bool UpdatingGolden() {
  const char* flag = std::getenv("TAVI_UPDATE_GOLDEN");
  return flag && std::string_view(flag) == "1";
}

std::string ReadableProfileText(const std::string& cp932Bytes) {
  const std::string decoded = FromCp932(cp932Bytes);
  std::string text;
  // "a\r\nb\r\n" splits into "a", "b" and "", which gives "a\nb\n\n" here and "a\nb\n" after the
  // trim below.
  for (std::string_view line : Split(decoded, "\r\n")) {
    text += line;
    text += '\n';
  }
  // The bytes end with a line end, which Split gives as a last empty piece.
  if (text.size() >= 2 && text.ends_with("\n\n")) text.pop_back();
  return text;
}

std::string GoldenText(const std::string& fixture) {
  std::ifstream in(PathOf(fixture), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

testing::AssertionResult MatchesGolden(const std::string& fixture, const std::string& actual) {
  if (UpdatingGolden()) {
    std::ofstream out(PathOf(fixture), std::ios::binary | std::ios::trunc);
    out << actual;
    // A failed open or write leaves the stream in a failed state, so this one check after the
    // flush catches both.
    if (!out.flush()) return testing::AssertionFailure() << "cannot write " << PathOf(fixture);
    return testing::AssertionSuccess();
  }
  const std::string golden = GoldenText(fixture);
  if (golden == actual) return testing::AssertionSuccess();
  const std::vector<std::string> want = LinesOf(golden), got = LinesOf(actual);
  std::size_t line = 0;
  while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
  auto at = [line](const std::vector<std::string>& lines) {
    return line < lines.size() ? "\"" + lines[line] + "\"" : std::string("<end>");
  };
  return testing::AssertionFailure()
         << fixture << " differs at line " << line + 1 << ": golden " << at(want) << ", now "
         << at(got) << " (TAVI_UPDATE_GOLDEN=1 rewrites the golden file from the product)";
}
