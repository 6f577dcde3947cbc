// Values of Tavi.ini in the window's words, from the catalogue alone, and the mask of secrets.
#include "settings/shownvalue.h"

#include <gtest/gtest.h>

#include "common/secretvalue.h"

namespace {

TEST(ShownValue, EachFormReadsAsItsControlShowsIt) {
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> value;
    const char* shown;
  } cases[] = {
      {"GENERAL", "LvDefSelectPos", "1", "一番下のアイテム"},  // a drop-down list's position
      {"GENERAL", "LvDefSelectPos", "0", "一番上のアイテム"},
      {"GENERAL", "LvDefSelectPos", "7", "（選択なし）"},        // a position the list has not
      {"General", "lvautosort", "2", "全てのアカウントで行う"},  // names in any case
      {"GENERAL", "ESMTP", "1", "有効"},                         // a check list entry
      {"GENERAL", "ESMTP", "0", "無効"},
      {"GENERAL", "StartHide", "2", "無効"},  // a check box: only "1" is on
      {"GENERAL", "SendHelo", "", "無効"},    // a check box with its text
      {"GENERAL", "SendHelo", "mail.example.jp", "mail.example.jp"},
      {"GENERAL", "Bura", "", "（空）"},              // a text box
      {"GENERAL", "FontSize", "x9", "（空）"},        // a number box shows no non-number
      {"GENERAL", "FontCharset", "128", "SHIFTJIS"},  // an entry that carries a code
      {"GENERAL", "HeadEncoding", "2", "BASE64"},
      {"GENERAL", "BodyEncoding", "", "7bit"},  // read as 0
      {"GENERAL", "HeadEncoding", "", "（選択なし）"},
      {"GENERAL", "HeadCharset", "ISO-2022-JP", "ISO-2022-JP"},  // an editable list's text
      {"GENERAL", "LvStyle", "1", "詳細表示(標準)"},             // the view
      {"GENERAL", "LvStyle", "8193", "詳細表示(標準)、スクロール出来ないようにする"},
      {"GENERAL", "LvStyleEx", "33", "グリッドラインを表示する、一行全て選択する"},
      {"GENERAL", "LvStyleEx", "0", "（選択なし）"},
      {"GENERAL", "EVH_Cc", std::nullopt, "（なし）"},  // a key the file lacks
      {"MAILBOX-1", "ReplyTo", "", "無効"},             // an account's Reply-To
      {"MAILBOX-1", "ReplyTo", "work@example.jp", "work@example.jp"},
      {"GENERAL", "LvColSize-0", "150", "150"},  // no control: the text
      {"MAILBOX-0", "Pass", "hunter2", "●●●●"},  // secrets in any case
      {"MAILBOX-0", "SmtpPassword", "", "●●●●"},
      {"GENERAL", "PASSWORD", "x", "●●●●"},
      {"GENERAL", "ByPass", "1", "●●●●"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " " + c.key + "=" + c.value.value_or("(none)"));
    EXPECT_EQ(ShownValue(c.section, c.key, c.value), c.shown);
  }
}

TEST(ShownValue, TheFilesTextGoesBesideWhereTheControlShowsAnother) {
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> before, after;
    const char* rowKey;
    const char* raw;
  } cases[] = {
      {"GENERAL", "LvDefSelectPos", "1", "0", "LvDefSelectPos", "1 → 0"},
      {"GENERAL", "ESMTP", std::nullopt, "1", "ESMTP", "（なし） → 1"},
      {"GENERAL", "SendHelo", "", "mail.example.jp", "SendHelo", ""},  // the text is the file's
      {"GENERAL", "Bura", "a", "b", "Bura", ""},
      {"MAILBOX-0", "ReplyTo", "me@example.jp", "", "[MAILBOX-0] ReplyTo", ""},
      {"MAILBOX-0", "Pass", "hunter2", "other", "[MAILBOX-0] Pass", ""},  // never beside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const ChangeRow row = DescribeChange(c.section, c.key, "caption", c.before, c.after);
    EXPECT_EQ(row.item, "caption");
    EXPECT_EQ(row.key, c.rowKey);
    EXPECT_EQ(row.before, ShownValue(c.section, c.key, c.before));
    EXPECT_EQ(row.after, ShownValue(c.section, c.key, c.after));
    EXPECT_EQ(row.raw, c.raw);
    EXPECT_EQ(row.note, "");
  }
}

TEST(SecretValue, KeysHoldingPassInAnyCaseAreMasked) {
  for (const char* key : {"Pass", "pass", "POP3PASS", "SmtpPassWord", "xpassx"}) {
    EXPECT_TRUE(IsSecretKey(key)) << key;
    EXPECT_EQ(MaskedFor(key, "hunter2"), "●●●●") << key;
  }
  for (const char* key : {"", "Name", "ReplyTo", "pas", "PaSt", "p-a-s-s"}) {
    EXPECT_FALSE(IsSecretKey(key)) << key;
    EXPECT_EQ(MaskedFor(key, "hunter2"), "hunter2") << key;
  }
}

}  // namespace
