/*
 * Turns a raw HTTP answer into the published version data or an error text for the user.
 * ParseVersionAnswer collects the status code and the length from the lines and cuts off the body
 * behind the first empty line. Only if its checks hold does ReadVersionFile pick the values from
 * that body. No state is kept between calls.
 */
#include "versioncheck/versionfile.h"

#include <cstdint>
#include <vector>

#include "common/helpers.h"
#include "platform/codepage.h"
#include "platform/text.h"

namespace {

// The text from its (count + 1)-th character on, counting UTF-8 characters.
std::string SkipCharacters(const std::string& text, int count) {
  // Bytes of the form 10xxxxxx continue a character and are skipped with it: "あb" with count 1
  // starts at byte 3. A text shorter than count gives an empty string.
  std::size_t i = 0;
  while (count > 0 && i < text.size()) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    --count;
  }
  return text.substr(i);
}

}  // namespace

VersionFileInfo ReadVersionFile(const std::string& body) {
  VersionFileInfo info;
  bool inSection = false;
  for (std::string_view line : SplitCrLf(body)) {
    if (!line.empty() && line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      // Keys count only between this header and the next one; a repeated key keeps its last value.
      inSection = line == "[Tavi Cust]";
      continue;
    }
    if (!inSection) continue;
    if (line.starts_with("ver="))
      info.ver = std::string(line.substr(4));
    else if (line.starts_with("date="))
      info.date = std::string(line.substr(5));
    else if (line.starts_with("comment="))
      info.comment = std::string(line.substr(8));
    else if (line.starts_with("dlpage="))
      info.dlpage = std::string(line.substr(7));
  }
  return info;
}

VersionAnswer ParseVersionAnswer(const std::string& response) {
  bool statusSeen = false;
  std::int32_t code = 0;
  std::int32_t length = 0;
  for (std::string_view line : SplitCrLf(response)) {
    if (line.starts_with("Content-Length: ")) {
      if (const auto n = ToNumber(std::string(line.substr(16)))) length = *n;
    } else if (line.starts_with("HTTP/")) {
      statusSeen = true;
      const std::size_t blank = line.find(' ');
      if (blank == std::string::npos) continue;
      // For "HTTP/1.1 200 OK" this is "200 OK" and the code becomes 200; without a second blank
      // the code stays 0.
      const std::string after(line.substr(blank + 1));
      const std::size_t second = after.find(' ');
      if (second == std::string::npos) continue;
      if (const auto n = ToNumber(after.substr(0, second))) code = *n;
    }
  }
  const std::size_t headEnd = response.find("\r\n\r\n");
  const std::string body =
      headEnd != std::string::npos ? response.substr(headEnd + 4) : SkipCharacters(response, 3);

  VersionAnswer answer;
  // The first failing test decides the message. Content-Length counts bytes as sent, hence
  // Cp932Length instead of size(): a full-width kana takes two bytes in code page 932 but three in
  // UTF-8.
  if (!statusSeen) {
    answer.error = "ProxyサーバがHTTP用ではない可能性が有ります";
  } else if (static_cast<std::int64_t>(length) != static_cast<std::int64_t>(Cp932Length(body))) {
    answer.error = "情報を全種得出来ませんでした";
  } else if (code < 200 || code > 299) {
    answer.error = "サーバからエラーが帰ってきました\r\nCode = " + std::to_string(code);
  } else {
    answer.ok = true;
    answer.info = ReadVersionFile(body);
  }
  return answer;
}
