// A full disk, a read-only folder and a lost lock during a save, an export, an import and a
// registration: the report each shows, and the file left as it was.
#include <sys/stat.h>

#include <QPushButton>
#include <filesystem>
#include <memory>

#include "addressbook/bookformat.h"
#include "addressbook/exchange.h"
#include "dialogs/controls.h"
#include "hardening.h"
#include "platform/codepage.h"
#include "registry/registrations.h"
#include "support/install.h"
#include "support/losttemporary.h"
#include "support/smallfs.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"

namespace {

// An operation made ready on files in a folder, run once the fault is in place.
struct Prepared {
  std::string file;                          // must keep its bytes
  std::function<std::string()> run;          // the messages shown, "text|title" per line
  std::shared_ptr<void> keep;                // what the step needs to stay alive
  std::function<std::string()> fileContent;  // how to read the file (bytes by default)
};

struct Operation {
  const char* name;
  // The files in folder; definition is the TaviCust.opt the operation reads when it runs.
  std::function<Prepared(const std::string& folder, const std::string& definition)> prepare;
  const char* message;
  const char* title;
  std::size_t sizeLimit;  // below every file the operation writes (above the import's backup)
  bool namesFile;         // whether a failed write of its file adds a line naming file and reason
};

// The reports shown (messages with only an OK button), not the questions before them.
std::string MessagesOf(const ScriptedDialogs& dialogs) {
  std::string out;
  for (const DialogCall& c : dialogs.Messages())
    if (c.buttons == MsgButtons::Ok) out += c.text + "|" + c.title + "\n";
  return out;
}

std::string BuiltDefinition() { return std::string(TAVI_BINARY_DIR) + "/TaviCust.opt"; }

// A small book (its backup fits under the size limit below), a CSV whose book does not.
void WriteBookAndCsv(const std::string& folder) {
  std::string book;
  AppendNewFormatRecord(book, "a@example.jp", ToCp932("メモ"));
  WriteBytes(folder + "/Address.lst", book);
  std::string csv = ToCp932("表示名,電子メール アドレス,メモ\r\n");
  for (int i = 0; i < 20; ++i)
    csv += ToCp932("名前" + std::to_string(i) + ",n" + std::to_string(i) + "@example.jp,新\r\n");
  WriteBytes(folder + "/in.csv", csv);
}

Prepared PrepareSave(const std::string& folder, const std::string&) {
  auto install = std::make_shared<TestInstall>();
  WriteBytes(folder + "/Tavi.ini", ToCp932("[GENERAL]\r\nSaveMsg=1\r\nOther=値\r\n"));
  WriteBytes(install->OwnIni(), "[General]\r\nVer=10402\r\nTaviDir=" + folder + "/\r\n");
  auto window = std::shared_ptr<frmMain>(install->MakeWindow());
  EXPECT_EQ(window->Startup(), StartupResult::Ready);
  window->SuppressOwnSave = true;
  auto* comOK = Control<QPushButton>(window.get(), "comOK");
  EXPECT_NE(comOK, nullptr);
  auto keep = std::make_shared<std::pair<std::shared_ptr<TestInstall>, std::shared_ptr<frmMain>>>(
      install, window);
  return {folder + "/Tavi.ini",
          [install, comOK] {
            install->dialogs.Clear();
            if (comOK) comOK->click();
            return MessagesOf(install->dialogs);
          },
          keep,
          {}};
}

Prepared PrepareExport(const std::string& folder, const std::string& definition) {
  WriteBookAndCsv(folder);
  WriteBytes(folder + "/out.csv", "previous export\r\n");
  return {folder + "/out.csv",
          [folder, definition] {
            ScriptedDialogs dialogs;
            dialogs.AnswerText(folder + "/out.csv");
            ExportAddressBook({folder + "/", false, definition, &dialogs});
            return MessagesOf(dialogs);
          },
          nullptr,
          {}};
}

Prepared PrepareImport(const std::string& folder, const std::string& definition) {
  WriteBookAndCsv(folder);
  return {folder + "/Address.lst",
          [folder, definition] {
            ScriptedDialogs dialogs;
            dialogs.Answer(MsgResult::Yes);
            dialogs.AnswerText(folder + "/in.csv");
            dialogs.AnswerPreview(true);
            ImportAddressBook({folder + "/", false, definition, &dialogs});
            return MessagesOf(dialogs);
          },
          nullptr,
          {}};
}

Prepared PrepareRegistration(const std::string& folder, const std::string&) {
  const std::string path = folder + "/registry.sqlite";
  {
    // Something registered before, so that there is a store to keep.
    SqliteRegistryStore store(path);
    HKEY key = 0;
    EXPECT_EQ(store.CreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Clients\\Mail", 0, KEY_ALL_ACCESS,
                                &key, nullptr),
              ERROR_SUCCESS);
    const std::string other = "Other Mail";
    store.SetValueEx(key, "", REG_SZ, reinterpret_cast<const unsigned char*>(other.data()),
                     static_cast<std::uint32_t>(other.size()));
    store.CloseKey(key);
  }
  return {path,
          [path] {
            SqliteRegistryStore store(path);
            ScriptedDialogs dialogs;
            dialogs.Answer(MsgResult::No);
            MailRegistration mail(store, dialogs, [] { return std::string("/opt/tavi/"); });
            mail.Click(RegistrationAction::Register, ClientKind::Tavi);
            return MessagesOf(dialogs);
          },
          nullptr,
          [path] {
            SqliteRegistryStore store(path);
            RegistrySnapshot snapshot = TakeSnapshot(store);
            std::string out;
            for (const auto& [key, values] : snapshot)
              for (const auto& [name, value] : values) out += key + "|" + name + "=" + value + "\n";
            return out;
          }};
}

const Operation kOperations[] = {
    {"Save", PrepareSave, "設定の書き込みに失敗しました", "Tavi カスタマイザ [失敗]", 16, true},
    {"Export", PrepareExport, "エクスポートに失敗しました", "Tavi カスタマイザ [失敗]", 16, true},
    {"Import", PrepareImport, "インポートに失敗しました", "Tavi カスタマイザ [失敗]", 32, true},
    {"Registration", PrepareRegistration,
     "レジストリの書き込みに失敗しました。\r\n権限がないなどの可能性があります",
     "Tavi カスタマイザ [エラー]", 16, false},
};

// The report an operation shows when the write of its file failed for reason.
std::string Shown(const Operation& op, const Prepared& prepared, const std::string& reason) {
  std::string text = op.message;
  if (op.namesFile) text += "\n" + prepared.file + ": " + reason;
  return text + "|" + op.title + "\n";
}

void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }

std::string Content(const Prepared& p) {
  return p.fileContent ? p.fileContent() : ReadBytes(p.file);
}

class Faults : public ::testing::TestWithParam<Operation> {};

}  // namespace

// Files may not grow past a few bytes: the writes the operation makes fail as on a full disk.
TEST_P(Faults, FullDiskShowsTheFailureAndKeepsThePreviousFile) {
  const Operation& op = GetParam();
  TempDir dir;
  Prepared prepared = op.prepare(dir.path(), BuiltDefinition());
  const std::string before = Content(prepared);
  const std::string beforeBytes = ReadBytes(prepared.file);
  ChildOutcome outcome =
      RunWithFileSizeLimit(op.sizeLimit, [&](int fd) { Report(fd, prepared.run()); });
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.output, Shown(op, prepared, "ファイルが大きすぎます"));
  EXPECT_EQ(Content(prepared), before);
  EXPECT_EQ(ReadBytes(prepared.file), beforeBytes);
}

TEST_P(Faults, ReadOnlyFolderShowsTheFailureAndKeepsThePreviousFile) {
  const Operation& op = GetParam();
  ReadOnlyFolder folder;
  if (!folder.Usable()) GTEST_SKIP() << "no way to make a folder read-only here";
  Prepared prepared = op.prepare(folder.path(), BuiltDefinition());
  const std::string beforeBytes = ReadBytes(prepared.file);
  ASSERT_TRUE(folder.MakeReadOnly());
  // A read-only mount refuses everyone; without one the files' own mode bits are closed.
  EXPECT_EQ(prepared.run(),
            Shown(op, prepared,
                  folder.Mounted() ? "書き込み権限がありません" : "読み取り専用のファイルです"));
  EXPECT_EQ(ReadBytes(prepared.file), beforeBytes);
}

// The same operations on a file system that is full (a small tmpfs, as root) and with a
// temporary file that another program takes before its rename, ignoring its lock.
class WriteFailures : public ::testing::TestWithParam<Operation> {};

TEST_P(WriteFailures, AFullDiskIsNamedAndThePreviousFileKept) {
  const Operation& op = GetParam();
  SmallFileSystem fs;
  Prepared prepared = op.prepare(fs.path(), BuiltDefinition());
  const std::string beforeBytes = ReadBytes(prepared.file);
  if (fs.Mounted()) {
    ASSERT_TRUE(fs.Fill());
    EXPECT_EQ(prepared.run(), Shown(op, prepared, "ディスクの空きがありません"));
  } else {
    // A user cannot mount a file system: a file-size limit is the nearest to a full disk.
    const ChildOutcome outcome =
        RunWithFileSizeLimit(op.sizeLimit, [&](int fd) { Report(fd, prepared.run()); });
    EXPECT_EQ(outcome.output, Shown(op, prepared, "ファイルが大きすぎます"));
  }
  EXPECT_EQ(ReadBytes(prepared.file), beforeBytes);
}

TEST_P(WriteFailures, ALostLockIsNamedAndThePreviousFileKept) {
  const Operation& op = GetParam();
  TempDir dir;
  Prepared prepared = op.prepare(dir.path(), BuiltDefinition());
  const std::string beforeBytes = ReadBytes(prepared.file);
  std::string shown;
  const int taken = LoseTemporaryFiles::Taken();
  {
    LoseTemporaryFiles careless;
    shown = prepared.run();
  }
  EXPECT_GT(LoseTemporaryFiles::Taken(), taken);
  EXPECT_EQ(shown, Shown(op, prepared, "ファイルがほかのプログラムに使われています"));
  EXPECT_EQ(ReadBytes(prepared.file), beforeBytes);
}

// A writable file in a folder that takes no new file, as a user meets it (root ignores mode
// bits, so the operation runs as an unprivileged user): the file is rewritten in place with the
// bytes the same operation writes in an open folder, and the same messages are shown.
// The registry store is left out: its journal needs the folder. The unprivileged user reads
// a copy of the definition file in the shared folder: the build folder may be closed to it.
class InPlace : public ::testing::TestWithParam<Operation> {};

TEST_P(InPlace, WritableFileInAReadOnlyFolderIsWrittenInPlace) {
  const Operation& op = GetParam();
  SharedTempDir shared;
  ASSERT_FALSE(shared.path().empty());
  const std::string definition = shared.File("TaviCust.opt");
  std::filesystem::copy_file(BuiltDefinition(), definition);
  ASSERT_EQ(::chmod(definition.c_str(), 0644), 0);
  std::string bytes[2], messages[2], names[2];
  for (int readOnly = 0; readOnly < 2; ++readOnly) {
    const std::string folder = shared.File(readOnly ? "closed" : "open");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    Prepared prepared = op.prepare(folder, definition);
    const std::string beforeBytes = ReadBytes(prepared.file);
    messages[readOnly] = RunUnprivileged({folder}, [&] {
      if (readOnly && ::chmod(folder.c_str(), 0555) != 0) return std::string("chmod failed");
      return prepared.run();
    });
    bytes[readOnly] = ReadBytes(prepared.file);
    EXPECT_NE(bytes[readOnly], beforeBytes) << (readOnly ? "closed" : "open");
    for (auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename().string() != std::string("Address.lst.bak"))
        names[readOnly] += e.path().filename().string() + " ";
  }
  // The import's completion message names the backup it made in the open folder; the closed
  // folder took none, and its message leaves that line out.
  const std::string backupLine =
      "\r\n以前のアドレス帳: " + shared.File("open") + "/Address.lst.bak";
  std::string open = messages[0];
  if (auto at = open.find(backupLine); at != std::string::npos) open.erase(at, backupLine.size());
  EXPECT_EQ(messages[1], open);
  EXPECT_EQ(bytes[1], bytes[0]);
  // No temporary file is left, and the closed folder got no new file (the import's backup
  // copy included: it cannot be made there, and the import goes on without it).
  EXPECT_EQ(names[1], names[0]);
  EXPECT_FALSE(std::filesystem::exists(shared.File("closed/Address.lst.bak")));
}

INSTANTIATE_TEST_SUITE_P(Hardening, Faults, ::testing::ValuesIn(kOperations),
                         [](const auto& test) { return std::string(test.param.name); });
INSTANTIATE_TEST_SUITE_P(Hardening, WriteFailures,
                         ::testing::Values(kOperations[0], kOperations[1], kOperations[2]),
                         [](const auto& test) { return std::string(test.param.name); });
INSTANTIATE_TEST_SUITE_P(Hardening, InPlace,
                         ::testing::Values(kOperations[0], kOperations[1], kOperations[2]),
                         [](const auto& test) { return std::string(test.param.name); });
