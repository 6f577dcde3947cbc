// Every export read back by the programs it is for, as Debian ships them: khard (the folder of
// cards), abook (vCard, LDIF and mutt aliases through --convert), mutt (its aliases),
// python3-vobject (the cards' UID and FN) and Python's csv module (the three UTF-8 CSVs).
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>

#include "abtest.h"
#include "addressbook/vcard.h"

namespace {

using namespace addressbook_text;

struct ProgramRun {
  int exitCode = -1;
  std::string out, err;
};

// The program with a home of its own (no user's configuration is read or written).
ProgramRun RunProgram(const QString& program, const QStringList& args, const std::string& home) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", QString::fromStdString(home));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/.config"));
  env.insert("LANG", "C.UTF-8");
  env.insert("LC_ALL", "C.UTF-8");
  p.setProcessEnvironment(env);
  p.start(program, args);
  ProgramRun r;
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    r.err = program.toStdString() + " did not finish";
    return r;
  }
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  return r;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::string_view line : Split(text, "\n"))
    if (!line.empty()) lines.emplace_back(line);
  return lines;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The book every test exports: CJK and Latin names, a bare address, a comma and quotes, one
// person with two addresses, a comment over two lines (a lone LF stays inside a line), what
// a shell or mutt's configuration reader would act on, and one address twice.
class OtherProgramsTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    Put(Lst(), Sj("山田 太郎 <taro@example.jp>\t友人, 同僚\r\n"
                  "bare@example.jp\r\n"
                  "\"Doe, John\" <john@example.com>\tGolf \"club\"\r\n"
                  "\"Doe, John\" <jd@example.org>\tGolf \"club\"\r\n"
                  "ＡＢＣ商事 <info@abc.example.jp>\t取引先\n2行目\r\n"
                  "O'Brien `id` $HOME #x <pat@example.com>\r\n"
                  "別人 <taro@EXAMPLE.jp>\r\n"));
    home = folder + "home";
    std::filesystem::create_directories(home + "/.config");
  }
  std::string Export(int fileType, const std::string& name) {
    dialogs.Clear();
    dialogs.AnswerFile(folder + name, fileType);
    EXPECT_TRUE(ExportAddressBook(Exchange())) << name;
    return folder + name;
  }
  std::string home;
};

constexpr const char* kWeird = "O'Brien `id` $HOME #x";

TEST_F(OtherProgramsTest, KhardReadsTheCardFolder) {
  const std::string cards = Export(kExportVCardFolder, "contacts");
  std::filesystem::create_directories(home + "/.config/khard");
  Put(home + "/.config/khard/khard.conf",
      "[addressbooks]\n[[book]]\npath = " + cards +
          "\n[general]\ndefault_action = list\neditor = /bin/false\nmerge_editor = /bin/false\n"
          "[contact table]\ndisplay = formatted_name\n[vcard]\nskip_unparsable = no\n");
  const ProgramRun list = RunProgram("/usr/bin/khard", {"list", "--parsable"}, home);
  ASSERT_EQ(list.exitCode, 0) << list.err;
  const std::string taro = CardUid("taro@example.jp");
  EXPECT_EQ(Sorted(Lines(list.out)), Sorted({taro + "\t山田 太郎\tbook",
                                             CardUid("bare@example.jp") + "\tbare@example.jp\tbook",
                                             CardUid("john@example.com") + "\tDoe, John\tbook",
                                             CardUid("jd@example.org") + "\tDoe, John\tbook",
                                             CardUid("info@abc.example.jp") + "\tＡＢＣ商事\tbook",
                                             CardUid("pat@example.com") + "\t" + kWeird + "\tbook",
                                             CardUid("taro@EXAMPLE.jp", 1) + "\t別人\tbook"}));
  const ProgramRun email =
      RunProgram("/usr/bin/khard", {"email", "--parsable", "--remove-first-line"}, home);
  ASSERT_EQ(email.exitCode, 0) << email.err;
  EXPECT_EQ(
      Sorted(Lines(email.out)),
      Sorted({"taro@example.jp\t山田 太郎\tINTERNET", "bare@example.jp\tbare@example.jp\tINTERNET",
              "john@example.com\tDoe, John\tINTERNET", "jd@example.org\tDoe, John\tINTERNET",
              "info@abc.example.jp\tＡＢＣ商事\tINTERNET",
              "pat@example.com\t" + std::string(kWeird) + "\tINTERNET",
              "taro@EXAMPLE.jp\t別人\tINTERNET"}));
}

// abook's own listing of what it read: name and addresses of each contact, in order.
std::vector<std::string> AbookReads(const std::string& format, const std::string& path,
                                    const std::string& home) {
  const ProgramRun r = RunProgram("/usr/bin/abook",
                                  {"--convert", "--informat", QString::fromStdString(format),
                                   "--infile", QString::fromStdString(path), "--outformat", "abook",
                                   "--outfile", QString::fromStdString(path + ".abook")},
                                  home);
  EXPECT_EQ(r.exitCode, 0) << format << ": " << r.err;
  std::string native;
  EXPECT_TRUE(ReadFileBytes(path + ".abook", native)) << format;
  std::vector<std::string> contacts;
  for (const std::string& line : Lines(native)) {
    if (line.rfind("name=", 0) == 0) contacts.push_back(line.substr(5));
    if (line.rfind("email=", 0) == 0 && !contacts.empty())
      contacts.back() += " | " + line.substr(6);
  }
  return contacts;
}

TEST_F(OtherProgramsTest, AbookReadsTheCardsTheLdifAndTheAliases) {
  const std::string weird = kWeird;
  // A file of cards: one contact per entry. abook 0.6.1 keeps vCard's escape of a comma in
  // the name as it is ("Doe\\, John"); the file holds it as vCard 3.0 asks (khard and
  // python3-vobject read "Doe, John").
  EXPECT_EQ(
      AbookReads("vcard", Export(kExportVCard, "book.vcf"), home),
      (std::vector<std::string>{"山田 太郎 | taro@example.jp", "bare@example.jp | bare@example.jp",
                                "Doe\\, John | john@example.com", "Doe\\, John | jd@example.org",
                                "ＡＢＣ商事 | info@abc.example.jp", weird + " | pat@example.com",
                                "別人 | taro@EXAMPLE.jp"}));
  // The aliases: abook does not undo the escapes of mutt's configuration reader, which the
  // file needs so that mutt runs nothing (see the mutt test); every other name is exact.
  EXPECT_EQ(AbookReads("mutt", Export(kExportMuttAliases, "aliases"), home),
            (std::vector<std::string>{
                "山田 太郎 | taro@example.jp", "bare@example.jp | bare@example.jp",
                "Doe, John | john@example.com", "Doe, John | jd@example.org",
                "ＡＢＣ商事 | info@abc.example.jp",
                "O'Brien \\`id\\` \\$HOME \\#x | pat@example.com", "別人 | taro@EXAMPLE.jp"}));
  // LDIF: the two addresses of one person on one record.
  EXPECT_EQ(AbookReads("ldif", Export(kExportLdif, "book.ldif"), home),
            (std::vector<std::string>{
                "山田 太郎 | taro@example.jp", "bare@example.jp | bare@example.jp",
                "Doe, John | john@example.com,jd@example.org", "ＡＢＣ商事 | info@abc.example.jp",
                weird + " | pat@example.com", "別人 | taro@EXAMPLE.jp"}));
}

TEST_F(OtherProgramsTest, MuttExpandsEveryAliasToItsOneAddress) {
  const std::string aliases = Export(kExportMuttAliases, "aliases");
  Put(home + "/muttrc", "set charset=utf-8\nsource \"" + aliases + "\"\n");
  const std::pair<const char*, std::string> expected[] = {
      {"taro", "山田 太郎 <taro@example.jp>"},
      {"bare", "bare@example.jp"},
      {"john", "\"Doe, John\" <john@example.com>"},
      {"jd", "\"Doe, John\" <jd@example.org>"},
      {"info", "ＡＢＣ商事 <info@abc.example.jp>"},
      {"pat", "O'Brien `id` $HOME #x <pat@example.com>"},
      {"taro-2", "別人 <taro@example.jp>"},  // mutt writes a domain in lower case
  };
  for (auto& [nick, address] : expected) {
    const ProgramRun r = RunProgram(
        "/usr/bin/mutt", {"-n", "-F", QString::fromStdString(home + "/muttrc"), "-A", nick}, home);
    EXPECT_EQ(r.exitCode, 0) << nick << ": " << r.err;
    // Nothing the names hold was run as a command.
    EXPECT_EQ(r.err, "") << nick;
    EXPECT_EQ(r.out, address + "\n") << nick;
  }
}

// python3-vobject on the folder and on the single file: every card with its UID, FN, EMAIL
// and NOTE; the same UIDs in both.
TEST_F(OtherProgramsTest, VobjectReadsUidsAndNamesOfFolderAndFile) {
  constexpr const char* kReader = R"(
import sys, os, vobject
paths = sys.argv[1:]
if os.path.isdir(paths[0]):
    paths = sorted(os.path.join(paths[0], n) for n in os.listdir(paths[0]))
for path in paths:
    with open(path, encoding='utf-8', newline='') as f:
        for card in vobject.readComponents(f.read()):
            note = card.note.value.replace('\n', '\\n') if hasattr(card, 'note') else ''
            print('\t'.join([card.uid.value, card.fn.value, card.email.value, note]))
)";
  const std::vector<std::string> expected = {
      CardUid("taro@example.jp") + "\t山田 太郎\ttaro@example.jp\t友人, 同僚",
      CardUid("bare@example.jp") + "\tbare@example.jp\tbare@example.jp\t",
      CardUid("john@example.com") + "\tDoe, John\tjohn@example.com\tGolf \"club\"",
      CardUid("jd@example.org") + "\tDoe, John\tjd@example.org\tGolf \"club\"",
      CardUid("info@abc.example.jp") + "\tＡＢＣ商事\tinfo@abc.example.jp\t取引先\\n2行目",
      CardUid("pat@example.com") + "\t" + kWeird + "\tpat@example.com\t",
      CardUid("taro@example.jp", 1) + "\t別人\ttaro@EXAMPLE.jp\t"};
  const std::string file = Export(kExportVCard, "book.vcf");
  const ProgramRun single =
      RunProgram("/usr/bin/python3", {"-c", kReader, QString::fromStdString(file)}, home);
  ASSERT_EQ(single.exitCode, 0) << single.err;
  EXPECT_EQ(Lines(single.out), expected);
  const std::string cards = Export(kExportVCardFolder, "cards");
  const ProgramRun folderRun =
      RunProgram("/usr/bin/python3", {"-c", kReader, QString::fromStdString(cards)}, home);
  ASSERT_EQ(folderRun.exitCode, 0) << folderRun.err;
  EXPECT_EQ(Sorted(Lines(folderRun.out)), Sorted(expected));
}

// Python's csv module (an RFC 4180 reader) on each CSV export: every row as long as the
// heading line, the fields each entry put there.
TEST_F(OtherProgramsTest, PythonCsvReadsEveryCsvExport) {
  constexpr const char* kReader = R"(
import sys, csv
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    rows = list(csv.reader(f))
heading = rows[0]
for row in rows[1:]:
    assert len(row) == len(heading), row
    print('\t'.join(row[heading.index(c)].replace('\n', '\\n') for c in sys.argv[2:]))
)";
  struct Case {
    int type;
    const char* file;
    QStringList columns;
    std::vector<std::string> rows;
  };
  const std::string weird = kWeird;
  const Case cases[] = {
      {kExportUtf8Csv,
       "utf8.csv",
       {"表示名", "電子メール アドレス", "メモ"},
       {"山田 太郎\ttaro@example.jp\t友人， 同僚", "\tbare@example.jp\t",
        "Doe， John\tjohn@example.com\tGolf \"club\"", "Doe， John\tjd@example.org\tGolf \"club\"",
        "ＡＢＣ商事\tinfo@abc.example.jp\t取引先\\n2行目", weird + "\tpat@example.com\t",
        "別人\ttaro@EXAMPLE.jp\t"}},
      {kExportGoogleCsv,
       "google.csv",
       {"First Name", "Last Name", "E-mail 1 - Value", "Notes", "Labels"},
       {"太郎\t山田\ttaro@example.jp\t友人, 同僚\t* myContacts",
        "\t\tbare@example.jp\t\t* myContacts",
        "John\tDoe\tjohn@example.com\tGolf \"club\"\t* myContacts",
        "John\tDoe\tjd@example.org\tGolf \"club\"\t* myContacts",
        "\tＡＢＣ商事\tinfo@abc.example.jp\t取引先\\n2行目\t* myContacts",
        "\t" + weird + "\tpat@example.com\t\t* myContacts",
        "\t別人\ttaro@EXAMPLE.jp\t\t* myContacts"}},
      {kExportThunderbirdCsv,
       "thunderbird.csv",
       {"Display Name", "First Name", "Last Name", "Primary Email", "Secondary Email", "Notes"},
       {"山田 太郎\t太郎\t山田\ttaro@example.jp\t\t友人, 同僚", "\t\t\tbare@example.jp\t\t",
        "Doe, John\tJohn\tDoe\tjohn@example.com\tjd@example.org\tGolf \"club\"",
        "ＡＢＣ商事\t\tＡＢＣ商事\tinfo@abc.example.jp\t\t取引先\\n2行目",
        weird + "\t\t" + weird + "\tpat@example.com\t\t", "別人\t\t別人\ttaro@EXAMPLE.jp\t\t"}},
  };
  for (const Case& c : cases) {
    const std::string path = Export(c.type, c.file);
    const ProgramRun r =
        RunProgram("/usr/bin/python3",
                   QStringList{"-c", kReader, QString::fromStdString(path)} + c.columns, home);
    ASSERT_EQ(r.exitCode, 0) << c.file << ": " << r.err;
    EXPECT_EQ(Lines(r.out), c.rows) << c.file;
  }
}

}  // namespace
