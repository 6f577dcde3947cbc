// tavicust book show / export / import against a copy of the demo book: the files it writes are
// the ones the window's export and import write for the same choices.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <map>

#include "addressbook/bookformat.h"
#include "addressbook/exchange.h"
#include "commands/command_fixture.h"
#include "support/scripted_dialogs.h"

namespace {

// A demo file as the client keeps it: CP932 with CR LF.
std::string DemoFile(const char* name) {
  std::string text = ReadBytes(std::string(TAVI_SOURCE_DIR) + "/demo/" + name);
  // The CR goes in before the conversion: in UTF-8 a '\n' byte is never part of a longer
  // character. "a\nb" becomes "a\r\nb"; the demo file must have bare line feeds, as an existing CR
  // would be doubled.
  std::string crlf;
  for (char ch : text) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  return ToCp932(crlf);
}

std::string Fixture(const char* name) {
  return std::string(TAVI_SOURCE_DIR) + "/tests/fixtures/addressbook/" + name;
}

// Keeps two clients that start with the same book: the tool works on client, the window's
// functions on reference. A test makes the same choice on both sides and compares the bytes, so
// neither side can influence the other.
class BookCommand : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    WriteBytes(Book(), DemoFile("Address.lst.txt"));
    WriteBytes(reference.File("Tavi.ini"), DemoIni());
    WriteBytes(reference.File("Address.lst"), DemoFile("Address.lst.txt"));
  }
  std::string Book() const { return client.File("Address.lst"); }
  AddressExchange WindowExchange(Dialogs& dialogs) const {
    // Holds a pointer to dialogs, so the caller's object has to outlive the export or import.
    return {reference.path() + "/", false, ShippedDefinition(), &dialogs};
  }
  // The book the window's import leaves for the file, in a client of its own.
  std::string WindowImport(const std::string& file) {
    // Answers the import's question with Yes, names the file and accepts the preview. This
    // replaces the book in reference, so a later WindowExport in the same test would export the
    // imported entries.
    ScriptedDialogs dialogs;
    dialogs.Answer(MsgResult::Yes);
    dialogs.AnswerFile(file, 1);
    dialogs.AnswerPreview(true);
    EXPECT_TRUE(ImportAddressBook(WindowExchange(dialogs)));
    return ReadBytes(reference.File("Address.lst"));
  }
  // The file the window's export writes with the save dialog's filter entry (a folder of
  // cards as its names and bytes).
  std::string WindowExport(const std::string& name, int filterEntry) {
    ScriptedDialogs dialogs;
    // The prefix keeps the window's result beside the tool's in the same folder and leaves the
    // suffix alone, which matters where the format is chosen by the name.
    const std::string target = out.File(("window-" + name).c_str());
    dialogs.AnswerFile(target, filterEntry);
    EXPECT_TRUE(ExportAddressBook(WindowExchange(dialogs)));
    return Contents(target);
  }
  static std::string Contents(const std::string& path) {
    if (!std::filesystem::is_directory(path)) return ReadBytes(path);
    // A directory is listed in no fixed order; the map sorts the cards by name, so two folders
    // with equal cards give equal strings.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(path))
      files[e.path().filename().string()] = ReadBytes(e.path().string());
    std::string all;
    for (const auto& [file, bytes] : files) all += file + "\n" + bytes + "\n";
    return all;
  }

  TempDir reference, out;
};

TEST_F(BookCommand, ShowListsTheEntriesOfTheBook) {
  const ToolRun run = Tool({"book", "show", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
  EXPECT_EQ(answer["layout"].toString(), "Address.lst");
  const QJsonArray entries = answer["entries"].toArray();
  std::string text;
  ASSERT_TRUE(ReadTextFile(Book(), text));
  // Has to stop the test on a mismatch, because the first entry is read next.
  ASSERT_EQ(static_cast<std::size_t>(entries.size()), ReadBookEntries(text, true).size());
  EXPECT_EQ(entries[0].toObject()["address"].toString(),
            QString::fromUtf8("山田 太郎 <taro@example.jp>"));
  EXPECT_EQ(entries[0].toObject()["comment"].toString(), QString::fromUtf8("自宅のアドレス"));
}

TEST_F(BookCommand, ExportWritesWhatTheWindowsExportWritesForEachFormat) {
  struct Case {
    const char* name;
    const char* format;  // nullptr: chosen by the name
    int filterEntry;
  };
  using namespace addressbook_text;
  // Both sides get the same choice, once as --format and once as the dialog's filter entry. Each
  // result is read back under exactly the given name, so "cards.txt" keeps its .txt although the
  // format is vcard, and "aliases" and "cards" get no suffix.
  const Case cases[] = {
      {"book.csv", "csv", 1},
      {"utf8.csv", "csv-utf8", kExportUtf8Csv},
      {"cards.txt", "vcard", kExportVCard},
      {"cards", "vcard-folder", kExportVCardFolder},
      {"google.csv", "csv-google", kExportGoogleCsv},
      {"thunderbird.csv", "csv-thunderbird", kExportThunderbirdCsv},
      {"book.ldif", "ldif", kExportLdif},
      {"aliases", "mutt", kExportMuttAliases},
      {"plain.csv", nullptr, kExportAll},
      {"cards.vcf", nullptr, kExportAll},
      {"by-name.ldif", nullptr, kExportAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = out.File(c.name);
    QStringList args{"book", "export", QString::fromStdString(target), "--json"};
    // Without a format the last three cases are told apart by .csv, .vcf and .ldif alone, as with
    // the window's kExportAll.
    if (c.format) args << "--format" << c.format;
    const ToolRun run = Tool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Contents(target), WindowExport(c.name, c.filterEntry));
    // Two empty results would also be equal, so the comparison above needs this check.
    EXPECT_FALSE(Contents(target).empty());
  }
  // A name without its type's suffix gets it, as the dialog gives it.
  const ToolRun ldif = Tool(
      {"book", "export", QString::fromStdString(out.File("plain")), "--format", "ldif", "--json"});
  ASSERT_EQ(ldif.status, 0) << ldif.err;
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(ldif.out))
                .object()["file"]
                .toString()
                .toStdString(),
            out.File("plain.ldif"));
  // book.ldif was written by the loop above, so this comparison depends on that case having run.
  EXPECT_EQ(ReadBytes(out.File("plain.ldif")), ReadBytes(out.File("book.ldif")));
  EXPECT_EQ(ReadBytes(Book()), DemoFile("Address.lst.txt"));
  // An unknown format is a usage error.
  EXPECT_EQ(
      Tool({"book", "export", QString::fromStdString(out.File("x.xml")), "--format", "xml"}).status,
      2);
}

TEST_F(BookCommand, ImportWithoutATerminalNeedsYesAndThenWritesTheWindowsBook) {
  const std::string csv = Fixture("oe_japanese.csv");
  const ToolRun refused = Tool({"book", "import", QString::fromStdString(csv)});
  EXPECT_EQ(refused.status, 4) << refused.err;
  EXPECT_NE(refused.err.find("--yes"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadBytes(Book()), DemoFile("Address.lst.txt"));
  // The refusal comes before the backup step, so not even a copy of the book is made.
  EXPECT_FALSE(std::filesystem::exists(Book() + ".bak"));
  // The second argument sets the language of the run. The refusal still reads the file and reports
  // its three entries, so the user sees what --yes would confirm.
  const ToolRun japanese = Tool({"book", "import", QString::fromStdString(csv)}, "ja_JP.UTF-8");
  EXPECT_EQ(japanese.status, 4);
  EXPECT_NE(japanese.err.find("件数: 3"), std::string::npos) << japanese.err;
  EXPECT_NE(japanese.err.find("--yes で確認してください"), std::string::npos) << japanese.err;
  EXPECT_EQ(ReadBytes(Book()), DemoFile("Address.lst.txt"));

  const ToolRun run = Tool({"book", "import", QString::fromStdString(csv), "--yes", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
  EXPECT_TRUE(answer["changed"].toBool());
  EXPECT_EQ(answer["preview"].toObject()["format"].toString(), "Outlook Express");
  EXPECT_EQ(answer["preview"].toObject()["entries"].toInt(), 3);
  // The reference client still has the demo book at this point, so both imports start from the
  // same state.
  EXPECT_EQ(ReadBytes(Book()), WindowImport(csv));
  // The previous book is kept as the window keeps it: beside it and as a generation.
  EXPECT_EQ(ReadBytes(Book() + ".bak"), DemoFile("Address.lst.txt"));
  // Exactly one generation: the two refused runs before must not have kept any.
  const ToolRun history = Tool({"history", "list", "--file", "book", "--json"});
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(history.out))
                .object()["generations"]
                .toArray()
                .size(),
            1);
}

TEST_F(BookCommand, AVCardFileIsReadAsTheWindowReadsIt) {
  const std::string vcf = out.File("friends.vcf");
  WriteBytes(vcf,
             "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:佐藤 一郎\r\nEMAIL:ichiro@example.jp\r\n"
             "NOTE:同僚\r\nEND:VCARD\r\n");
  const ToolRun run = Tool({"book", "import", QString::fromStdString(vcf), "--yes"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBytes(Book()), WindowImport(vcf));
  // Guards against both sides agreeing on a book without the new entry. The card is UTF-8 but the
  // book is CP932, hence the conversion back.
  EXPECT_NE(FromCp932(ReadBytes(Book())).find("ichiro@example.jp"), std::string::npos);
}

TEST_F(BookCommand, MergeAddsTheNewEntriesOnceAndIsRefusedWhereTheImportOffersNoAdding) {
  const std::string book = ReadBytes(Book());
  const std::string vcf = out.File("friends.vcf");
  WriteBytes(vcf,
             "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:佐藤 一郎\r\nEMAIL:ichiro@example.jp\r\n"
             "END:VCARD\r\n");
  // Adding needs the confirmation just as replacing does.
  EXPECT_EQ(Tool({"book", "import", QString::fromStdString(vcf), "--merge"}).status, 4);
  EXPECT_EQ(ReadBytes(Book()), book);
  // A dry run (Ansible's check mode) shows the preview, says it would change the book, and
  // writes nothing.
  const ToolRun dry = Tool(
      {"book", "import", QString::fromStdString(vcf), "--merge", "--yes", "--dry-run", "--json"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_TRUE(
      QJsonDocument::fromJson(QByteArray::fromStdString(dry.out)).object()["changed"].toBool());
  // "changed" only announces the change here; neither the book nor a backup may be touched.
  EXPECT_EQ(ReadBytes(Book()), book);
  EXPECT_FALSE(std::filesystem::exists(Book() + ".bak"));
  const ToolRun run = Tool({"book", "import", QString::fromStdString(vcf), "--merge", "--yes"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string merged = ReadBytes(Book());
  // Merging appends: the old bytes come first, unchanged, so everything from book.size() on is
  // what the import added.
  EXPECT_EQ(merged.substr(0, book.size()), book);
  EXPECT_NE(FromCp932(merged.substr(book.size())).find("ichiro@example.jp"), std::string::npos);
  // The same file again adds nothing: its address is in the book now.
  ASSERT_EQ(Tool({"book", "import", QString::fromStdString(vcf), "--merge", "--yes"}).status, 0);
  EXPECT_EQ(ReadBytes(Book()), merged);
  // The client's own CSV replaces the book only.
  const ToolRun own = Tool(
      {"book", "import", QString::fromStdString(Fixture("oe_japanese.csv")), "--merge", "--yes"});
  // Status 1 and not 2: the options are valid together, as the vCard above shows, and it is this
  // file's format that rules out adding.
  EXPECT_EQ(own.status, 1) << own.err;
  EXPECT_EQ(ReadBytes(Book()), merged);
}

TEST_F(BookCommand, ARunningClientOrABadFileLeavesTheBookAsItWas) {
  EXPECT_EQ(
      Tool({"book", "import", QString::fromStdString(out.File("missing.csv")), "--yes"}).status, 1);
  // An empty file exists and can be opened, so it fails later than the missing one but with the
  // same status.
  const std::string empty = out.File("empty.csv");
  WriteBytes(empty, "");
  EXPECT_EQ(Tool({"book", "import", QString::fromStdString(empty), "--yes"}).status, 1);
  // More than one file is a usage error, found without either file existing.
  EXPECT_EQ(Tool({"book", "import", "a.csv", "b.csv"}).status, 2);

  // Declared outside the block so that the result outlives the running client.
  ToolRun run;
  {
    ClientProcess running(client, "Tavi.exe");
    // Without a running client this confirmed import would go through, and the test would say
    // nothing about the refusal.
    ASSERT_TRUE(running.Started());
    run = Tool({"book", "import", QString::fromStdString(Fixture("oe_japanese.csv")), "--yes"});
  }
  EXPECT_EQ(run.status, 3) << run.err;
  // Checked once at the end, which covers every failed attempt above, not only the one with status
  // 3.
  EXPECT_EQ(ReadBytes(Book()), DemoFile("Address.lst.txt"));
}

}  // namespace
