// comAddtoCsv: CSV bytes of both formats, the dialogs and messages, and every failure path.
#include <sys/resource.h>

#include <QDir>
#include <csignal>
#include <filesystem>

#include "abtest.h"
#include "addressbook/bookformat.h"
#include "addressbook/csvwriter.h"
#include "addressbook/vcard.h"
#include "common/helpers.h"

namespace {

using namespace addressbook_text;

// Runs ExportAddressBook from a book on disk to the finished file. A test puts a book into the
// fresh client folder, scripts the answer to the save dialog, exports, and then compares the
// return value, the recorded dialogs and the bytes written. The scripted dialogs are shared state,
// so tests that export repeatedly clear them before checking the next run's message. The BuildCsv
// and BuildUtf8Csv tests call the writers directly, without files or dialogs. Base64 keeps the
// expected LDIF values readable in the source.
std::string Base64(const std::string& s) {
  return QByteArray::fromStdString(s).toBase64().toStdString();
}

class ExportTest : public ExchangeTest {
 protected:
  // The target lies in the client folder itself, so FolderNames also shows a temporary or partial
  // file left beside it.
  std::string Csv() const { return folder + "out.csv"; }
};

TEST_F(ExportTest, NewFormatByteForByte) {
  Put(Lst(), Slurp(Fixture("export_new.lst")));
  dialogs.AnswerText(Csv());
  EXPECT_TRUE(ExportAddressBook(Exchange()));
  EXPECT_EQ(Slurp(Csv()), Slurp(Fixture("export_new.csv")));

  // A successful export shows exactly two dialogs: the question for the target first, then the
  // closing message.
  ASSERT_EQ(dialogs.calls.size(), 2u);
  const DialogCall& ask = dialogs.calls[0];
  EXPECT_EQ(ask.kind, "SaveFile");
  EXPECT_EQ(ask.title, "Tavi カスタマイザ [CSVエクスポート]");
  // The client's CSV stays the first entry, selected when the dialog opens.
  EXPECT_EQ(ask.file.filter,
            "CSVファイル|*.csv|CSV (UTF-8)|*.csv|vCard 3.0|*.vcf|vCard フォルダ|*|"
            "CSV (Google)|*.csv|CSV (Thunderbird)|*.csv|LDIF (Thunderbird)|*.ldif|"
            "mutt エイリアス|*|All|*.*");
  // Filter entries count from 1, as do the file types that later tests hand to AnswerFile.
  EXPECT_EQ(ask.file.filterIndex, 1);
  EXPECT_EQ(ask.file.initialName, "");
  EXPECT_TRUE(ask.file.save);
  ExpectLastMessage(dialogs, "エクスポートが完了しました", "Tavi カスタマイザ [成功]",
                    MsgIcon::Information);
  // The book is only read.
  EXPECT_EQ(Slurp(Lst()), Slurp(Fixture("export_new.lst")));
}

TEST_F(ExportTest, OldFormatByteForByte) {
  Put(Dat(), Slurp(Fixture("export_old.dat")));
  dialogs.AnswerText(Csv());
  EXPECT_TRUE(ExportAddressBook(Exchange()));
  EXPECT_EQ(Slurp(Csv()), Slurp(Fixture("export_old.csv")));
}

TEST_F(ExportTest, CheckedBoxExportsTheOldBookWhenBothExist) {
  Put(Lst(), Sj("new@example.jp\r\n"));
  Put(Dat(), Sj("To: old@example.jp\r\nSubject: \r\n.\r\n"));
  dialogs.AnswerText(Csv());
  EXPECT_TRUE(ExportAddressBook(Exchange(true)));
  // A bare address has no name, so the row starts with a comma. The blank after "To:" is gone
  // here: the old reader keeps it, and SplitAddress trims it off a bare address.
  EXPECT_EQ(Slurp(Csv()), Sj("表示名,電子メール アドレス,メモ\r\n,old@example.jp,\r\n"));
  dialogs.AnswerText(Csv());
  EXPECT_TRUE(ExportAddressBook(Exchange(false)));
  EXPECT_EQ(Slurp(Csv()), Sj("表示名,電子メール アドレス,メモ\r\n,new@example.jp,\r\n"));
}

TEST_F(ExportTest, MissingHeadingsGiveTwoCommas) {
  // This definition has no [AddtoCsv] section, so the three headings are empty. The heading line
  // keeps its two commas, and the rows keep their three columns.
  Put(definition, Sj("[General]\r\nVer=10402\r\n"));
  Put(Lst(), Sj("A <a@x>\tc\r\n"));
  dialogs.AnswerText(Csv());
  EXPECT_TRUE(ExportAddressBook(Exchange()));
  EXPECT_EQ(Slurp(Csv()), ",,\r\nA,a@x,c\r\n");
}

TEST_F(ExportTest, ReplacesAnExistingTargetWhole) {
  // The old content is much longer than the new CSV, so bytes left over from writing into the
  // existing file would show at the end.
  Put(Csv(), std::string(5000, 'x'));
  Put(Lst(), "a@x\r\n");
  dialogs.AnswerText(Csv());
  EXPECT_TRUE(ExportAddressBook(Exchange()));
  EXPECT_EQ(Slurp(Csv()), Sj("表示名,電子メール アドレス,メモ\r\n,a@x,\r\n"));
}

TEST_F(ExportTest, MissingBookStopsBeforeTheDialog) {
  EXPECT_FALSE(ExportAddressBook(Exchange()));
  // The single call is the error message: the book is looked for before a target is asked for.
  ASSERT_EQ(dialogs.calls.size(), 1u);
  ExpectLastMessage(dialogs, "アドレス帳が見つかりません", "Tavi カスタマイザ [CSVエクスポート]",
                    MsgIcon::Error);
  // With only the new book and the old one asked for, the old one is missing.
  Put(Lst(), "a@x\r\n");
  dialogs.Clear();
  // The checked box asks for Address.dat and does not fall back to Address.lst, although that one
  // exists.
  EXPECT_FALSE(ExportAddressBook(Exchange(true)));
  ExpectLastMessage(dialogs, "アドレス帳が見つかりません", "Tavi カスタマイザ [CSVエクスポート]",
                    MsgIcon::Error);
}

TEST_F(ExportTest, CancelWritesNothing) {
  Put(Lst(), "a@x\r\n");
  // An empty answer stands for a cancelled dialog. It counts as a failed export and has a message
  // of its own, different from that of a failed write.
  dialogs.AnswerText("");
  EXPECT_FALSE(ExportAddressBook(Exchange()));
  ASSERT_EQ(dialogs.calls.size(), 2u);
  ExpectLastMessage(dialogs, "ユーザーの意志によりキャンセルされました",
                    "Tavi カスタマイザ [キャンセル]", MsgIcon::Error);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Address.lst", "TaviCust.opt"}));
}

struct NoEntryCase {
  const char* what;
  bool newFormat;
  std::string book;
};

TEST_F(ExportTest, BookWithoutOneAddressFailsAndLeavesTheTargetAlone) {
  // Lines may be there and still give nothing to export: "no address" and "nobody" hold no "<",
  // "(" or "@", and "Name <" has nothing after its bracket. Such entries are skipped, and a book
  // left with none must fail instead of writing a bare heading line.
  const NoEntryCase cases[] = {
      {"empty new book", true, ""},
      {"empty old book", false, ""},
      {"new lines without an address", true, "no address\tc\r\n\r\nName <\r\n"},
      {"old pieces without To: or without an address", false,
       "Subject: s\r\n.\r\nTo: nobody\r\n.\r\n"},
  };
  for (auto& c : cases) {
    std::string book = c.newFormat ? Lst() : Dat();
    // Both books go before each row; an Address.lst left from an earlier one would be chosen over
    // the Address.dat under test.
    std::remove(Lst().c_str());
    std::remove(Dat().c_str());
    Put(book, c.book);
    // Every file type, the folder of cards too: nothing made, nothing touched.
    for (int type = 1; type <= kExportAll; ++type) {
      SCOPED_TRACE(type);
      Put(Csv(), "previous");
      dialogs.Clear();
      dialogs.AnswerFile(Csv(), type);
      EXPECT_FALSE(ExportAddressBook(Exchange())) << c.what;
      ExpectLastMessage(dialogs, "エクスポートに失敗しました", "Tavi カスタマイザ [失敗]",
                        MsgIcon::Error);
      EXPECT_EQ(Slurp(Csv()), "previous") << c.what;
      // The second run has no target in place: the failure must not create one either, neither a
      // file nor, for the card type, a folder.
      std::remove(Csv().c_str());
      dialogs.Clear();
      dialogs.AnswerFile(Csv(), type);
      EXPECT_FALSE(ExportAddressBook(Exchange())) << c.what;
      EXPECT_FALSE(std::filesystem::exists(Csv())) << c.what;
    }
  }
}

TEST_F(ExportTest, TargetThatIsTheBookIsRefused) {
  Put(Lst(), "a@x\r\n");
  // The "./" makes the path differ from Lst() as text while naming the same file, so comparing the
  // two strings would not catch it.
  dialogs.AnswerText(folder + "./Address.lst");
  EXPECT_FALSE(ExportAddressBook(Exchange()));
  ExpectLastMessage(dialogs, "エクスポートに失敗しました", "Tavi カスタマイザ [失敗]",
                    MsgIcon::Error);
  EXPECT_EQ(Slurp(Lst()), "a@x\r\n");
}

TEST_F(ExportTest, UnreadableBookFails) {
  QDir().mkpath(QString::fromStdString(Lst()));  // exists, but is no file
  dialogs.AnswerText(Csv());
  EXPECT_FALSE(ExportAddressBook(Exchange()));
  // The path exists, so the book counts as found and the save dialog is still shown. The failure
  // comes on reading, hence the general failure message and not the one for a missing book.
  ExpectLastMessage(dialogs, "エクスポートに失敗しました", "Tavi カスタマイザ [失敗]",
                    MsgIcon::Error);
  EXPECT_FALSE(FileExists(Csv()));
}

// A write that fails half way (the file size limit stands in for a full disk) leaves no
// partly written CSV and no temporary file, and an existing target keeps its bytes.
TEST_F(ExportTest, FailedWriteLeavesNoPartialCsv) {
  std::string book;
  // Each line is at least 18 bytes, so 2000 of them exceed 36000 bytes, far over the 4096 allowed
  // below: the write is sure to hit the limit.
  for (int i = 0; i < 2000; ++i) book += "user" + std::to_string(i) + "@example.jp\r\n";
  Put(Lst(), book);
  Put(Csv(), "previous");
  // Taken before the export, with the old target already there, so that the comparison at the end
  // shows any file added or lost.
  auto names = FolderNames();

  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with an error that the export can report.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered; the hard one stays, so the process may raise it back
  // afterwards.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  dialogs.AnswerText(Csv());
  // The result is kept and checked only after the limit and the signal handler are restored, as
  // they hold for the whole process and not just for the export.
  bool ok = ExportAddressBook(Exchange());
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(ok);
  ExpectLastMessage(dialogs, "エクスポートに失敗しました", "Tavi カスタマイザ [失敗]",
                    MsgIcon::Error);
  EXPECT_EQ(Slurp(Csv()), "previous");
  EXPECT_EQ(FolderNames(), names);
}

TEST(BuildCsv, CommasInNamesAndCommentsBecomeFullWidthAddressesStay) {
  CsvHeadings headings{"N,1", "A", "S"};
  // In names and comments each comma becomes the full-width one, so these fields need no quotes.
  // The address must stay usable, so its comma is written as it is.
  auto csv = BuildCsv(Sj("\"Doe, John\" <j,d@x>\ta,b,c"), true, headings);
  ASSERT_TRUE(csv);
  // A heading is written as the definition file gives it.
  EXPECT_EQ(*csv, Sj("N,1,A,S\r\nDoe， John,j,d@x,a，b，c\r\n"));
}

TEST(BuildCsv, BytesThatAreNotCp932ArePassedThrough) {
  CsvHeadings headings{"N", "A", "S"};
  // The lone lead byte 81 stands directly before the CR LF. Taken as the first half of a pair it
  // would swallow the CR and the line end with it.
  auto csv = BuildCsv("\xFF\xFE <a\x80@x>\t\x81\r\n", true, headings);
  ASSERT_TRUE(csv);
  EXPECT_EQ(*csv, "N,A,S\r\n\xFF\xFE,a\x80@x,\x81\r\n");
}

}  // namespace

namespace {

// The file type follows the filter entry left selected; with "All" the name decides.
TEST_F(ExportTest, FileTypesByFilterEntry) {
  // The rows are picked for the differences between formats: a name with a blank, a line without
  // an address, a bare address, and two neighbouring entries with the same name and comment but
  // different addresses. The comments hold a lone LF, which does not end a line of the book.
  const std::string book =
      Sj("山田 太郎 <taro@example.jp>\t友人,同僚\r\n"
         "no address\r\n"
         "bare@example.jp\r\n"
         "\"Doe, John\" <john@example.com>\t1行目\n2行目 \"引用\"\r\n"
         "\"Doe, John\" <jd@example.org>\t1行目\n2行目 \"引用\"\r\n");
  const std::string cp932Csv =
      Sj("表示名,電子メール アドレス,メモ\r\n"
         "山田 太郎,taro@example.jp,友人，同僚\r\n"
         ",bare@example.jp,\r\n"
         "Doe， John,john@example.com,1行目\n2行目 \"引用\"\r\n"
         "Doe， John,jd@example.org,1行目\n2行目 \"引用\"\r\n");
  // The client CSV's full-width commas; RFC 4180: a field with a comma (the address), a quote
  // or a line end in quotes, its quotes doubled.
  const std::string utf8Csv =
      "\xEF\xBB\xBF"
      "表示名,電子メール アドレス,メモ\r\n"
      "山田 太郎,taro@example.jp,友人，同僚\r\n"
      ",bare@example.jp,\r\n"
      "Doe， John,john@example.com,\"1行目\n2行目 \"\"引用\"\"\"\r\n"
      "Doe， John,jd@example.org,\"1行目\n2行目 \"\"引用\"\"\"\r\n";
  // N takes the family name from before the blank in "山田 太郎" but also from before the comma in
  // "Doe, John". An entry without a name shows its address as FN and leaves N empty. Three UIDs
  // are written out so that a change in how they are derived fails here: files in a card folder
  // are named by them.
  const std::string vCards =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:山田 太郎\r\nN:山田;太郎;;;\r\n"
      "EMAIL;TYPE=INTERNET:taro@example.jp\r\nNOTE:友人\\,同僚\r\n"
      "UID:90588ef4-9218-5ce7-85cc-f4926513312d\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:bare@example.jp\r\nN:;;;;\r\n"
      "EMAIL;TYPE=INTERNET:bare@example.jp\r\n"
      "UID:c1e753c0-8ff5-5cb2-9bf0-a6d8b2dbd14b\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Doe\\, John\r\nN:Doe;John;;;\r\n"
      "EMAIL;TYPE=INTERNET:john@example.com\r\nNOTE:1行目\\n2行目 \"引用\"\r\n"
      "UID:faeccbe2-280b-58a0-84c1-148920723e57\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Doe\\, John\r\nN:Doe;John;;;\r\n"
      "EMAIL;TYPE=INTERNET:jd@example.org\r\nNOTE:1行目\\n2行目 \"引用\"\r\n"
      "UID:" +
      CardUid("jd@example.org") + "\r\nEND:VCARD\r\n";
  // Commas in comments stay ASCII here and are protected by quotes, unlike in the two CSV forms
  // above. The comment belongs in Notes, the 15th of 21 columns. Both entries of the same person
  // keep a row of their own.
  const std::string googleCsv =
      "\xEF\xBB\xBF"
      "First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,"
      "Phonetic Last Name,Name Prefix,Name Suffix,Nickname,File As,Organization Name,"
      "Organization Title,Organization Department,Birthday,Notes,Photo,Labels,"
      "E-mail 1 - Label,E-mail 1 - Value,Phone 1 - Label,Phone 1 - Value\r\n"
      "太郎,,山田,,,,,,,,,,,,\"友人,同僚\",,* myContacts,,taro@example.jp,,\r\n"
      ",,,,,,,,,,,,,,,,* myContacts,,bare@example.jp,,\r\n"
      "John,,Doe,,,,,,,,,,,,\"1行目\n2行目 \"\"引用\"\"\",,* myContacts,,john@example.com,,\r\n"
      "John,,Doe,,,,,,,,,,,,\"1行目\n2行目 \"\"引用\"\"\",,* myContacts,,jd@example.org,,\r\n";
  // Each row below has six commas up to Screen Name, the 7th column; 30 more lead to Notes, the
  // 37th and last.
  const std::string tbCommas(30, ',');
  const std::string thunderbirdCsv =
      "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Screen Name,"
      "Work Phone,Home Phone,Fax Number,Pager Number,Mobile Number,Home Address,Home Address 2,"
      "Home City,Home State,Home ZipCode,Home Country,Work Address,Work Address 2,Work City,"
      "Work State,Work ZipCode,Work Country,Job Title,Department,Organization,Web Page 1,"
      "Web Page 2,Birth Year,Birth Month,Birth Day,Custom 1,Custom 2,Custom 3,Custom 4,Notes\r\n"
      "太郎,山田,山田 太郎,,taro@example.jp,," +
      tbCommas + "\"友人,同僚\"\r\n" + ",,,,bare@example.jp,," + tbCommas + "\r\n" +
      // One person's two consecutive entries share a line.
      "John,Doe,\"Doe, John\",,john@example.com,jd@example.org," + tbCommas +
      "\"1行目\n2行目 \"\"引用\"\"\"\r\n";
  // A double colon marks a Base64 value, used for text that is not ASCII or holds a line end. The
  // comma inside a name is escaped in the dn but not in cn. As in the Thunderbird CSV, one
  // person's second address joins the first entry, here as mozillaSecondEmail. Lines end in LF
  // alone.
  const std::string ldif =
      "dn:: " + Base64("cn=山田 太郎,mail=taro@example.jp") +
      "\nobjectclass: top\nobjectclass: person\nobjectclass: organizationalPerson\n"
      "objectclass: inetOrgPerson\nobjectclass: mozillaAbPersonAlpha\n"
      "givenName:: " +
      Base64("太郎") + "\nsn:: " + Base64("山田") + "\ncn:: " + Base64("山田 太郎") +
      "\nmail: taro@example.jp\ndescription:: " + Base64("友人,同僚") +
      "\nmodifytimestamp: 0\n\n"
      "dn: cn=bare@example.jp,mail=bare@example.jp\nobjectclass: top\nobjectclass: person\n"
      "objectclass: organizationalPerson\nobjectclass: inetOrgPerson\n"
      "objectclass: mozillaAbPersonAlpha\ncn: bare@example.jp\nmail: bare@example.jp\n"
      "modifytimestamp: 0\n\n"
      "dn: cn=Doe\\, John,mail=john@example.com\nobjectclass: top\nobjectclass: person\n"
      "objectclass: organizationalPerson\nobjectclass: inetOrgPerson\n"
      "objectclass: mozillaAbPersonAlpha\ngivenName: John\nsn: Doe\ncn: Doe, John\n"
      "mail: john@example.com\nmozillaSecondEmail: jd@example.org\ndescription:: " +
      Base64("1行目\n2行目 \"引用\"") + "\nmodifytimestamp: 0\n\n";
  // The alias is the part of the address before the "@", so the two entries of one name stay
  // apart. Comments are not carried over, and a name with a comma is quoted because mutt separates
  // addresses by commas.
  const std::string mutt =
      "alias taro 山田 太郎 <taro@example.jp>\n"
      "alias bare <bare@example.jp>\n"
      "alias john \"Doe, John\" <john@example.com>\n"
      "alias jd \"Doe, John\" <jd@example.org>\n";
  struct Case {
    int filter;
    const char* name;
    const char* written;  // the name with the entry's suffix where it had none
    const std::string& bytes;
  };
  // A suffix is added only where the name has none: "out.txt" stays, while the leading dot of
  // ".cards" does not count as one. The client's CSV, mutt and "All" add nothing. Under "All" the
  // name's suffix picks the format without regard to case, and the client's CSV is used when there
  // is none.
  const Case cases[] = {
      {1, "out.csv", "out.csv", cp932Csv},
      {1, "out", "out", cp932Csv},
      {kExportUtf8Csv, "out.csv", "out.csv", utf8Csv},
      {kExportUtf8Csv, "out", "out.csv", utf8Csv},
      {kExportVCard, "out.vcf", "out.vcf", vCards},
      {kExportVCard, "out.txt", "out.txt", vCards},
      {kExportVCard, "out", "out.vcf", vCards},
      {kExportVCard, ".cards", ".cards.vcf", vCards},
      {kExportGoogleCsv, "google", "google.csv", googleCsv},
      {kExportThunderbirdCsv, "tb.csv", "tb.csv", thunderbirdCsv},
      {kExportLdif, "book", "book.ldif", ldif},
      {kExportLdif, "book.LDIF", "book.LDIF", ldif},
      {kExportMuttAliases, "aliases", "aliases", mutt},
      {kExportAll, "out.VCF", "out.VCF", vCards},
      {kExportAll, "out.ldif", "out.ldif", ldif},
      {kExportAll, "out.csv", "out.csv", cp932Csv},
      {kExportAll, "out", "out", cp932Csv},
  };
  Put(Lst(), book);
  for (const Case& c : cases) {
    dialogs.Clear();
    dialogs.AnswerFile(folder + c.name, c.filter);
    EXPECT_TRUE(ExportAddressBook(Exchange())) << c.filter << " " << c.name;
    EXPECT_EQ(Slurp(folder + c.written), c.bytes) << c.filter << " " << c.name;
    // Where a suffix was added, nothing may lie under the name as answered. Where both names are
    // equal, the second condition is false and the check passes.
    EXPECT_FALSE(std::filesystem::exists(folder + c.name) && std::string(c.name) != c.written)
        << c.name;
    std::remove((folder + c.written).c_str());
  }
  EXPECT_EQ(Slurp(Lst()), book);
  // The dialog is told the suffixes and the folder entry.
  ASSERT_FALSE(dialogs.calls.empty());
  const FileDialogRequest& ask = dialogs.calls[0].file;
  // One suffix for each of the nine filter entries, in their order; the empty ones belong to the
  // entries that leave the name alone.
  EXPECT_EQ(ask.suffixes,
            (std::vector<std::string>{"", ".csv", ".vcf", "", ".csv", ".csv", ".ldif", "", ""}));
  EXPECT_EQ(ask.folderEntry, kExportVCardFolder);
}

// RFC 4180 on what the book's lines cannot show above: quotes in a name, a comma in an address,
// a CR; a field without any of them stays bare.
TEST(Utf8CsvTest, FieldsQuotedAsRfc4180Asks) {
  // The second entry has no address and is left out, comment and all. A heading follows the same
  // quoting rule as the fields.
  EXPECT_EQ(BuildUtf8Csv({{"Odd \"Quote\"", "a,b@example.jp", "x\ry"}, {"n", "", "skipped"}},
                         "N,ame", "A", "C"),
            "\xEF\xBB\xBF\"N,ame\",A,C\r\n\"Odd \"\"Quote\"\"\",\"a,b@example.jp\",\"x\ry\"\r\n");
}

// "vCard フォルダ": one card per file named by its UID; a second export replaces the same files
// and leaves the folder's other files alone; a new folder is made private.
TEST_F(ExportTest, CardFolderWritesOneFilePerCard) {
  // The two spellings of taro's address differ only in the case of the domain and count as one
  // address. The second card would get the same UID and overwrite the first, so it takes the UID
  // numbered 1 instead.
  Put(Lst(), Sj("山田 太郎 <taro@example.jp>\t友人\r\nbare@example.jp\r\n"
                "別人 <taro@EXAMPLE.jp>\r\n"));
  const std::string cards = folder + "cards";
  dialogs.AnswerFile(cards, kExportVCardFolder);
  ASSERT_TRUE(ExportAddressBook(Exchange()));
  ExpectLastMessage(dialogs, "エクスポートが完了しました", "Tavi カスタマイザ [成功]",
                    MsgIcon::Information);
  EXPECT_EQ(std::filesystem::status(cards).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  const std::string taro = CardUid("taro@example.jp");
  const std::string taro2 = CardUid("taro@example.jp", 1);
  const std::string bare = CardUid("bare@example.jp");
  // Reads the folder anew on each call, as it is compared before and after the second export.
  // Sorting is needed since a directory has no fixed order.
  const auto names = [&] {
    std::vector<std::string> n;
    for (auto& e : std::filesystem::directory_iterator(cards)) n.push_back(e.path().filename());
    std::sort(n.begin(), n.end());
    return n;
  };
  std::vector<std::string> expected = {taro + ".vcf", taro2 + ".vcf", bare + ".vcf"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(Slurp(cards + "/" + taro + ".vcf"),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:山田 太郎\r\nN:山田;太郎;;;\r\n"
            "EMAIL;TYPE=INTERNET:taro@example.jp\r\nNOTE:友人\r\nUID:" +
                taro + "\r\nEND:VCARD\r\n");
  EXPECT_EQ(Slurp(cards + "/" + bare + ".vcf"),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:bare@example.jp\r\nN:;;;;\r\n"
            "EMAIL;TYPE=INTERNET:bare@example.jp\r\nUID:" +
                bare + "\r\nEND:VCARD\r\n");

  // Again into the existing folder, with a name changed and a card of another program there.
  Put(cards + "/other.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n");
  // Only the name changes. The UID comes from the address, so the same three files are written
  // again and "other.vcf" is the one addition to the list.
  Put(Lst(), Sj("山田 花子 <taro@example.jp>\r\nbare@example.jp\r\n別人 <taro@EXAMPLE.jp>\r\n"));
  dialogs.Clear();
  dialogs.AnswerFile(cards, kExportVCardFolder);
  ASSERT_TRUE(ExportAddressBook(Exchange()));
  expected.push_back("other.vcf");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names(), expected);
  EXPECT_NE(Slurp(cards + "/" + taro + ".vcf").find("FN:山田 花子\r\n"), std::string::npos);
}

TEST_F(ExportTest, CardFolderRefusesAFileAndAMissingParent) {
  Put(Lst(), "a@x\r\n");
  Put(folder + "plain", "keep");
  // An existing plain file cannot become the folder, and only the last part of the path may be
  // created: with "missing" absent the export fails and does not make it.
  for (const std::string& target : {folder + "plain", folder + "missing/cards"}) {
    dialogs.Clear();
    dialogs.AnswerFile(target, kExportVCardFolder);
    EXPECT_FALSE(ExportAddressBook(Exchange())) << target;
    ExpectLastMessage(dialogs, "エクスポートに失敗しました", "Tavi カスタマイザ [失敗]",
                      MsgIcon::Error);
  }
  EXPECT_EQ(Slurp(folder + "plain"), "keep");
  EXPECT_FALSE(std::filesystem::exists(folder + "missing"));
}

// A book without one entry that has an address fails for every file type and writes nothing.
TEST_F(ExportTest, NoEntryFailsForEveryFileType) {
  Put(Lst(), "no address\r\n");
  // Entries 1 to 3 are the client's CSV, the UTF-8 CSV and the vCard file; each must refuse the
  // book before writing.
  for (int filter : {1, 2, 3}) {
    dialogs.Clear();
    dialogs.AnswerFile(folder + "out", filter);
    EXPECT_FALSE(ExportAddressBook(Exchange())) << filter;
    ExpectLastMessage(dialogs, "エクスポートに失敗しました", "Tavi カスタマイザ [失敗]",
                      MsgIcon::Error);
    EXPECT_FALSE(FileExists(folder + "out")) << filter;
  }
}

}  // namespace
