// The shipped definition file: CP932 with CR LF, version 10402, every section the tool reads.
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "profile/ini.h"
#include "support/tempdir.h"

namespace {
const std::string kOpt = std::string(TAVI_BINARY_DIR) + "/TaviCust.opt";
}

TEST(DefinitionFile, IsCp932WithCrLf) {
  std::string bytes = ReadBytes(kOpt);
  ASSERT_NE(bytes, "<missing>");
  // Each LF needs a CR before it and each CR an LF after it, so the two checks together allow only
  // whole pairs: "a\r\r\n" fails at index 1. Looking at single bytes is sound because the second
  // byte of a CP932 double-byte character is never below 0x40.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
    }
    if (bytes[i] == '\r') {
      ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at " << i;
    }
  }
  ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  // Decoding and encoding again gives the same bytes: nothing is outside CP932.
  std::string text = FromCp932(bytes);
  // EF BF BD is U+FFFD in UTF-8, the usual replacement for a byte that cannot be decoded.
  EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_EQ(ToCp932(text), bytes);
  // Japanese text is stored as double-byte CP932, not UTF-8.
  EXPECT_NE(bytes.find(ToCp932("電子メール アドレス")), std::string::npos);
  EXPECT_EQ(bytes.find("電子メール"), std::string::npos);
}

TEST(DefinitionFile, HoldsWhatTheToolReads) {
  EXPECT_EQ(ReadIni(kOpt, "General", "Ver", ""), "10402");
  EXPECT_EQ(ReadIni(kOpt, "AddtoCsv", "Name", ""), "表示名");
  EXPECT_EQ(ReadIni(kOpt, "AddtoCsv", "Address", ""), "電子メール アドレス");
  EXPECT_EQ(ReadIni(kOpt, "AddtoCsv", "Subject", ""), "メモ");
  // With the C++ escapes undone, the value holds single backslashes: one before the space and <,
  // one before >.
  EXPECT_EQ(ReadIni(kOpt, "CsvtoAdd", "To", ""), "表示名,\\ <,電子メール アドレス,\\>");
  EXPECT_EQ(ReadIni(kOpt, "CsvtoAdd", "Subject", ""), "メモ");
  std::string count = ReadIni(kOpt, "Charset", "Count", "");
  // Fatal on a mismatch, because the loop below relies on exactly eight entries, numbered Charset1
  // to Charset8.
  ASSERT_EQ(count, "8");
  for (int i = 1; i <= 8; ++i)
    EXPECT_FALSE(ReadIni(kOpt, "Charset", "Charset" + std::to_string(i), "").empty()) << i;
  // These keys count from 0. Only a character other than a digit fails, since the search also
  // gives npos for an empty value.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(ReadIni(kOpt, "Restoration", "LvColSize-" + std::to_string(i), "0")
                  .find_first_not_of("0123456789"),
              std::string::npos);
  for (const char* key : {"From", "To", "Cc", "Subject", "Date", "MessageID"})
    EXPECT_FALSE(ReadIni(kOpt, "Sample", key, "").empty()) << key;
}
