// comAddtoCsv: CSV bytes of both formats, the dialogs and messages, and every failure path.
#include <sys/resource.h>

#include <QDir>
#include <csignal>
#include <filesystem>

#include "abtest.h"
#include "addressbook/bookformat.h"
#include "common/helpers.h"

namespace {

using namespace addressbook_text;

class ExportTest : public ExchangeTest {
 protected:
  std::string Csv() const { return folder + "out.csv"; }
};

TEST_F(ExportTest, NewFormatByteForByte) {
  Put(Lst(), Slurp(Fixture("export_new.lst")));
  dialogs.AnswerText(Csv());
  EXPECT_TRUE(ExportAddressBook(Exchange()));
  EXPECT_EQ(Slurp(Csv()), Slurp(Fixture("export_new.csv")));

  ASSERT_EQ(dialogs.calls.size(), 2u);
  const DialogCall& ask = dialogs.calls[0];
  EXPECT_EQ(ask.kind, "SaveFile");
  EXPECT_EQ(ask.title, "Tavi カスタマイザ [CSVエクスポート]");
  // The client's CSV stays the first entry, selected when the dialog opens.
  EXPECT_EQ(ask.file.filter, "CSVファイル|*.csv|CSV (UTF-8)|*.csv|vCard 3.0|*.vcf|All|*.*");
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
  EXPECT_EQ(Slurp(Csv()), Sj("表示名,電子メール アドレス,メモ\r\n,old@example.jp,\r\n"));
  dialogs.AnswerText(Csv());
  EXPECT_TRUE(ExportAddressBook(Exchange(false)));
  EXPECT_EQ(Slurp(Csv()), Sj("表示名,電子メール アドレス,メモ\r\n,new@example.jp,\r\n"));
}

TEST_F(ExportTest, MissingHeadingsGiveTwoCommas) {
  Put(definition, Sj("[General]\r\nVer=10402\r\n"));
  Put(Lst(), Sj("A <a@x>\tc\r\n"));
  dialogs.AnswerText(Csv());
  EXPECT_TRUE(ExportAddressBook(Exchange()));
  EXPECT_EQ(Slurp(Csv()), ",,\r\nA,a@x,c\r\n");
}

TEST_F(ExportTest, ReplacesAnExistingTargetWhole) {
  Put(Csv(), std::string(5000, 'x'));
  Put(Lst(), "a@x\r\n");
  dialogs.AnswerText(Csv());
  EXPECT_TRUE(ExportAddressBook(Exchange()));
  EXPECT_EQ(Slurp(Csv()), Sj("表示名,電子メール アドレス,メモ\r\n,a@x,\r\n"));
}

TEST_F(ExportTest, MissingBookStopsBeforeTheDialog) {
  EXPECT_FALSE(ExportAddressBook(Exchange()));
  ASSERT_EQ(dialogs.calls.size(), 1u);
  ExpectLastMessage(dialogs, "アドレス帳が見つかりません", "Tavi カスタマイザ [CSVエクスポート]",
                    MsgIcon::Error);
  // With only the new book and the old one asked for, the old one is missing.
  Put(Lst(), "a@x\r\n");
  dialogs.Clear();
  EXPECT_FALSE(ExportAddressBook(Exchange(true)));
  ExpectLastMessage(dialogs, "アドレス帳が見つかりません", "Tavi カスタマイザ [CSVエクスポート]",
                    MsgIcon::Error);
}

TEST_F(ExportTest, CancelWritesNothing) {
  Put(Lst(), "a@x\r\n");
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
  const NoEntryCase cases[] = {
      {"empty new book", true, ""},
      {"empty old book", false, ""},
      {"new lines without an address", true, "no address\tc\r\n\r\nName <\r\n"},
      {"old pieces without To: or without an address", false,
       "Subject: s\r\n.\r\nTo: nobody\r\n.\r\n"},
  };
  for (auto& c : cases) {
    std::string book = c.newFormat ? Lst() : Dat();
    std::remove(Lst().c_str());
    std::remove(Dat().c_str());
    Put(book, c.book);
    Put(Csv(), "previous");
    dialogs.Clear();
    dialogs.AnswerText(Csv());
    EXPECT_FALSE(ExportAddressBook(Exchange())) << c.what;
    ExpectLastMessage(dialogs, "エクスポートに失敗しました", "Tavi カスタマイザ [失敗]",
                      MsgIcon::Error);
    EXPECT_EQ(Slurp(Csv()), "previous") << c.what;
    std::remove(Csv().c_str());
    dialogs.Clear();
    dialogs.AnswerText(Csv());
    EXPECT_FALSE(ExportAddressBook(Exchange())) << c.what;
    EXPECT_FALSE(FileExists(Csv())) << c.what;
  }
}

TEST_F(ExportTest, TargetThatIsTheBookIsRefused) {
  Put(Lst(), "a@x\r\n");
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
  ExpectLastMessage(dialogs, "エクスポートに失敗しました", "Tavi カスタマイザ [失敗]",
                    MsgIcon::Error);
  EXPECT_FALSE(FileExists(Csv()));
}

// A write that fails half way (the file size limit stands in for a full disk) leaves no
// partly written CSV and no temporary file, and an existing target keeps its bytes.
TEST_F(ExportTest, FailedWriteLeavesNoPartialCsv) {
  std::string book;
  for (int i = 0; i < 2000; ++i) book += "user" + std::to_string(i) + "@example.jp\r\n";
  Put(Lst(), book);
  Put(Csv(), "previous");
  auto names = FolderNames();

  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  dialogs.AnswerText(Csv());
  bool ok = ExportAddressBook(Exchange());
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(ok);
  // The file-size limit stands for a full disk here.
  ExpectLastMessage(dialogs, "エクスポートに失敗しました\n" + Csv() + ": ファイルが大きすぎます",
                    "Tavi カスタマイザ [失敗]", MsgIcon::Error);
  EXPECT_EQ(Slurp(Csv()), "previous");
  EXPECT_EQ(FolderNames(), names);
}

TEST(BuildCsv, CommasInNamesAndCommentsBecomeFullWidthAddressesStay) {
  CsvHeadings headings{"N,1", "A", "S"};
  auto csv = BuildCsv(Sj("\"Doe, John\" <j,d@x>\ta,b,c"), true, headings);
  ASSERT_TRUE(csv);
  // A heading is written as the definition file gives it.
  EXPECT_EQ(*csv, Sj("N,1,A,S\r\nDoe， John,j,d@x,a，b，c\r\n"));
}

TEST(BuildCsv, BytesThatAreNotCp932ArePassedThrough) {
  CsvHeadings headings{"N", "A", "S"};
  auto csv = BuildCsv("\xFF\xFE <a\x80@x>\t\x81\r\n", true, headings);
  ASSERT_TRUE(csv);
  EXPECT_EQ(*csv, "N,A,S\r\n\xFF\xFE,a\x80@x,\x81\r\n");
}

}  // namespace

namespace {

// The file type follows the filter entry left selected; with "All" the name decides.
TEST_F(ExportTest, FileTypesByFilterEntry) {
  const std::string book =
      Sj("山田 太郎 <taro@example.jp>\t友人,同僚\r\n"
         "no address\r\n"
         "bare@example.jp\r\n"
         "\"Doe, John\" <john@example.com>\t1行目\n2行目\r\n");
  const std::string cp932Csv =
      Sj("表示名,電子メール アドレス,メモ\r\n"
         "山田 太郎,taro@example.jp,友人，同僚\r\n"
         ",bare@example.jp,\r\n"
         "Doe， John,john@example.com,1行目\n2行目\r\n");
  const std::string utf8Csv =
      "\xEF\xBB\xBF"
      "表示名,電子メール アドレス,メモ\r\n"
      "山田 太郎,taro@example.jp,友人，同僚\r\n"
      ",bare@example.jp,\r\n"
      "Doe， John,john@example.com,1行目\n2行目\r\n";
  const std::string vCards =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:山田 太郎\r\nN:山田;太郎;;;\r\n"
      "EMAIL;TYPE=INTERNET:taro@example.jp\r\nNOTE:友人\\,同僚\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\r\nN:;;;;\r\n"
      "EMAIL;TYPE=INTERNET:bare@example.jp\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Doe\\, John\r\nN:Doe;John;;;\r\n"
      "EMAIL;TYPE=INTERNET:john@example.com\r\nNOTE:1行目\\n2行目\r\nEND:VCARD\r\n";
  struct Case {
    int filter;
    const char* name;
    const std::string& bytes;
  };
  const Case cases[] = {
      {1, "out.csv", cp932Csv}, {2, "out.csv", utf8Csv}, {3, "out.vcf", vCards},
      {3, "out.txt", vCards},   {4, "out.VCF", vCards},  {4, "out.csv", cp932Csv},
      {4, "out", cp932Csv},
  };
  Put(Lst(), book);
  for (const Case& c : cases) {
    const std::string target = folder + c.name;
    dialogs.Clear();
    dialogs.AnswerFile(target, c.filter);
    EXPECT_TRUE(ExportAddressBook(Exchange())) << c.filter << " " << c.name;
    EXPECT_EQ(Slurp(target), c.bytes) << c.filter << " " << c.name;
    std::remove(target.c_str());
  }
  EXPECT_EQ(Slurp(Lst()), book);
}

// A book without one entry that has an address fails for every file type and writes nothing.
TEST_F(ExportTest, NoEntryFailsForEveryFileType) {
  Put(Lst(), "no address\r\n");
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
