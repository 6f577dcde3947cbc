// Saves, imports and registrations killed with SIGKILL at random moments: the files afterwards.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <filesystem>
#include <random>

#include "addressbook/bookformat.h"
#include "addressbook/exchange.h"
#include "dialogs/controls.h"
#include "hardening.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "profile/ini.h"
#include "registry/registrations.h"
#include "support/install.h"
#include "support/tempdir.h"

using namespace std::chrono;

namespace {

// Enough rounds to land in every phase of a write; each round is bounded by the work's
// own duration, so the whole file stays within a few seconds.
constexpr int kRounds = 30;

std::string KeyName(int section, int key) {
  return "Key" + std::to_string(section) + "_" + std::to_string(key);
}

// A large client profile: sections of unknown keys with Japanese values and a comment.
std::string LargeProfile(int sections, int keys, const std::string& prefix) {
  std::string utf8 = "; 大きな設定ファイル\r\n";
  for (int s = 0; s < sections; ++s) {
    utf8 += "[Section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < keys; ++k)
      utf8 += KeyName(s, k) + "=" + prefix + "値" + std::to_string(s * keys + k) + "\r\n";
  }
  return ToCp932(utf8);
}

// Every line of after is the line of before or of complete, in the same place.
void ExpectEachLineOldOrNew(const std::string& after, const std::string& before,
                            const std::string& complete, int* changedLines) {
  auto a = CrLfLines(after), b = CrLfLines(before), c = CrLfLines(complete);
  ASSERT_EQ(b.size(), c.size());
  ASSERT_EQ(a.size(), b.size()) << "lines were lost or added";
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) ++*changedLines;
    ASSERT_TRUE(a[i] == b[i] || a[i] == c[i]) << "line " << i << ": " << FromCp932(a[i]);
  }
}

std::vector<std::string> OwnTemporaryFiles(const std::string& folder) {
  std::vector<std::string> found;
  for (auto& e : std::filesystem::directory_iterator(folder))
    if (IsOwnTemporaryFileName(e.path().filename().string()))
      found.push_back(e.path().filename().string());
  return found;
}

microseconds Elapsed(steady_clock::time_point since) {
  return duration_cast<microseconds>(steady_clock::now() - since);
}

class KillTest : public ::testing::Test {
 protected:
  microseconds RandomDelay(microseconds upTo) {
    std::uniform_int_distribution<long> pick(0, std::max<long>(1, upTo.count()));
    return microseconds(pick(random_));
  }
  std::mt19937 random_{20261220};
};

}  // namespace

TEST_F(KillTest, ProfileWritesLeaveEveryKeyOldOrNew) {
  TempDir dir;
  const std::string ini = dir.File("Tavi.ini");
  const std::string before = LargeProfile(20, 200, "古い");
  const auto writeAll = [&](int fd) {
    for (int s = 0; s < 20; ++s)
      for (int k = 0; k < 200; ++k)
        WriteIni(ini, "Section" + std::to_string(s), KeyName(s, k),
                 "新しい値" + std::to_string(s * 200 + k));
    Report(fd, "done");
  };
  WriteBytes(ini, before);
  // A complete run gives the new file, and how long a run of writes lasts here.
  auto start = steady_clock::now();
  auto finished = RunInChild([&](int fd) {
    for (int s = 0; s < 20; ++s)
      for (int k = 0; k < 200; k += 40)
        WriteIni(ini, "Section" + std::to_string(s), KeyName(s, k), "x");
    Report(fd, "done");
  });
  ASSERT_EQ(finished.output, "done");
  const microseconds hundredWrites = Elapsed(start);
  // Each write replaces only its own line, with the value written.
  const std::string complete = LargeProfile(20, 200, "新しい");

  int changed = 0, roundsWithChanges = 0;
  for (int round = 0; round < kRounds; ++round) {
    WriteBytes(ini, before);
    ChildOutcome outcome = RunInChild(writeAll, RandomDelay(hundredWrites / 4));
    EXPECT_NE(outcome.output, "done") << "round " << round;
    int changedNow = 0;
    ExpectEachLineOldOrNew(ReadBytes(ini), before, complete, &changedNow);
    if (changedNow > 0) ++roundsWithChanges;
    changed += changedNow;
    // The profile layer still reads the file: the first key and the last one.
    EXPECT_NE(ReadIni(ini, "Section0", "Key0_0", "<missing>"), "<missing>");
    EXPECT_NE(ReadIni(ini, "Section19", "Key19_199", "<missing>"), "<missing>");
    if (HasFailure()) break;
  }
  // The kills landed between writes, not only before the first one.
  EXPECT_GT(roundsWithChanges, 0);
  EXPECT_GT(changed, 0);
}

TEST_F(KillTest, SettingsSaveOfTheWindowLeavesTheOldFileOrTheNewOne) {
  TestInstall install;
  const std::string ini = install.clientDir.File("Tavi.ini");
  WriteBytes(ini, ToCp932("[GENERAL]\r\nSaveMsg=1\r\n") + LargeProfile(10, 300, "未知"));
  install.WriteReadyOwnIni();
  auto window = install.MakeWindow();
  ASSERT_EQ(window->Startup(), StartupResult::Ready);
  auto* comOK = Control<QPushButton>(window.get(), "comOK");
  ASSERT_NE(comOK, nullptr);
  const auto save = [&](int fd) {
    comOK->click();
    Report(fd, "saved");
  };
  // A first save writes every key, so that the save after the changes below only replaces
  // lines that exist. It is the window's own, so that the children's saves below find the
  // file as the window last wrote it and ask nothing.
  comOK->click();
  const std::string before = ReadBytes(ini);

  for (QCheckBox* box : window->findChildren<QCheckBox*>()) box->toggle();
  for (QLineEdit* text : window->findChildren<QLineEdit*>())
    if (!text->isReadOnly()) text->setText(text->text() + "9");
  install.dialogs.Clear();
  auto start = steady_clock::now();
  ASSERT_EQ(RunInChild(save).output, "saved");
  const microseconds saveTime = Elapsed(start);
  const std::string complete = ReadBytes(ini);
  ASSERT_NE(complete, before);

  // The save replaces the file once, so a kill leaves the whole old file or the whole new
  // one. Kills are spread over twice the save's time so that both outcomes occur.
  int oldFiles = 0, newFiles = 0;
  for (int round = 0; round < kRounds; ++round) {
    WriteBytes(ini, before);
    RunInChild(save, RandomDelay(saveTime * 2));
    const std::string after = ReadBytes(ini);
    ASSERT_TRUE(after == before || after == complete) << "round " << round << ": a mixed file";
    ++(after == before ? oldFiles : newFiles);
    EXPECT_EQ(ReadIni(ini, "Section9", "Key9_299", "<missing>"), "未知値2999");
  }
  EXPECT_GT(newFiles, 0);
  EXPECT_GT(oldFiles, 0);
  window->SuppressOwnSave = true;
  window.reset();
  // A killed save may leave its temporary file; the next start removes it.
  ASSERT_NE(install.StartWindow(), nullptr);
  EXPECT_EQ(OwnTemporaryFiles(install.clientDir.path()), std::vector<std::string>{});
}

TEST_F(KillTest, CloseLeavesTheOldOwnSettingsOrTheNewOnes) {
  TestInstall install;
  install.WriteReadyOwnIni();
  const std::string own = install.OwnIni();
  const std::string before = ReadBytes(own);
  auto window = install.MakeWindow();
  ASSERT_EQ(window->Startup(), StartupResult::Ready);
  // The close writes eight keys; most of them are new lines here.
  window->Own.Host = "proxy.example.jp";
  window->Own.Port = 8080;
  const auto close = [&](int fd) {
    window->close();
    Report(fd, "closed");
  };
  auto start = steady_clock::now();
  ASSERT_EQ(RunInChild(close).output, "closed");
  const microseconds closeTime = Elapsed(start);
  const std::string complete = ReadBytes(own);
  ASSERT_NE(complete, before);

  // The keys are replaced together, so a kill leaves the whole old file or the whole new one.
  int oldFiles = 0, newFiles = 0;
  for (int round = 0; round < kRounds; ++round) {
    WriteBytes(own, before);
    RunInChild(close, RandomDelay(closeTime * 2));
    const std::string after = ReadBytes(own);
    ASSERT_TRUE(after == before || after == complete) << "round " << round << ": a mixed file";
    ++(after == before ? oldFiles : newFiles);
  }
  EXPECT_GT(newFiles, 0);
  EXPECT_GT(oldFiles, 0);
  window->SuppressOwnSave = true;
}

TEST_F(KillTest, AddressBookImportLeavesTheOldBookOrTheNewOne) {
  TempDir dir;
  const std::string folder = dir.path() + "/";
  const std::string book = folder + "Address.lst";
  const std::string csv = folder + "in.csv";
  const std::string definition = folder + "TaviCust.opt";
  WriteBytes(definition, ToCp932("[General]\r\nVer=10402\r\n[CsvtoAdd]\r\nTo=表示名,\\ "
                                 "<,電子メール アドレス,\\>\r\nSubject=メモ\r\n"));
  std::string oldBook, csvText = ToCp932("表示名,電子メール アドレス,メモ\r\n");
  for (int i = 0; i < 8000; ++i) {
    AppendNewFormatRecord(oldBook, ToCp932("旧 <old" + std::to_string(i) + "@example.jp>"),
                          ToCp932("古いメモ"));
    csvText += ToCp932("新" + std::to_string(i) + ",new" + std::to_string(i) +
                       "@example.jp,新しいメモ\r\n");
  }
  WriteBytes(csv, csvText);
  const auto import = [&](int fd) {
    ScriptedDialogs dialogs;
    dialogs.Answer(MsgResult::Yes);
    dialogs.AnswerText(csv);
    dialogs.AnswerPreview(true);
    Report(fd, ImportAddressBook({folder, false, definition, &dialogs}) ? "imported" : "failed");
  };
  WriteBytes(book, oldBook);
  auto start = steady_clock::now();
  ASSERT_EQ(RunInChild(import).output, "imported");
  const microseconds importTime = Elapsed(start);
  const std::string newBook = ReadBytes(book);
  ASSERT_NE(newBook, oldBook);
  ASSERT_EQ(ReadBytes(book + ".bak"), oldBook);

  for (int round = 0; round < kRounds; ++round) {
    WriteBytes(book, oldBook);
    std::filesystem::remove(book + ".bak");
    RunInChild(import, RandomDelay(importTime));
    const std::string after = ReadBytes(book);
    ASSERT_TRUE(after == oldBook || after == newBook)
        << "round " << round << ": a mixed book of " << after.size() << " bytes";
    // Once the new book is in place its backup is the whole old book.
    if (after == newBook) {
      EXPECT_EQ(ReadBytes(book + ".bak"), oldBook);
    }
    const std::string backup = ReadBytes(book + ".bak");
    EXPECT_TRUE(backup == "<missing>" || backup == oldBook) << "round " << round;
  }
  // A start with this folder as the client's removes what killed imports left.
  TestInstall install;
  WriteBytes(folder + "Tavi.ini", "[GENERAL]\r\n");
  WriteBytes(install.OwnIni(), "[General]\r\nVer=10402\r\nTaviDir=" + folder + "\r\n");
  auto window = install.MakeWindow();
  ASSERT_EQ(window->Startup(), StartupResult::Ready);
  window->SuppressOwnSave = true;
  EXPECT_EQ(OwnTemporaryFiles(dir.path()), std::vector<std::string>{});
}

TEST_F(KillTest, RegistrationsLeaveTheStoreWholeWithEachValueOldOrNew) {
  TempDir dir;
  const std::string path = dir.File("registry.sqlite");
  // Registers the client from folder A, then alternately from B and A until killed.
  const auto registerFrom = [&](const std::string& folder) {
    SqliteRegistryStore store(path);
    ScriptedDialogs dialogs;
    dialogs.Answer(MsgResult::No);  // the client's own icon
    MailRegistration mail(store, dialogs, [folder] { return folder; });
    return mail.Click(RegistrationAction::Register, ClientKind::Tavi);
  };
  ASSERT_TRUE(registerFrom("/opt/clientA/"));
  SqliteRegistryStore reader(path);
  const RegistrySnapshot fromA = TakeSnapshot(reader);
  auto start = steady_clock::now();
  ASSERT_EQ(
      RunInChild([&](int fd) { Report(fd, registerFrom("/opt/clientB/") ? "ok" : "no"); }).output,
      "ok");
  const microseconds registerTime = Elapsed(start);
  const RegistrySnapshot fromB = TakeSnapshot(reader);
  ASSERT_NE(fromA, fromB);
  ASSERT_EQ(fromA.size(), fromB.size());

  // Between two values of one registration the store may hold some of each (a registration
  // has no rollback), but never a torn value, a lost key or a damaged database.
  for (int round = 0; round < kRounds; ++round) {
    RunInChild(
        [&](int) {
          for (;;) {
            registerFrom("/opt/clientA/");
            registerFrom("/opt/clientB/");
          }
        },
        RandomDelay(registerTime * 2));
    ASSERT_EQ(IntegrityCheck(path), "ok") << "round " << round;
    SqliteRegistryStore store(path);
    const RegistrySnapshot now = TakeSnapshot(store);
    ASSERT_EQ(now.size(), fromA.size()) << "round " << round;
    for (const auto& [key, values] : now) {
      ASSERT_TRUE(fromA.count(key)) << key;
      ASSERT_EQ(values.size(), fromA.at(key).size()) << key;
      for (const auto& [name, value] : values) {
        ASSERT_TRUE(fromA.at(key).count(name)) << key << " " << name;
        ASSERT_TRUE(value == fromA.at(key).at(name) || value == fromB.at(key).at(name))
            << key << " " << name;
      }
    }
  }
}
