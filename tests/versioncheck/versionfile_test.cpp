// The version file and the server answer that carries it, read without the dialog.
#include "versioncheck/versionfile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "support/tempdir.h"

namespace {

// An answer whose Content-Length is the body's CP932 byte count.
std::string Answer(const std::string& status, const std::string& body) {
  // The length must count CP932 bytes, not the bytes of the UTF-8 string: "あ" takes two bytes in
  // CP932 but three in UTF-8. With the UTF-8 size a Japanese body would look incomplete.
  return status + "\r\nContent-Length: " + std::to_string(Cp932Length(body)) + "\r\n\r\n" + body;
}

TEST(VersionAnswer, OutcomeOfEachKindOfAnswer) {
  const std::string body = "[Tavi Cust]\r\nver=01.04.03\r\ndate=2002/02/01\r\n";
  // The 204 case shows that success is not limited to code 200. In the case with length 99 the
  // body has only 13 + 14 + 17 = 44 bytes, so it counts as cut short. A redirect is reported as an
  // error like a 404 and is not followed.
  const struct {
    std::string response;
    std::string error;  // "" when the answer is good
  } cases[] = {
      {Answer("HTTP/1.0 200 OK", body), ""},
      {Answer("HTTP/1.1 204 No Content", ""), ""},
      {"garbage without a status line", "ProxyサーバがHTTP用ではない可能性が有ります"},
      {"HTTP/1.0 200 OK\r\nContent-Length: 99\r\n\r\n" + body, "情報を全種得出来ませんでした"},
      {Answer("HTTP/1.0 404 Not Found", "gone"), "サーバからエラーが帰ってきました\r\nCode = 404"},
      {Answer("HTTP/1.0 302 Found", ""), "サーバからエラーが帰ってきました\r\nCode = 302"},
      // A status line without a code leaves the code at 0.
      {Answer("HTTP/1.0", ""), "サーバからエラーが帰ってきました\r\nCode = 0"},
  };
  for (const auto& c : cases) {
    const VersionAnswer answer = ParseVersionAnswer(c.response);
    EXPECT_EQ(answer.ok, c.error.empty()) << c.response;
    EXPECT_EQ(answer.error, c.error) << c.response;
  }
  const VersionAnswer good = ParseVersionAnswer(Answer("HTTP/1.0 200 OK", body));
  EXPECT_EQ(good.info.ver, "01.04.03");
  EXPECT_EQ(good.info.date, "2002/02/01");
  // A key that the file lacks leaves its field empty and does not make the answer bad.
  EXPECT_EQ(good.info.comment, "");
}

TEST(VersionFile, OnlyTheOwnSectionCounts) {
  // The keys before any section, in [Other] and in [Tail] must all be ignored. A value starts
  // after the first "=", so "comment=a=b" gives "a=b".
  const VersionFileInfo info = ReadVersionFile(
      "ver=0\r\n[Other]\r\nver=1\r\n[Tavi Cust]\r\nver=2\r\ncomment=a=b\r\n[Tail]\r\ndlpage=x");
  EXPECT_EQ(info.ver, "2");
  EXPECT_EQ(info.comment, "a=b");
  EXPECT_EQ(info.dlpage, "");
}

TEST(VersionFile, ShippedBytesAreCp932WithCrLf) {
  // The deployed file is compared byte for byte, so a change of version, text, encoding or line
  // ends there must be repeated here. The "\\n" in the comment is a backslash and an n in the
  // file, and the dialog shows it as a line break.
  const std::string shipped = ReadBytes(std::string(TAVI_SOURCE_DIR) + "/deploy/softsdata.ini");
  EXPECT_EQ(
      shipped,
      Cp932Lines(
          "; Tavi カスタマイザの公開バージョン情報（オンラインチェックが読むファイル、"
          "CP932・CR LF）\n"
          "[Tavi Cust]\n"
          "ver=01.04.02\n"
          "date=2002/01/19\n"
          "comment=Tavi カスタマイザの最新版です。\\n不具合やご要望は作者までお知らせください。\n"
          "dlpage=http://www.tavicust.example/download.html\n"));
  const VersionFileInfo info = ReadVersionFile(FromCp932(shipped));
  EXPECT_EQ(info.ver, "01.04.02");
  EXPECT_EQ(info.date, "2002/01/19");
  EXPECT_EQ(info.dlpage, "http://www.tavicust.example/download.html");
}

}  // namespace
