// The import of vCard files and other programs' CSV through the whole Click: the book written
// byte for byte, the preview shown before it, and what cancelling the preview leaves.
#include "addressbook/otherbooks.h"

#include <QProcess>

#include "abtest.h"
#include "addressbook/bookformat.h"
#include "addressbook/ldif.h"
#include "addressbook/muttalias.h"
#include "common/helpers.h"

// Runs ImportAddressBook on vCard files and CSVs of several programs and checks the written book,
// its backup, the preview and the closing message. Import queues the answers and starts the
// import; Preview then finds the logged preview, and ExpectPreviewOfBook compares it with the book
// read back through ReadBookEntries. That comparison needs the finished book, so it comes after an
// accepted import. The log in dialogs is shared by these helpers, and loops clear it before each
// import. The last test checks how BookAddressText joins a name and an address.
void PrintTo(const ImportPreviewEntry& e, std::ostream* os) {
  *os << "{" << e.addressText << " | " << e.comment << "}";
}

namespace {

// Gives the path and not the bytes, because the import has to open the file itself.
std::string ExchangeFile(const std::string& name) {
  return std::string(TAVI_FIXTURES) + "/exchange/" + name;
}

// The entries of a written book as the preview shows them.
std::vector<ImportPreviewEntry> PreviewOf(const std::string& book, bool newFormat) {
  // Reads the book with the program's own reader and converts each text to UTF-8. An old entry
  // "To: a@x" is read as " a@x", and the blank is cut off to give "a@x".
  std::vector<ImportPreviewEntry> entries;
  // The old format's reader keeps the blank the writer puts after "To:".
  for (const AddressEntry& e : ReadBookEntries(JoinReadLines(book), newFormat))
    entries.push_back({FromCp932(std::string_view(e.addressText)
                                     .substr(!newFormat && e.addressText.starts_with(' ') ? 1 : 0)),
                       FromCp932(e.comment)});
  return entries;
}

// Each import goes through the whole sequence of question, file and preview, so a wrong step shows
// in the log as well as in the book.
class OtherBookImport : public ExchangeTest {
 protected:
  // accept false cancels at the preview. The preview's answer is queued in any case, so an import
  // that should fail before it is scripted by hand instead.
  bool Import(const std::string& path, bool accept = true, bool oldChecked = false) {
    dialogs.Answer(MsgResult::Yes);
    dialogs.AnswerText(path);
    dialogs.AnswerPreview(accept);
    return ImportAddressBook(Exchange(oldChecked));
  }
  // The preview the last import showed.
  const ImportPreview* Preview() const {
    // Takes the first preview in the log, so dialogs has to be cleared between two imports of one
    // test. The pointer leads into dialogs.calls and must not be used after the next Clear(). It
    // is null when no preview was shown.
    for (const DialogCall& c : dialogs.calls)
      if (c.kind == "ImportPreview") return &c.preview;
    return nullptr;
  }
  // The preview equals what was written: every entry counted, the first five as written.
  void ExpectPreviewOfBook(const std::string& bookPath, bool newFormat, const std::string& what) {
    const ImportPreview* preview = Preview();
    // ASSERT leaves only this helper, not the test that called it, so a caller that goes on to use
    // Preview() has to check for null itself.
    ASSERT_NE(preview, nullptr) << what;
    std::vector<ImportPreviewEntry> written = PreviewOf(Slurp(bookPath), newFormat);
    EXPECT_EQ(preview->entries, written.size()) << what;
    // The full count is compared before the cut: for 7 entries the preview counts 7 and lists 5.
    // The min keeps a shorter book from being padded with empty entries.
    written.resize(std::min<std::size_t>(written.size(), 5));
    EXPECT_EQ(preview->first, written) << what;
    EXPECT_EQ(preview->bookPath, bookPath) << what;
    EXPECT_EQ(preview->title, "Tavi カスタマイザ [インポートの確認]") << what;
  }
};

// fitted is the number of texts that had to be changed to fit CP932, as the completion message
// counts them.
struct FixtureCase {
  const char* fixture;
  const char* expected;  // in exchange/expected/
  bool oldFormat;
  const char* format;
  const char* encoding;
  std::size_t fitted;
};

// The completion message: the specified text, the entries written, the previous book's copy
// and, when texts were fitted into CP932, how many.
std::string DoneText(std::size_t entries, const std::string& backup, std::size_t fitted) {
  std::string text = "インポートが完了しました\r\n\r\n" + std::to_string(entries) +
                     " 件を書き込みました。\r\n以前のアドレス帳: " + backup;
  // With nothing fitted the line is left out, instead of reporting a count of 0.
  if (fitted != 0)
    text += "\r\n" + std::to_string(fitted) + " 件の名前・コメントを近い文字に置き換えました。";
  return text;
}

TEST_F(OtherBookImport, EveryDialectAndVCardVersionByteForByte) {
  // Two of the files appear twice, once for each book format, so one source is checked against
  // both writers. The Latin-1 vCard is the row with a fitted text.
  const FixtureCase cases[] = {
      {"thunderbird.csv", "thunderbird.lst", false, "Thunderbird", "UTF-8", 0},
      {"thunderbird.csv", "thunderbird.dat", true, "Thunderbird", "UTF-8", 0},
      {"google.csv", "google.lst", false, "Google", "UTF-8 (BOM)", 0},
      {"google_legacy.csv", "google_legacy.lst", false, "Google", "UTF-8 (BOM)", 0},
      {"outlook_en.csv", "outlook_en.lst", false, "Outlook", "UTF-8", 0},
      {"outlook_ja.csv", "outlook_ja.lst", false, "Outlook", "Shift_JIS (CP932)", 0},
      {"vcard21_sjis_qp.vcf", "vcard21_sjis_qp.lst", false, "vCard", "UTF-8", 0},
      {"vcard21_latin1.vcf", "vcard21_latin1.lst", false, "vCard", "UTF-8", 1},
      {"vcard30_folded.vcf", "vcard30_folded.lst", false, "vCard", "UTF-8", 0},
      {"vcard40_emails.vcf", "vcard40_emails.lst", false, "vCard", "UTF-8", 0},
      {"vcard40_emails.vcf", "vcard40_emails.dat", true, "vCard", "UTF-8", 0},
  };
  for (const FixtureCase& c : cases) {
    const std::string what = std::string(c.fixture) + " -> " + c.expected;
    // Clears what the row before wrote, so each row starts from the books put here.
    std::remove(Lst().c_str());
    std::remove(Dat().c_str());
    const std::string book = c.oldFormat ? Dat() : Lst();
    // Address.lst is there in the old format's rows too, so it is the checked box that selects
    // Address.dat.
    Put(Lst(), "previous@example.jp\r\n");
    if (c.oldFormat) Put(Dat(), "To: previous@example.jp\r\n.\r\n");
    const std::string before = Slurp(book);
    dialogs.Clear();
    EXPECT_TRUE(Import(ExchangeFile(c.fixture), true, c.oldFormat)) << what;
    EXPECT_EQ(Slurp(book), Slurp(ExchangeFile(std::string("expected/") + c.expected))) << what;
    EXPECT_EQ(Slurp(book + ".bak"), before) << what;
    ExpectPreviewOfBook(book, !c.oldFormat, what);
    // Needed besides the check in ExpectPreviewOfBook, which cannot stop this test; the lines
    // below dereference the pointer.
    ASSERT_NE(Preview(), nullptr);
    EXPECT_EQ(Preview()->format, c.format) << what;
    EXPECT_EQ(Preview()->encoding, c.encoding) << what;
    // The specified question, then the file, then the preview, then the completion message.
    ASSERT_EQ(dialogs.calls.size(), 4u) << what;
    EXPECT_EQ(dialogs.calls[0].buttons, MsgButtons::YesNo) << what;
    EXPECT_EQ(dialogs.calls[2].kind, "ImportPreview") << what;
    // The entry count comes from the preview, which was compared with the written book just above.
    ExpectLastMessage(dialogs, DoneText(Preview()->entries, book + ".bak", c.fitted),
                      "Tavi カスタマイザ [成功]", MsgIcon::Information);
  }
}

// Quoted fields of another program's CSV, texts CP932 lacks and names that need quotes in a
// mail header.
TEST_F(OtherBookImport, QuotedFieldsFittedTextsAndQuotedNames) {
  // The first record has a comma, doubled quotes and a line break inside quoted fields. In the
  // second, カ and a combining mark are joined to ガ, U+210C becomes H and the emoji "?", which
  // makes two fitted texts, the name and the comment. The record without an address and the blank
  // line give no entry. The last has no display name, so first and last name are joined. The
  // literal is split before "ello" because the e would otherwise be read as part of the hex
  // escape.
  const std::string csv =
      "First Name,Last Name,Display Name,Primary Email,Notes\n"
      "John,Doe,\"Doe, John\",john@example.com,\"Golf, \"\"Sunday\"\"\nand tennis\"\n"
      ",,\xE3\x82\xAB\xE3\x82\x99\xE3\x82\xAF,gaku@example.jp,\xE2\x84\x8C"
      "ello \xF0\x9F\x98\x80\n"
      "Only,Name,,,no address\n"
      "\n"
      "Ichiro,Suzuki,,ichiro@example.jp,\n";
  Put(folder + "in.csv", csv);
  Put(Lst(), "previous\r\n");
  EXPECT_TRUE(Import(folder + "in.csv"));
  EXPECT_EQ(Slurp(Lst()), Sj("\"Doe, John\" <john@example.com>\tGolf, \"Sunday\"\nand tennis\r\n"
                             "ガク <gaku@example.jp>\tHello ?\r\n"
                             "Ichiro Suzuki <ichiro@example.jp>\r\n"));
  ExpectPreviewOfBook(Lst(), true, "quoted");
  ExpectLastMessage(dialogs, DoneText(3, Lst() + ".bak", 2), "Tavi カスタマイザ [成功]",
                    MsgIcon::Information);
}

// The shipped recipes' path: the preview counts every line, shows the first five, and names
// the encoding the CSV was read in.
TEST_F(OtherBookImport, RecipePreviewCountsEveryLineAndNamesTheEncoding) {
  std::string lines;
  for (int i = 1; i <= 7; ++i)
    lines += "名前" + std::to_string(i) + ",a" + std::to_string(i) + "@example.jp,メモ" +
             std::to_string(i) + "\r\n";
  const std::string heading = "表示名,電子メール アドレス,メモ\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    const char* format;
    const char* encoding;
  };
  const Case cases[] = {
      {"CP932", Sj(heading + lines), "Outlook Express", "Shift_JIS (CP932)"},
      {"UTF-8", heading + lines, "Outlook Express", "UTF-8"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + heading + lines, "Outlook Express", "UTF-8 (BOM)"},
      {"unknown heading", Sj("名前,電子メール アドレス,メモ\r\nA,b@x,c\r\n"),
       "不明な見出し（定義ファイルの列の指定で読み込み）", "Shift_JIS (CP932)"},
  };
  for (const Case& c : cases) {
    Put(Lst(), "previous\r\n");
    Put(folder + "in.csv", c.bytes);
    dialogs.Clear();
    EXPECT_TRUE(Import(folder + "in.csv")) << c.what;
    ExpectPreviewOfBook(Lst(), true, c.what);
    EXPECT_EQ(Preview()->format, c.format) << c.what;
    EXPECT_EQ(Preview()->encoding, c.encoding) << c.what;
  }
  EXPECT_EQ(Preview()->entries, 1u);
  EXPECT_EQ(Slurp(Lst()), " <b@x>\tc\r\n");  // the recipes' name column is missing there
}

TEST_F(OtherBookImport, CancelAtThePreviewLeavesBookAndBackup) {
  // One file for each way in: a vCard, another program's CSV, and a CSV read through the recipes.
  for (const std::string& path : {ExchangeFile("vcard40_emails.vcf"),
                                  ExchangeFile("thunderbird.csv"), Fixture("oe_japanese.csv")}) {
    const std::string& file = path;
    Put(Lst(), "previous\r\n");
    // The older backup must survive as well, so nothing may be copied before the preview is
    // accepted.
    Put(Lst() + ".bak", "older\r\n");
    const auto names = FolderNames();
    dialogs.Clear();
    EXPECT_FALSE(Import(path, false)) << file;
    EXPECT_EQ(Slurp(Lst()), "previous\r\n") << file;
    EXPECT_EQ(Slurp(Lst() + ".bak"), "older\r\n") << file;
    EXPECT_EQ(FolderNames(), names) << file;
    ASSERT_NE(Preview(), nullptr) << file;
    // The entries had been read by then, so it is the cancelled preview that kept them out of the
    // book.
    EXPECT_GT(Preview()->entries, 0u) << file;
    ExpectLastMessage(dialogs, "ユーザーの意志によりキャンセルされました",
                      "Tavi カスタマイザ [キャンセル]", MsgIcon::Error);
  }
}

TEST_F(OtherBookImport, UnreadableOrBrokenFilesFailWithoutAPreview) {
  Put(Lst(), "previous\r\n");
  Put(folder + "in.csv", "");
  // Queued by hand without an answer for the preview, because an empty CSV has to fail before one
  // is shown.
  dialogs.Answer(MsgResult::Yes);
  dialogs.AnswerText(folder + "in.csv");
  EXPECT_FALSE(ImportAddressBook(Exchange()));
  EXPECT_EQ(Preview(), nullptr);
  ExpectLastMessage(dialogs, "インポートに失敗しました", "Tavi カスタマイザ [失敗]",
                    MsgIcon::Error);
  EXPECT_EQ(Slurp(Lst()), "previous\r\n");
  EXPECT_FALSE(FileExists(Lst() + ".bak"));
}

// A field of 32 MB, a vCard's note or its address: the book gets all of it, built and written
// off the window's thread behind the progress dialog, and the preview at most 512 characters
// of every field, marked as cut.
TEST_F(OtherBookImport, AHugeFieldReachesTheBookWholeAndThePreviewCut) {
  std::string huge;
  while (huge.size() < (32u << 20)) huge += "日本語のメモ";
  const std::string cut = huge.substr(0, 512 * 3) + kPreviewCut;
  struct Case {
    const char* what;
    std::string card;
    std::string address, comment;  // the preview's
  } cases[] = {
      {"note",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:山田\r\nEMAIL:taro@example.jp\r\nNOTE:" + huge +
           "\r\nEND:VCARD\r\n",
       "山田 <taro@example.jp>", cut},
      {"address", "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:" + huge + "\r\nEND:VCARD\r\n", cut, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(Lst(), "previous\r\n");
    Put(folder + "big.vcf", c.card);
    dialogs.Clear();
    ASSERT_TRUE(Import(folder + "big.vcf"));
    ASSERT_NE(Preview(), nullptr);
    ASSERT_EQ(Preview()->first.size(), 1u);
    EXPECT_EQ(Preview()->first[0].addressText, c.address);
    EXPECT_EQ(Preview()->first[0].comment, c.comment);
    const std::string book = Slurp(Lst());
    EXPECT_NE(book.find(Sj(huge)), std::string::npos);
    ASSERT_EQ(dialogs.progress.size(), 2u);
    EXPECT_EQ(dialogs.progress[0].text, "ファイルを読み込んでいます…");
    EXPECT_EQ(dialogs.progress[1].text, "アドレス帳を書き込んでいます…");
    EXPECT_EQ(dialogs.progress[1].title, "Tavi カスタマイザ [CSVインポート]");
  }
}

TEST(ImportPreviewField, AtMost512CharactersThenTheMark) {
  struct Case {
    std::size_t characters;
    bool cut;
  } cases[] = {{0, false}, {511, false}, {512, false}, {513, true}, {4000, true}};
  for (const Case& c : cases) {
    std::string text;
    for (std::size_t i = 0; i < c.characters; ++i) text += i % 2 ? "漢" : "a";
    const std::string part = PreviewPart(Sj(text));
    std::string shown = PreviewField(part);
    EXPECT_EQ(shown, c.cut ? FromCp932(Sj(text).substr(0, 768)) + kPreviewCut : text)
        << c.characters;
  }
}

// The first 64 KiB of a file may end inside a character: the layout and the encoding are
// still those of the whole file, also when the heading line is not ASCII.
TEST_F(OtherBookImport, TheEncodingIsThatOfTheWholeFile) {
  auto row = [](int i, const std::string& name) {
    return "," + name + std::to_string(i) + ",a" + std::to_string(i) + "@example.jp\r\n";
  };
  auto entry = [](int i, const std::string& name) {
    return name + std::to_string(i) + " <a" + std::to_string(i) + "@example.jp>";
  };
  // UTF-8 whose byte 65535, the last of the first 64 KiB, starts 名 (E5 90 8D) after the
  // row's comma.
  std::string utf8 = "姓,名,電子メール アドレス\r\n";
  int rows = 0;
  while (utf8.size() < 65536 - 200) utf8 += row(++rows, "名前");
  std::string filler;
  while (utf8.size() + row(rows + 1, filler).size() < 65535 - 1) filler += 'x';
  utf8 += row(++rows, filler);
  utf8 += row(++rows, "名前");
  ASSERT_EQ(static_cast<unsigned char>(utf8[65535]), 0xE5);
  // ASCII for the first 64 KiB, CP932 after them.
  std::string mixed = "Last Name,First Name,Display Name,Primary Email\r\n";
  int mixedRows = 0;
  while (mixed.size() < 70000) mixed += "," + row(++mixedRows, "name");
  mixed += Sj("," + row(++mixedRows, "名前"));

  struct Case {
    const char* what;
    std::string bytes;
    const char* format;
    const char* encoding;
    int entries;
    std::string first, last;
  } cases[] = {
      {"UTF-8, the mark inside a character", utf8, "Outlook", "UTF-8", rows, entry(1, "名前"),
       entry(rows, "名前")},
      {"ASCII first, CP932 after the mark", mixed, "Thunderbird", "Shift_JIS (CP932)", mixedRows,
       entry(1, "name"), entry(mixedRows, "名前")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(Lst(), "previous\r\n");
    Put(folder + "big.csv", c.bytes);
    dialogs.Clear();
    ASSERT_TRUE(Import(folder + "big.csv"));
    ASSERT_NE(Preview(), nullptr);
    EXPECT_EQ(Preview()->format, c.format);
    EXPECT_EQ(Preview()->encoding, c.encoding);
    const std::vector<ImportPreviewEntry> book = PreviewOf(Slurp(Lst()), true);
    ASSERT_EQ(book.size(), static_cast<std::size_t>(c.entries));
    EXPECT_EQ(book.front().addressText, c.first);
    EXPECT_EQ(book.back().addressText, c.last);
  }
}

// キャンセル in the progress dialog, while the file is read or before the book is written: the
// book and its backup stay, and the Click ends as a cancel does, for every kind of file.
TEST_F(OtherBookImport, CancelWhileReadingOrWritingLeavesTheBook) {
  for (const std::string& path : {ExchangeFile("vcard40_emails.vcf"),
                                  ExchangeFile("thunderbird.csv"), Fixture("oe_japanese.csv")}) {
    for (int run : {0, 1}) {
      SCOPED_TRACE(path + (run ? " writing" : " reading"));
      Put(Lst(), "previous\r\n");
      Put(Lst() + ".bak", "older\r\n");
      dialogs.Clear();
      dialogs.cancelRun = run;
      dialogs.Answer(MsgResult::Yes);
      dialogs.AnswerText(path);
      if (run == 1) dialogs.AnswerPreview(true);
      EXPECT_FALSE(ImportAddressBook(Exchange()));
      EXPECT_EQ(dialogs.Pending(), 0u);
      EXPECT_EQ(Slurp(Lst()), "previous\r\n");
      EXPECT_EQ(Preview() != nullptr, run == 1);
      ExpectLastMessage(dialogs, "ユーザーの意志によりキャンセルされました",
                        "Tavi カスタマイザ [キャンセル]", MsgIcon::Error);
      EXPECT_EQ(Slurp(Lst() + ".bak"), "older\r\n");
    }
  }
}

// CSVs as the programs write them, their heading lines as the programs document them: every
// address column and every part of a Google " ::: " cell becomes an entry, the preferred one
// first, and contacts without an address are counted and named.
TEST_F(OtherBookImport, EveryAddressOfAContact) {
  const std::string googleHeading =
      "First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,Phonetic Last "
      "Name,Name Prefix,Name Suffix,Nickname,File As,Organization Name,Organization Title,"
      "Organization Department,Birthday,Notes,Photo,Labels,E-mail 1 - Label,E-mail 1 - Value,"
      "E-mail 2 - Label,E-mail 2 - Value,Phone 1 - Label,Phone 1 - Value\r\n";
  const std::string legacyHeading =
      "Name,Given Name,Additional Name,Family Name,Yomi Name,Given Name Yomi,Additional Name "
      "Yomi,Family Name Yomi,Name Prefix,Name Suffix,Initials,Nickname,Short Name,Maiden Name,"
      "Birthday,Gender,Location,Billing Information,Directory Server,Mileage,Occupation,Hobby,"
      "Sensitivity,Priority,Subject,Notes,Language,Photo,Group Membership,E-mail 1 - Type,"
      "E-mail 1 - Value,E-mail 2 - Type,E-mail 2 - Value\r\n";
  const std::string thunderbirdHeading =
      "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Screen Name,"
      "Work Phone,Home Phone,Fax Number,Pager Number,Mobile Number,Home Address,Home Address "
      "2,Home City,Home State,Home ZipCode,Home Country,Work Address,Work Address 2,Work City,"
      "Work State,Work ZipCode,Work Country,Job Title,Department,Organization,Web Page 1,Web "
      "Page 2,Birth Year,Birth Month,Birth Day,Custom 1,Custom 2,Custom 3,Custom 4,Notes\r\n";
  const std::string tbTail = std::string(31, ',');
  struct Case {
    const char* what;
    std::string bytes;
    const char* format;
    std::string book;  // UTF-8
    std::size_t withoutAddress;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"Google, several addresses in one cell and a second column",
       googleHeading + "太郎,,山田,,,,,,,,,,,,,,* myContacts,Home,taro@example.jp ::: "
                       "taro.alt@example.jp,* Work,taro@work.example.jp,,\r\n"
                       "花子,,鈴木,,,,,,,,,,,,,,* myContacts,,,,,Mobile,090\r\n",
       "Google",
       "山田太郎 <taro@work.example.jp>\r\n山田太郎 <taro@example.jp>\r\n"
       "山田太郎 <taro.alt@example.jp>\r\n",
       1,
       {"鈴木花子"}},
      {"Google's older layout, the preferred address first",
       legacyHeading + "John Smith,John,,Smith" + std::string(25, ',') +
           "* My Contacts,Home,john@home.example.com,* Work,john@example.com ::: "
           "js@example.com\r\n" +
           "Only Second,Only,,Second" + std::string(25, ',') + "* My Contacts,,,Other,second@x\r\n",
       "Google",
       "John Smith <john@example.com>\r\nJohn Smith <js@example.com>\r\n"
       "John Smith <john@home.example.com>\r\nOnly Second <second@x>\r\n",
       0,
       {}},
      {"Thunderbird, the secondary address alone",
       thunderbirdHeading + "Taro,Yamada,Yamada Taro,,,second@example.jp" + tbTail + "\r\n" +
           "Jiro,Sato,,,jiro@example.jp,jiro2@example.jp" + tbTail + "friend\r\n" +
           "No,Mail,No Mail,,," + tbTail + "\r\n",
       "Thunderbird",
       "Yamada Taro <second@example.jp>\r\nJiro Sato <jiro@example.jp>\tfriend\r\n"
       "Jiro Sato <jiro2@example.jp>\tfriend\r\n",
       1,
       {"No Mail"}},
      {"Outlook, English",
       "\"First Name\",\"Last Name\",\"E-mail Address\",\"E-mail 2 Address\",\"E-mail 3 "
       "Address\",\"Notes\"\r\n\"Ann\",\"Lee\",\"\",\"ann@example.com\",\"ann3@example.com\","
       "\"\"\r\n",
       "Outlook",
       "Ann Lee <ann@example.com>\r\nAnn Lee <ann3@example.com>\r\n",
       0,
       {}},
      {"Outlook, Japanese",
       Sj("姓,名,電子メール アドレス,電子メール 2 アドレス,メモ\r\n山田,一郎,,ichiro@example.jp,"
          "\r\n"),
       "Outlook",
       "山田一郎 <ichiro@example.jp>\r\n",
       0,
       {}},
      {"Outlook Express, English: its own columns, since the recipes' are Japanese",
       "Name,E-mail Address,Notes\r\nJohn Doe,john@example.com,golf\r\nJane,jane@example.com,\r\n",
       "Outlook Express",
       "John Doe <john@example.com>\tgolf\r\nJane <jane@example.com>\r\n",
       0,
       {}},
      {"separated by semicolons",
       "First Name;Last Name;Display Name;Primary Email;Notes\r\nA;B;\"B; A\";ab@example.com;x\r\n",
       "Thunderbird",
       "\"B; A\" <ab@example.com>\tx\r\n",
       0,
       {}},
      {"separated by TABs",
       "Name\tE-mail Address\tNotes\r\nTab Person\ttab@example.com\t\r\n",
       "Outlook Express",
       "Tab Person <tab@example.com>\r\n",
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(Lst(), "previous\r\n");
    Put(folder + "in.csv", c.bytes);
    dialogs.Clear();
    ASSERT_TRUE(Import(folder + "in.csv"));
    EXPECT_EQ(Slurp(Lst()), Sj(c.book));
    ExpectPreviewOfBook(Lst(), true, c.what);
    EXPECT_EQ(Preview()->format, c.format);
    EXPECT_EQ(Preview()->withoutAddress, c.withoutAddress);
    EXPECT_EQ(Preview()->withoutAddressNames, c.names);
  }
}

// A file that would give no entry with an address is refused before anything is touched: the
// book, its backup and the folder stay as they were, and the message says why and what the
// heading line held.
TEST_F(OtherBookImport, NothingBlanked) {
  const std::string noColumn =
      "アドレスの列が見つからないため、インポートを中止しました。アドレス帳は変更していません。";
  const std::string noEntry =
      "アドレスのある連絡先がひとつもないため、インポートを中止しました。アドレス帳は変更していま"
      "せん。";
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      // abook's CSV export (abook --convert --outformat csv of abook.addressbook): no
      // heading line, the first contact in its place.
      {"no heading line", Slurp(ExchangeFile("abook.csv")),
       noColumn + "\r\n見出し: Taro Yamada, taro@example.jp,taro.alt@example.jp, , , taro"},
      {"semicolons, no known heading", "Nom;Courriel\r\nA;a@x\r\n",
       noColumn + "\r\n区切り文字: セミコロン\r\n見出し: Nom, Courriel"},
      {"a known layout without one address", "Name,E-mail Address,Notes\r\nA,,x\r\nB,,\r\n",
       noEntry + "\r\n見出し: Name, E-mail Address, Notes"},
      {"recipes that find only the name", Sj("表示名,Mail,メモ\r\nA,b@x,c\r\n"),
       noEntry + "\r\n見出し: 表示名, Mail, メモ"},
      {"vCards without an address", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEND:VCARD\r\n", noEntry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(Lst(), "previous\r\n");
    Put(Lst() + ".bak", "older\r\n");
    Put(folder + "in.csv", c.bytes);
    const auto names = FolderNames();
    dialogs.Clear();
    dialogs.Answer(MsgResult::Yes);
    dialogs.AnswerText(folder + "in.csv");
    EXPECT_FALSE(ImportAddressBook(Exchange()));
    EXPECT_EQ(Preview(), nullptr);
    EXPECT_EQ(dialogs.Pending(), 0u);
    ExpectLastMessage(dialogs, c.message, "Tavi カスタマイザ [失敗]", MsgIcon::Error);
    EXPECT_EQ(Slurp(Lst()), "previous\r\n");
    EXPECT_EQ(Slurp(Lst() + ".bak"), "older\r\n");
    EXPECT_EQ(FolderNames(), names);
  }
}

// Entries whose address is already in the book or came earlier in the file (the domain
// compared without case) are counted in the preview.
TEST_F(OtherBookImport, ThePreviewCountsDuplicates) {
  Put(Lst(), Sj("Old <taro@Example.JP>\tmemo\r\nbare@example.com\r\n"));
  Put(folder + "in.csv",
      "Name,E-mail Address,Notes\r\nTaro,taro@example.jp,\r\nBare,bare@EXAMPLE.com,\r\n"
      "Case,Bare@example.com,\r\nNew,new@x,\r\nAgain,new@X,\r\n");
  ASSERT_TRUE(Import(folder + "in.csv"));
  ASSERT_NE(Preview(), nullptr);
  EXPECT_EQ(Preview()->entries, 5u);
  EXPECT_EQ(Preview()->duplicates, 3u);  // taro, bare, the second new; not Bare@ (local part)
}

// UTF-16 without a mark and Western Windows text are read in their encoding, the preview
// naming it; CP932 text stays CP932.
TEST_F(OtherBookImport, UnmarkedUtf16AndWesternWindowsText) {
  const std::string csv = "Name,E-mail Address,Notes\r\nJürgen Müller,jm@example.de,Grüße\r\n";
  auto utf16 = [&](bool bigEndian) {
    std::u16string units;
    const std::u16string text =
        u"Name,E-mail Address,Notes\r\nJürgen Müller,jm@example.de,Grüße\r\n";
    std::string bytes;
    for (char16_t u : text) {
      const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return bytes;
  };
  // "ü" is 0xFC in code page 1252, a CP932 lead byte whose pair here ("l", "r", "ß") CP932
  // does not define.
  std::string cp1252 = csv;
  for (auto [from, to] : {std::pair<std::string, std::string>{"ü", "\xFC"}, {"ß", "\xDF"}})
    for (std::size_t at; (at = cp1252.find(from)) != std::string::npos;)
      cp1252.replace(at, from.size(), to);
  struct Case {
    const char* what;
    std::string bytes;
    const char* encoding;
  } cases[] = {
      {"UTF-16 LE without a mark", utf16(false), "UTF-16 LE"},
      {"UTF-16 BE without a mark", utf16(true), "UTF-16 BE"},
      {"code page 1252", cp1252, "Windows-1252 (CP1252)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(Lst(), "previous\r\n");
    Put(folder + "in.csv", c.bytes);
    dialogs.Clear();
    ASSERT_TRUE(Import(folder + "in.csv"));
    EXPECT_EQ(Slurp(Lst()), "Jurgen Muller <jm@example.de>\tGrusse\r\n");
    ASSERT_NE(Preview(), nullptr);
    EXPECT_EQ(Preview()->encoding, c.encoding);
    EXPECT_EQ(Preview()->format, "Outlook Express");
  }
}

// 追加: the file's entries after the book's own, each whose address is in the book (the domain
// without case) or came earlier left out; the question, the backup and the completion message
// as for a replacement, with the counts.
TEST_F(OtherBookImport, AddToTheBookSkippingDuplicates) {
  for (bool oldFormat : {false, true}) {
    SCOPED_TRACE(oldFormat ? "old format" : "new format");
    std::remove(Lst().c_str());
    std::remove(Dat().c_str());
    const std::string book = oldFormat ? Dat() : Lst();
    const std::string before =
        oldFormat ? Sj("To: 山田 <taro@Example.JP>\r\nSubject: \r\nX-MailNo: 0\r\nX-MailStatus: "
                       "0\r\nX-MailDownload: 0\r\n\r\n\r\n.\r\n"
                       "To: last-without-line-end@x\r\n.\r\n")
                  : Sj("山田 <taro@Example.JP>\tmemo\r\nlast-without-line-end@x");
    if (oldFormat) Put(Lst(), "");
    Put(book, before);
    Put(folder + "in.csv",
        "Name,E-mail Address,Notes\r\nTaro,taro@example.jp,\r\nNew,new@example.com,hi\r\n"
        "Again,new@EXAMPLE.com,\r\nLast,last-without-line-end@x,\r\n");
    dialogs.Clear();
    dialogs.Answer(MsgResult::Yes);
    dialogs.AnswerText(folder + "in.csv");
    dialogs.AnswerPreviewChoice(kImportAdd);
    ASSERT_TRUE(ImportAddressBook(Exchange(oldFormat)));
    ASSERT_NE(Preview(), nullptr);
    EXPECT_TRUE(Preview()->offerAdd);
    EXPECT_EQ(Preview()->added, 1u);
    EXPECT_EQ(Preview()->skipped, 3u);
    EXPECT_EQ(Preview()->duplicates, 3u);
    std::string added;
    if (oldFormat)
      AppendOldFormatRecord(added, "New <new@example.com>", "hi");
    else
      AppendNewFormatRecord(added, "New <new@example.com>", "hi");
    EXPECT_EQ(Slurp(book), before + (oldFormat ? "" : "\r\n") + added);
    EXPECT_EQ(Slurp(book + ".bak"), before);
    EXPECT_EQ(dialogs.calls[0].buttons, MsgButtons::YesNo);
    ExpectLastMessage(dialogs,
                      "インポートが完了しました\r\n\r\n1 件を追加しました。3 "
                      "件は既にあるアドレスのため追加しませんでした。\r\n以前のアドレス帳: " +
                          book + ".bak",
                      "Tavi カスタマイザ [成功]", MsgIcon::Information);
  }
}

// The recipes' CSV offers no 追加 and no other encoding: its bytes are taken as they are.
TEST_F(OtherBookImport, TheRecipesOfferNeitherAddNorEncodings) {
  Put(Lst(), "previous\r\n");
  EXPECT_TRUE(Import(Fixture("oe_japanese.csv")));
  ASSERT_NE(Preview(), nullptr);
  EXPECT_FALSE(Preview()->offerAdd);
  EXPECT_TRUE(Preview()->encodings.empty());
  EXPECT_FALSE(Preview()->reread);
}

// Another encoding picked in the preview reads the file again, and the book gets what the
// last reading showed.
TEST_F(OtherBookImport, AnEncodingPickedInThePreviewIsTheOneWritten) {
  // Valid CP932 ("ﾃ" and "{"), though the program wrote code page 1252 ("Ã¼" is "ü" read so).
  const std::string bytes = "Name,E-mail Address,Notes\r\nM\xC3\xBCller,m@example.de,\r\n";
  Put(Lst(), "previous\r\n");
  Put(folder + "in.csv", std::string(bytes).replace(28, 2, "\xDC"));  // "MÜller"
  dialogs.Answer(MsgResult::Yes);
  dialogs.AnswerText(folder + "in.csv");
  dialogs.AnswerPreviewChoice(kImportReplace, 2);  // Windows-1252
  ASSERT_TRUE(ImportAddressBook(Exchange()));
  std::vector<const ImportPreview*> previews;
  for (const DialogCall& c : dialogs.calls)
    if (c.kind == "ImportPreview") previews.push_back(&c.preview);
  ASSERT_EQ(previews.size(), 2u);
  EXPECT_EQ(previews[0]->encoding, "Shift_JIS (CP932)");
  EXPECT_EQ(previews[0]->encodings,
            (std::vector<std::string>{"UTF-8", "Shift_JIS (CP932)", "Windows-1252 (CP1252)",
                                      "UTF-16 LE", "UTF-16 BE", "EUC-JP"}));
  EXPECT_EQ(previews[0]->encodingIndex, 1u);
  EXPECT_EQ(previews[0]->first.at(0).addressText, "Mﾜller <m@example.de>");
  EXPECT_EQ(previews[1]->encoding, "Windows-1252 (CP1252)");
  EXPECT_EQ(previews[1]->encodingIndex, 2u);
  EXPECT_EQ(previews[1]->first.at(0).addressText, "MUller <m@example.de>");
  EXPECT_EQ(Slurp(Lst()), "MUller <m@example.de>\r\n");
}

// The abook fixture is what abook itself writes for its own book.
TEST_F(OtherBookImport, TheAbookFixtureIsAbooksOwnExport) {
  QProcess abook;
  abook.start("abook", {"--convert", "--informat", "abook", "--infile",
                        QString::fromStdString(ExchangeFile("abook.addressbook")), "--outformat",
                        "csv", "--outfile", QString::fromStdString(folder + "abook.csv")});
  ASSERT_TRUE(abook.waitForFinished(30000)) << "abook is a test dependency";
  ASSERT_EQ(abook.exitCode(), 0);
  EXPECT_EQ(Slurp(folder + "abook.csv"), Slurp(ExchangeFile("abook.csv")));
}

TEST(BookAddressText, NameAndAddressAsTheBookKeepsThem) {
  struct Case {
    const char* name;
    const char* address;
    const char* text;
  };
  // A blank name counts as none, so the address stands alone without brackets. A comma, an @ or a
  // colon puts the name in quotes, while parentheses do not. A name that already contains quotes
  // is left as it is, even with a comma in it.
  const Case cases[] = {
      {"", "a@x", "a@x"},
      {"  ", "a@x", "a@x"},
      {"Taro", "a@x", "Taro <a@x>"},
      {"Doe, John", "a@x", "\"Doe, John\" <a@x>"},
      {"a@b", "a@x", "\"a@b\" <a@x>"},
      {"Team: Sales", "a@x", "\"Team: Sales\" <a@x>"},
      {"Taro (Sales)", "a@x", "Taro (Sales) <a@x>"},
      {"say \"hi\", all", "a@x", "say \"hi\", all <a@x>"},  // cannot be quoted simply
  };
  for (const Case& c : cases)
    EXPECT_EQ(BookAddressText(c.name, c.name, c.address), c.text) << c.name;
}

}  // namespace

// Thunderbird's LDIF export and a mutt alias file are read by their own readers: every address
// becomes an entry, as the readers give them, and the preview names the format.
TEST_F(OtherBookImport, LdifAndMuttAliasFilesAreRead) {
  const struct {
    const char* file;
    const char* format;
  } cases[] = {{"thunderbird.ldif", "LDIF"}, {"abook.ldif", "LDIF"}, {"mutt_aliases", "mutt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = Slurp(ExchangeFile(c.file));
    const ContactRecords read =
        std::string(c.format) == "LDIF" ? ReadLdif(bytes) : ReadMuttAliases(bytes);
    ASSERT_FALSE(read.entries.empty());
    Put(Lst(), "previous\r\n");
    dialogs.Clear();
    ASSERT_TRUE(Import(ExchangeFile(c.file)));
    ASSERT_NE(Preview(), nullptr);
    EXPECT_EQ(Preview()->format, c.format);
    const std::vector<ImportPreviewEntry> book = PreviewOf(Slurp(Lst()), true);
    ASSERT_EQ(book.size(), read.entries.size());
    for (std::size_t i = 0; i < book.size(); ++i)
      EXPECT_NE(FromCp932(book[i].addressText).find(read.entries[i].address), std::string::npos)
          << book[i].addressText;
  }
}
