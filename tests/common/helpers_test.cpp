// Message titles, escapes, the numeric test and paths.
#include "common/helpers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/target.h"
#include "platform/codepage.h"
#include "support/scripted_dialogs.h"
#include "support/tempdir.h"

// Runs the shared helpers over inputs and their expected results, mostly as tables. ShowError() is
// given a ScriptedDialogs, and the call recorded there is read back for its text, title, icon and
// buttons. The file test works on real files in a temporary folder.
TEST(Helpers, MakeTitleAndShowError) {
  EXPECT_EQ(MakeTitle("Error"), "Tavi カスタマイザ [Error]");
  ScriptedDialogs dialogs;
  ShowError(dialogs, "失敗");
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, "失敗");
  EXPECT_EQ(dialogs.calls[0].title, "Tavi カスタマイザ [Error]");
  EXPECT_EQ(dialogs.calls[0].icon, MsgIcon::Error);
  EXPECT_EQ(dialogs.calls[0].buttons, MsgButtons::Ok);
}

TEST(ClientKinds, ComboEntriesNameTheClientsAndAnyOtherIndexNone) {
  struct Case {
    int comboIndex;
    ClientKind kind;
    const char *exe, *title;
  };
  const Case cases[] = {
      {0, ClientKind::Tavi, "Tavi.exe", "Tavi"},
      {1, ClientKind::TaviQ, "TaviQ.exe", "TaviQ"},
      {-1, ClientKind::None, "", ""},
      {2, ClientKind::None, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comboIndex);
    EXPECT_EQ(ClientKindAt(c.comboIndex), c.kind);
    EXPECT_EQ(ClientExeName(c.kind), c.exe);
    EXPECT_EQ(ClientTitle(c.kind), c.title);
  }
  // The way back has to hold for None too, so ComboIndex(None) must lie outside 0 and 1.
  for (ClientKind kind : {ClientKind::None, ClientKind::Tavi, ClientKind::TaviQ})
    EXPECT_EQ(ClientKindAt(ComboIndex(kind)), kind);
}

TEST(Helpers, ExpandEscapes) {
  // A doubled backslash is consumed as a pair before the next letter is looked at: two backslashes
  // and an n give a backslash and an n, three give a backslash and a line break. Unknown or
  // capital letters and a lone final backslash stay as they are. A NUL byte becomes a backslash;
  // its row needs the explicit length 3, or the string would end at the NUL.
  const std::pair<std::string, std::string> cases[] = {
      {"a\\nb", "a\r\nb"},
      {"a\\\\nb", "a\\nb"},
      {"\\c", "\""},
      {"\\t", "\t"},
      {"\\x", "\\x"},
      {"end\\", "end\\"},
      {"\\N\\T\\C", "\\N\\T\\C"},
      {std::string("a\0b", 3), "a\\b"},
      {"\\\\\\n", "\\\r\n"},
      {"C:\\\\new\\\\tavi", "C:\\new\\tavi"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ExpandEscapes(in), out) << in;
}

TEST(Helpers, IsNumberAndItsValue) {
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. 2147483647.5 would round to
  // 2147483648, which no int holds, so it is refused. Blanks and tabs are allowed around the
  // number but not inside it.
  const std::pair<std::string, std::optional<int>> cases[] = {
      {"12", 12},
      {" -7 ", -7},
      {"+5", 5},
      {"\t3\t", 3},
      {"2.5", 2},
      {"3.5", 4},
      {"-2.5", -2},
      {"2.51", 3},
      {"0.4", 0},
      {".5", 0},
      {"1.", 1},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"2147483647.5", std::nullopt},
      {"12345678901", std::nullopt},
      {"99999999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"12a", std::nullopt},
      {"a12", std::nullopt},
      {"1 2", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"１２", std::nullopt},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(ToNumber(in), out) << "'" << in << "'";
    EXPECT_EQ(IsNumber(in), out.has_value()) << "'" << in << "'";
  }
}

// The separator added is a slash, and only where none ends the path; an empty path becomes the
// root folder.
TEST(Helpers, AddBackslash) {
  EXPECT_EQ(AddBackslash(""), "/");
  EXPECT_EQ(AddBackslash("/opt/tavi"), "/opt/tavi/");
  EXPECT_EQ(AddBackslash("/opt/tavi/"), "/opt/tavi/");
  EXPECT_EQ(AddBackslash("/"), "/");
}

TEST(Helpers, FileExists) {
  TempDir dir;
  WriteBytes(dir.File("Tavi.ini"), "");
  EXPECT_TRUE(FileExists(dir.File("Tavi.ini")));
  EXPECT_TRUE(FileExists(dir.path()));
  EXPECT_FALSE(FileExists(dir.File("Address.lst")));
  EXPECT_FALSE(FileExists(""));
  // A name CP932 cannot hold never matches, even when it exists.
  std::string emoji = dir.File("\xF0\x9F\x98\x80");
  WriteBytes(emoji, "");
  // Makes sure the file was really created, so that the refusal below is due to its name.
  ASSERT_TRUE(std::filesystem::exists(emoji));
  EXPECT_FALSE(FileExists(emoji));
}
