// comCsvtoAdd: book bytes of both formats, the recipes, the backup and every failure path.
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <csignal>
#include <filesystem>
#include <functional>

#include "abtest.h"
#include "addressbook/bookformat.h"
#include "addressbook/csvlines.h"
#include "common/helpers.h"
#include "support/child.h"

namespace {

// Runs ImportAddressBook from its first question to its completion message and compares the
// resulting books and backups with expected bytes. The fixture queues the user's answers before
// the call, in the order the dialogs appear, and the helpers then check the last message shown.
// Tables of cases vary the recipes, the CSV text and the obstacles; each case resets the recorded
// dialogs, since calls and messages would otherwise pile up. Two tests stand outside the fixture:
// one feeds CsvLines directly in pieces of several sizes, the other reads the headings and recipes
// of the definition file in the build folder.
class ImportTest : public ExchangeTest {
 protected:
  std::string CsvPath() const { return folder + "in.csv"; }
  // Yes to the question, then the CSV file, then replacing the book after its preview (an
  // import that fails shows none).
  void ScriptImport(const std::string& csvPath, bool preview = true) {
    // The queue must follow the order in which the import asks: question, file, preview.
    dialogs.Answer(MsgResult::Yes);
    dialogs.AnswerText(csvPath);
    if (preview) dialogs.AnswerPreview(true);
  }
  // Leaves in.csv in the test's folder, so a test that compares folder listings has to count it.
  // Pass preview as false when the import should fail before it has anything to preview.
  bool ImportCsv(const std::string& csvBytes, bool oldChecked = false, bool preview = true) {
    Put(CsvPath(), csvBytes);
    ScriptImport(CsvPath(), preview);
    return ImportAddressBook(Exchange(oldChecked));
  }
  // The completion message for a book of that many entries, naming the backup when one was
  // made.
  void ExpectDone(int entries, const std::string& backup) {
    std::string text =
        "インポートが完了しました\r\n\r\n" + std::to_string(entries) + " 件を書き込みました。";
    // An empty backup name means that the message must end after the count, with no backup line at
    // all.
    if (!backup.empty()) text += "\r\n以前のアドレス帳: " + backup;
    ExpectLastMessage(dialogs, text, "Tavi カスタマイザ [成功]", MsgIcon::Information);
  }
  void ExpectFailed() {
    ExpectLastMessage(dialogs, "インポートに失敗しました", "Tavi カスタマイザ [失敗]",
                      MsgIcon::Error);
  }
};

TEST_F(ImportTest, NewFormatByteForByteWithQuestionAndDialog) {
  // With only Address.lst present the import writes the new format; the old bytes are there to be
  // found again in the backup.
  Put(Lst(), Sj("old@example.jp\r\n"));
  ScriptImport(Fixture("import.csv"));
  EXPECT_TRUE(ImportAddressBook(Exchange()));
  EXPECT_EQ(Slurp(Lst()), Slurp(Fixture("import_expected.lst")));
  EXPECT_EQ(Slurp(Lst() + ".bak"), Sj("old@example.jp\r\n"));

  // Question, file dialog, preview and completion message. This has to be an ASSERT because the
  // lines below index into the vector.
  ASSERT_EQ(dialogs.calls.size(), 4u);
  const DialogCall& question = dialogs.calls[0];
  EXPECT_EQ(question.kind, "Message");
  EXPECT_EQ(question.text,
            "インポートを行うと、今までのTavi(Q)のアドレス帳の内容が失われます\r\n"
            "それでもよろしいですか？");
  EXPECT_EQ(question.title, "Tavi カスタマイザ [CSVインポート]");
  EXPECT_EQ(question.icon, MsgIcon::Question);
  EXPECT_EQ(question.buttons, MsgButtons::YesNo);
  EXPECT_EQ(question.defaultButton, MsgDefault::Button2);  // Enter answers No
  const DialogCall& ask = dialogs.calls[1];
  EXPECT_EQ(ask.kind, "OpenFile");
  EXPECT_EQ(ask.title, "Tavi カスタマイザ [CSVインポート]");
  // The client's CSV stays the first entry, selected when the dialog opens.
  EXPECT_EQ(ask.file.filter, "CSVファイル|*.csv|vCard|*.vcf|All|*.*|LDIF|*.ldif");
  EXPECT_EQ(ask.file.filterIndex, 1);
  EXPECT_EQ(ask.file.initialName, "");
  EXPECT_FALSE(ask.file.save);
  EXPECT_EQ(dialogs.calls[2].kind, "ImportPreview");
  ExpectDone(4, folder + "Address.lst.bak");
}

TEST_F(ImportTest, OldFormatByteForByte) {
  // Both books exist here, so the argument to Exchange decides: true picks Address.dat, and
  // Address.lst has to come through untouched.
  Put(Lst(), "keep\r\n");
  Put(Dat(), "To: old\r\n.\r\n");
  ScriptImport(Fixture("import.csv"));
  EXPECT_TRUE(ImportAddressBook(Exchange(true)));
  EXPECT_EQ(Slurp(Dat()), Slurp(Fixture("import_expected.dat")));
  EXPECT_EQ(Slurp(Dat() + ".bak"), "To: old\r\n.\r\n");
  EXPECT_EQ(Slurp(Lst()), "keep\r\n");
  ExpectDone(4, folder + "Address.dat.bak");
}

TEST_F(ImportTest, NeitherBookWritesAddressDatWithoutBackup) {
  // Without either book the old format is the one written, although the old format is not asked
  // for.
  ScriptImport(Fixture("import.csv"));
  EXPECT_TRUE(ImportAddressBook(Exchange()));
  EXPECT_EQ(Slurp(Dat()), Slurp(Fixture("import_expected.dat")));
  EXPECT_FALSE(FileExists(Dat() + ".bak"));
  EXPECT_FALSE(FileExists(Lst()));
  ExpectDone(4, "");  // there was no book to keep
}

TEST_F(ImportTest, TheBackupHoldsTheBookBeforeTheLastImport) {
  Put(Lst(), "first@example.jp\r\n");
  // The memo field is empty, so the entry ends after the address with no TAB: "B <second@x>".
  ASSERT_TRUE(ImportCsv(Sj("表示名,電子メール アドレス,メモ\r\nB,second@x,\r\n")));
  ASSERT_TRUE(ImportCsv(Sj("表示名,電子メール アドレス,メモ\r\nC,third@x,\r\n")));
  EXPECT_EQ(Slurp(Lst()), "C <third@x>\r\n");
  EXPECT_EQ(Slurp(Lst() + ".bak"), "B <second@x>\r\n");
}

struct RecipeCase {
  const char* what;
  std::string to, subject;  // recipes, UTF-8
  std::string csv;          // UTF-8, converted to CP932
  std::string book;         // expected Address.lst, UTF-8
  int entries;              // what the completion message counts
};

TEST_F(ImportTest, RecipeTable) {
  // Splitting is on bare commas: the line "x, y",z with its quotes has three fields, the first
  // keeping the opening quote and the second the blank and the closing quote. The recipe A,\|,B
  // therefore joins them to "x| y" with both quotes still in place.
  const RecipeCase cases[] = {
      {"literals around columns", "Name,\\ <,Mail,\\>", "Note", "Name,Mail,Note\r\nTaro,t@x,hi",
       "Taro <t@x>\thi\r\n", 1},
      {"empty comment has no TAB", "Mail", "Note", "Mail,Note\r\na@x,\r\nb@y,c",
       "a@x\r\nb@y\tc\r\n", 2},
      {"a heading the CSV lacks contributes nothing", "Name,Missing,\\/,Mail", "Gone",
       "Name,Mail\r\nN,m@x", "N/m@x\r\n", 1},
      {"the same column twice", "Mail,\\+,Mail", "Mail", "Mail\r\nm", "m+m\tm\r\n", 1},
      {"first equal heading wins, case and blanks count", "mail", "Mail x",
       "Mail,mail,mail,Mailx,Mail x\r\nA,B,C,D,E", "B\tE\r\n", 1},
      {"literal keeps backslashes after the first", "\\\\x,\\", "\\y", "H\r\nv", "\\x\ty\r\n", 1},
      {"quotes are ordinary and blanks are kept", "A,\\|,B", "C", "A,B,C\r\n\"x, y\",z",
       "\"x| y\"\tz\r\n", 1},
      {"only the heading line empties the book", "A", "A", "A,B", "", 0},
      {"fields beyond the last are not needed", "A", "A", "A,B\r\nx", "x\tx\r\n", 1},
      {"lone LF stays inside a field", "A", "B", "A,B\r\nx\ny,z", "x\ny\tz\r\n", 1},
      {"a file without CR: its LFs end the lines", "A", "B", "A,B\nx,y\nz,w\n", "x\ty\r\nz\tw\r\n",
       2},
  };
  for (auto& c : cases) {
    WriteDefinition("", "", "", c.to, c.subject);
    // A fresh Address.lst for each case selects the new format and gives the backup known
    // contents, whatever the case before wrote.
    Put(Lst(), "previous\r\n");
    dialogs.Clear();
    EXPECT_TRUE(ImportCsv(Sj(c.csv))) << c.what;
    EXPECT_EQ(Slurp(Lst()), Sj(c.book)) << c.what;
    EXPECT_EQ(Slurp(Lst() + ".bak"), "previous\r\n") << c.what;
    ExpectDone(c.entries, Lst() + ".bak");
  }
}

struct FailCase {
  const char* what;
  // An empty string here means that the key is left out of the definition file.
  std::string to, subject;
  std::string csv;
};

TEST_F(ImportTest, FailuresChangeNothing) {
  // The last line end closes its line and starts no new one, so "x,y" needs two line ends after it
  // to leave a blank line. A blank line has no fields, not one empty field, which is why it fails
  // even when the recipe uses column 0 alone.
  const FailCase cases[] = {
      {"empty CSV file", "A", "B", ""},
      {"CSV of one line end", "A", "B", "\r\n"},
      {"missing To recipe", "", "B", "A,B\r\nx,y"},
      {"missing Subject recipe", "A", "", "A,B\r\nx,y"},
      {"blank last line", "A,\\ <,B,\\>", "B", "A,B\r\nx,y\r\n\r\n"},
      {"blank line fails even for column 0", "A", "\\c", "A\r\nx\r\n\r\ny"},
      {"a line with fewer fields than a used column", "A", "C", "A,B,C\r\nx,y,z\r\nx,y"},
  };
  for (auto& c : cases) {
    WriteDefinition("", "", "", c.to, c.subject);
    // Replaces the definition with one that lacks the key itself. For the missing To recipe the
    // section holds only "Subject=B".
    if (c.to.empty() || c.subject.empty())
      Put(definition, Sj(std::string("[CsvtoAdd]\r\n") + (c.to.empty() ? "" : "To=" + c.to) +
                         "\r\n" + (c.subject.empty() ? "" : "Subject=" + c.subject) + "\r\n"));
    Put(Lst(), "previous\r\n");
    // The older backup must survive as well: an import that fails on its CSV or recipes may not
    // have replaced it.
    Put(Lst() + ".bak", "older\r\n");
    // ImportCsv writes the same file again below; it is put here first so that the listing taken
    // next already contains in.csv.
    Put(CsvPath(), Sj(c.csv));
    auto names = FolderNames();
    dialogs.Clear();
    EXPECT_FALSE(ImportCsv(Sj(c.csv), false, false)) << c.what;
    ExpectFailed();
    EXPECT_EQ(Slurp(Lst()), "previous\r\n") << c.what;
    EXPECT_EQ(Slurp(Lst() + ".bak"), "older\r\n") << c.what;
    // An unchanged listing also shows that no temporary file was left behind.
    EXPECT_EQ(FolderNames(), names) << c.what;
  }
}

TEST_F(ImportTest, BlankLastLinePassesWhenNoRecipeUsesAColumn) {
  // One recipe is pure literal and the other names a heading the CSV lacks, so no line needs a
  // field.
  WriteDefinition("", "", "", "\\fixed", "Missing");
  Put(Lst(), "previous\r\n");
  EXPECT_TRUE(ImportCsv("A,B\r\nx,y\r\n\r\n"));
  // Two entries: one for "x,y" and one for the blank line, which in the failure table above stops
  // the import.
  EXPECT_EQ(Slurp(Lst()), "fixed\r\nfixed\r\n");
}

TEST_F(ImportTest, AnswerNoOrCancelChangesNothing) {
  Put(Lst(), "previous\r\n");
  Put(CsvPath(), Slurp(Fixture("import.csv")));
  dialogs.Answer(MsgResult::No);
  EXPECT_FALSE(ImportAddressBook(Exchange()));
  ASSERT_EQ(dialogs.calls.size(), 1u);  // no dialog, no message

  dialogs.Clear();
  dialogs.Answer(MsgResult::Yes);
  // An empty path is how the scripted file dialog reports a cancel.
  dialogs.AnswerText("");
  EXPECT_FALSE(ImportAddressBook(Exchange()));
  // Question, file dialog and the message about the cancel; the preview is not reached.
  ASSERT_EQ(dialogs.calls.size(), 3u);
  ExpectLastMessage(dialogs, "ユーザーの意志によりキャンセルされました",
                    "Tavi カスタマイザ [キャンセル]", MsgIcon::Error);
  EXPECT_EQ(Slurp(Lst()), "previous\r\n");
  EXPECT_FALSE(FileExists(Lst() + ".bak"));
}

TEST_F(ImportTest, UnreadableCsvFails) {
  Put(Lst(), "previous\r\n");
  // A folder with a .csv name: the path exists, but its contents cannot be read as a file.
  QDir().mkpath(QString::fromStdString(folder + "dir.csv"));
  ScriptImport(folder + "dir.csv", false);
  EXPECT_FALSE(ImportAddressBook(Exchange()));
  ExpectFailed();
  EXPECT_EQ(Slurp(Lst()), "previous\r\n");
  EXPECT_FALSE(FileExists(Lst() + ".bak"));
}

// The backup copy's result is not looked at: a backup that cannot be replaced leaves the
// import to write the book and report success.
TEST_F(ImportTest, BackupThatCannotBeReplacedDoesNotStopTheImport) {
  const std::string expected = Slurp(Fixture("import_expected.lst"));
  struct Case {
    const char* what;
    // Receives the path of the backup and puts something there that the import cannot replace.
    std::function<void(const std::string&)> block;
  } cases[] = {
      {"read-only backup",
       [](const std::string& bak) {
         Put(bak, "older\r\n");
         ASSERT_EQ(::chmod(bak.c_str(), 0444), 0);
       }},
      {"folder in its place",
       [](const std::string& bak) { QDir().mkpath(QString::fromStdString(bak)); }},
  };
  for (const Case& c : cases) {
    // remove_all rather than remove, since a case may leave a folder at this path.
    std::filesystem::remove_all(Lst() + ".bak");
    Put(Lst(), "previous\r\n");
    c.block(Lst() + ".bak");
    dialogs.Clear();
    EXPECT_TRUE(ImportCsv(Slurp(Fixture("import.csv")))) << c.what;
    ExpectDone(4, "");  // no copy was made, so no backup is named
    EXPECT_EQ(Slurp(Lst()), expected) << c.what;
    // The complete listing shows that the failed backup left no partial copy or temporary file.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Address.lst", "Address.lst.bak",
                                                       "TaviCust.opt", "in.csv"}))
        << c.what;
  }
  std::filesystem::remove_all(Lst() + ".bak");
}

// A private book keeps a private backup, whatever mode the previous backup had.
TEST_F(ImportTest, BackupGetsTheModeOfTheBook) {
  // Runs once with no backup and once over a backup readable by others, whose 0644 must not carry
  // over to the new copy.
  for (bool backupBefore : {false, true}) {
    std::filesystem::remove(Lst() + ".bak");
    if (backupBefore) {
      Put(Lst() + ".bak", "older\r\n");
      ASSERT_EQ(::chmod((Lst() + ".bak").c_str(), 0644), 0);
    }
    Put(Lst(), "previous\r\n");
    ASSERT_EQ(::chmod(Lst().c_str(), 0600), 0);
    EXPECT_TRUE(ImportCsv(Slurp(Fixture("import.csv"))));
    struct stat book {
    }, backup{};
    ASSERT_EQ(::stat(Lst().c_str(), &book), 0);
    ASSERT_EQ(::stat((Lst() + ".bak").c_str(), &backup), 0);
    // The book keeps its own mode too, though its contents were replaced. The mask drops the file
    // type bits that st_mode also holds.
    EXPECT_EQ(book.st_mode & 07777, 0600u) << backupBefore;
    EXPECT_EQ(backup.st_mode & 07777, 0600u) << backupBefore;
    EXPECT_EQ(Slurp(Lst() + ".bak"), "previous\r\n");
  }
}

// What Linux programs write: UTF-8 with or without a byte-order mark, LF line ends. Each
// imports to the same book as its CP932 twin with CR LF.
TEST_F(ImportTest, Utf8AndLfCsvsImportAsTheirCp932CrLfTwins) {
  const std::string utf8 =
      "表示名,電子メール アドレス,メモ\n山田 太郎,taro@example.jp,友人～\n"
      "Ann,ann@example.com,\n鈴木,suzuki@example.jp,仕事\n";
  // Expects text without CRs; a CR LF in the input would come out as CR CR LF.
  auto crlf = [](std::string s) {
    std::string out;
    for (char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  Put(Lst(), "previous\r\n");
  ASSERT_TRUE(ImportCsv(Sj(crlf(utf8))));
  // The twin's result becomes the yardstick for the cases below, and the literal after it makes
  // sure that the yardstick itself is right.
  const std::string expected = Slurp(Lst());
  ASSERT_EQ(expected, Sj("山田 太郎 <taro@example.jp>\t友人～\r\nAnn <ann@example.com>\r\n"
                         "鈴木 <suzuki@example.jp>\t仕事\r\n"));
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-8, LF", utf8},
      {"UTF-8 with BOM, LF", "\xEF\xBB\xBF" + utf8},
      {"UTF-8, CR LF", crlf(utf8)},
      {"UTF-8 with BOM, CR LF", "\xEF\xBB\xBF" + crlf(utf8)},
      {"CP932, LF", Sj(utf8)},
      {"CP932, lone CR",
       [&] {
         // Replacing bytes after the conversion is sound because 0x0A is never the second byte of
         // a CP932 character.
         std::string s = Sj(utf8);
         std::replace(s.begin(), s.end(), '\n', '\r');
         return s;
       }()},
  };
  for (const Case& c : cases) {
    dialogs.Clear();
    EXPECT_TRUE(ImportCsv(c.bytes)) << c.what;
    ExpectDone(3, Lst() + ".bak");
    EXPECT_EQ(Slurp(Lst()), expected) << c.what;
  }
}

// CP932 text that also happens to be valid UTF-8 stays CP932; so do bytes that are neither.
TEST(CsvText, Cp932StaysBytesUnlessTheTextIsUtf8Only) {
  struct Case {
    // The text is the lines joined with CR LF, without the last line end. The bytes E3 81 82 0A
    // become 82 A0: as CP932 the lead byte 82 would lack its second byte, while as UTF-8 they are
    // one character. C3 A9 C3 A9 is valid both ways, so it stays as it is.
    std::string bytes, text;
  } cases[] = {
      {"A,B\r\nx,y\r\n", "A,B\r\nx,y"},
      {"A\nB\r\nC\rD\n\nE", "A\nB\r\nC\r\nD\n\nE"},  // with CRs, a lone LF stays
      {"A\nB\n\nC\n", "A\r\nB\r\n\r\nC"},            // without CRs, LFs end lines
      {"\xEF\xBB\xBF", ""},
      {"\xEF\xBB\xBF"
       "A\xE2\x82\xAC\n",
       "A?"},                                    // the euro sign has no CP932 form
      {"\xE3\x81\x82\n", "\x82\xA0"},            // UTF-8 only: あ
      {"\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"},  // valid in both: kept
      {"\xFF\x81,\xFD", "\xFF\x81,\xFD"},        // neither: kept
      {"\x81\r\n", "\x81"},                      // a lead byte before a line end is only itself
  };
  // Every piece size, down to one byte at a time, cuts the file somewhere else.
  for (const Case& c : cases) {
    // Small pieces split byte-order marks, characters and CR LF pairs between two reads; the
    // largest takes each of these texts whole.
    for (std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1} << 20}) {
      MemoryByteSource source(c.bytes);
      CsvLines lines(source, piece);
      ASSERT_TRUE(lines.Prepare());
      std::string text, line;
      // The flag, not an empty text, decides about the separator, so a blank first line would
      // still be followed by its CR LF.
      for (bool first = true; lines.Next(line); first = false) text += (first ? "" : "\r\n") + line;
      // Next returns false at the end of the text; this check tells that end from a read error.
      EXPECT_FALSE(lines.Failed());
      EXPECT_EQ(text, c.text) << c.bytes << " by " << piece;
    }
  }
}

// The import never waits on a CSV that is not a plain file: it fails with its message.
TEST_F(ImportTest, CsvThatIsAFifoOrADeviceFailsAtOnce) {
  Put(Lst(), "previous\r\n");
  // Nobody writes to this FIFO, so a plain blocking open for reading would wait forever. /dev/zero
  // in turn has no end to read to.
  ASSERT_EQ(::mkfifo((folder + "fifo.csv").c_str(), 0600), 0);
  for (std::string csv :
       {folder + "fifo.csv", std::string("/dev/zero"), std::string("/dev/null")}) {
    // The limit turns a hang into a failed comparison. Result and message travel back as one
    // string, where the leading 0 is the false returned by the import.
    const std::string answer = AnswerWithin(std::chrono::seconds(10), [&] {
      dialogs.Clear();
      ScriptImport(csv);
      const bool ok = ImportAddressBook(Exchange());
      return std::to_string(ok) + dialogs.Messages().back().text;
    });
    EXPECT_EQ(answer, "0インポートに失敗しました") << csv;
  }
  EXPECT_EQ(Slurp(Lst()), "previous\r\n");
  EXPECT_FALSE(FileExists(Lst() + ".bak"));
}

// A write that fails half way (the file size limit stands in for a full disk) leaves the
// previous book in place, the backup holding it too, and no temporary file.
TEST_F(ImportTest, FailedWriteKeepsThePreviousBookAndItsBackup) {
  Put(Lst(), "previous\r\n");
  std::string csv = "A\r\n";
  // Both recipes use column A, so each line becomes the address twice with a TAB between: 35 bytes
  // for user0 with its CR LF. 2000 such lines make at least 70000 bytes, far above the limit of
  // 4096 set below.
  for (int i = 0; i < 2000; ++i) csv += "user" + std::to_string(i) + "@example.jp\r\n";
  WriteDefinition("", "", "", "A", "A");
  // Written before the limit is lowered, because the CSV itself is larger than 4096 bytes.
  Put(CsvPath(), csv);
  auto names = FolderNames();
  // The backup is the one new name expected. It is appended at the end, hence the sort before the
  // comparison with FolderNames.
  names.push_back("Address.lst.bak");
  std::sort(names.begin(), names.end());

  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets the write
  // fail with EFBIG.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit goes down. The hard limit stays, so the old value can be set again without
  // privileges.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The preview is answered with yes here, since this import gets as far as writing the book.
  ScriptImport(CsvPath());
  bool ok = ImportAddressBook(Exchange());
  // Limit and signal handler are restored before the checks, so neither their output nor later
  // tests run under the small limit.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(ok);
  // Unlike a bad CSV, a failed write adds the path of the book and the system's error text, here
  // that the file is too large.
  ExpectLastMessage(dialogs, "インポートに失敗しました\n" + Lst() + ": ファイルが大きすぎます",
                    "Tavi カスタマイザ [失敗]", MsgIcon::Error);
  EXPECT_EQ(Slurp(Lst()), "previous\r\n");
  EXPECT_EQ(Slurp(Lst() + ".bak"), "previous\r\n");
  EXPECT_EQ(FolderNames(), names);
}

TEST_F(ImportTest, BytesThatAreNotCp932ReachTheBookUnchanged) {
  WriteDefinition("", "", "", "A,\\ <,B,\\>", "C");
  EXPECT_TRUE(ImportCsv("A,B,C\r\n\xFF\x81,a\x80@x,\xFD\xFE\r\n"));
  // No book existed, so the entry goes to Address.dat: the To recipe fills the To line, the
  // Subject recipe the Subject line, and a line with a single dot ends the entry. The odd bytes
  // appear in both lines exactly as the CSV had them.
  EXPECT_EQ(Slurp(Dat()),
            "To: \xFF\x81 <a\x80@x>\r\nSubject: \xFD\xFE\r\nX-MailNo: 0\r\nX-MailStatus: 0\r\n"
            "X-MailDownload: 0\r\n\r\n\r\n.\r\n");
}

TEST_F(ImportTest, JapaneseOutlookExpressExportWithTheShippedRecipes) {
  // Takes the definition from the build folder in place of the one the other tests write, so the
  // fixture is imported with the recipes that ship.
  definition = std::string(TAVI_BINARY_DIR) + "/TaviCust.opt";
  Put(Lst(), "previous\r\n");
  ScriptImport(Fixture("oe_japanese.csv"));
  EXPECT_TRUE(ImportAddressBook(Exchange()));
  EXPECT_EQ(Slurp(Lst()), Slurp(Fixture("oe_expected.lst")));
}

TEST(ShippedDefinition, HeadingsAndRecipesForOutlookExpress) {
  std::string opt = std::string(TAVI_BINARY_DIR) + "/TaviCust.opt";
  CsvHeadings headings = ReadCsvHeadings(opt);
  EXPECT_EQ(headings.name, "表示名");
  EXPECT_EQ(headings.address, "電子メール アドレス");
  EXPECT_EQ(headings.subject, "メモ");
  CsvRecipes recipes = ReadCsvRecipes(opt);
  // The recipes have to name the same headings that ReadCsvHeadings returns from this file. If one
  // were renamed alone, its column would be missing and contribute nothing, without any error from
  // the import.
  EXPECT_EQ(recipes.to, "表示名,\\ <,電子メール アドレス,\\>");
  EXPECT_EQ(recipes.subject, "メモ");
}

}  // namespace
