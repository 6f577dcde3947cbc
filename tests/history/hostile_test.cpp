// The tool's own state folder set up by someone else or in a bad state, met through the real
// start-up and window: saves say when they could not keep the previous bytes, restores refuse
// rather than lose them, nothing is written through a planted link, and no kept file carries
// more rights than the client's file had.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "dialogs/controls.h"
#include "history/generations.h"
#include "history/restore.h"
#include "history/scripted_chooser.h"
#include "pages/pages.h"
#include "platform/ownfolder.h"
#include "profile/ini.h"
#include "support/fork.h"
#include "support/install.h"
#include "support/unprivileged.h"

namespace {

namespace fs = std::filesystem;

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

unsigned OwnerOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_uid;
}

unsigned Umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// $XDG_STATE_HOME pointed at a path of the test's for its life.
class StateHome {
 public:
  explicit StateHome(std::string path = "") : path_(path.empty() ? dir_.File("state") : path) {
    if (const char* old = std::getenv("XDG_STATE_HOME")) old_ = old;
    ::setenv("XDG_STATE_HOME", path_.c_str(), 1);
  }
  ~StateHome() {
    if (old_.empty())
      ::unsetenv("XDG_STATE_HOME");
    else
      ::setenv("XDG_STATE_HOME", old_.c_str(), 1);
  }
  StateHome(const StateHome&) = delete;
  StateHome& operator=(const StateHome&) = delete;
  const std::string& path() const { return path_; }
  std::string Own() const { return path_ + "/tavicust"; }
  TempDir& scratch() { return dir_; }

 private:
  TempDir dir_;
  std::string path_, old_;
};

const std::string kIni = "[GENERAL]\r\nSaveMsg=2\r\nFontSize=9\r\n";

// The window on a client folder, started as the user starts it.
struct Session {
  TestInstall install;
  ScriptedChooser chooser;
  std::unique_ptr<frmMain> window;

  explicit Session(const std::string& ini = kIni) {
    WriteBytes(Client(), ini);
    install.restoreChooser = &chooser;
    window = install.StartWindow();
  }
  ~Session() {
    if (window) window->SuppressOwnSave = true;
  }
  std::string Client() const { return install.clientDir.File("Tavi.ini"); }
  // A save of a changed font size through the button; the notice's text after it.
  std::string Save(const std::string& fontSize) {
    Control<QLineEdit>(window.get(), "txtFontSize")->setText(QString::fromStdString(fontSize));
    Control<QPushButton>(window.get(), "comOK")->click();
    EXPECT_EQ(ReadIni(Client(), "GENERAL", "FontSize", ""), fontSize);
    return window->findChild<QLabel*>("lblWritten")->text().toStdString();
  }
  void OpenRestoreList() { window->findChild<QAction*>("actRestore")->trigger(); }
  // The line of page その他 that says why nothing can be kept, "" when it is hidden.
  std::string StateLine() {
    QLabel* line = window->pages.other->lblStateFolder;
    return line->isHidden() ? "" : line->toolTip().toStdString();
  }
  FileGenerations Generations() const { return FileGenerations(Client()); }
};

// Where the state folder is unfit, a save still writes the client's file, says after its
// success text why it kept nothing, and writes nothing anywhere else; page その他 says so too.
TEST(HostileState, AnUnfitStateFolderIsNotUsedAndEverySaveSaysWhy) {
  struct Case {
    const char* name;
    std::function<void(StateHome&, const std::string& victim)> plant;
    std::string reason;  // the end of the sentence that names the state folder
  };
  const bool root = ::geteuid() == 0;
  const Case cases[] = {
      {"state home is a plain file",
       [](StateHome& home, const std::string&) {
         fs::create_directories(fs::path(home.path()).parent_path());
         WriteBytes(home.path(), "not a folder");
       },
       ": Not a directory"},
      {"own folder is a link to the victim's folder",
       [](StateHome& home, const std::string& victim) {
         fs::create_directories(home.path());
         ASSERT_EQ(::symlink(fs::path(victim).parent_path().c_str(), home.Own().c_str()), 0);
       },
       "tavicust はフォルダではありません"},
      {"own folder open to everyone, with links planted in it",
       [](StateHome& home, const std::string& victim) {
         fs::create_directories(home.Own());
         ASSERT_EQ(::chmod(home.Own().c_str(), 0777), 0);
         for (const char* name : {"inplace-AAAAAA", "000001-20250101T000000Z"})
           ASSERT_EQ(::symlink(victim.c_str(), (home.Own() + "/" + name).c_str()), 0);
       },
       "tavicust は他のユーザーも書き込めます"},
      {"own folder of another user",
       [root](StateHome& home, const std::string& victim) {
         fs::create_directories(home.Own());
         ASSERT_EQ(::symlink(victim.c_str(), (home.Own() + "/inplace-BBBBBB").c_str()), 0);
         if (root) {
           ASSERT_EQ(::lchown(home.Own().c_str(), kUnprivilegedId, kUnprivilegedId), 0);
         } else {
           ASSERT_EQ(::chmod(home.Own().c_str(), 0770), 0);  // as near as a user can come
         }
       },
       root ? "tavicust は他のユーザーのものです" : "tavicust は他のユーザーも書き込めます"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateHome home;
    TempDir victimDir;
    const std::string victim = victimDir.File(".bashrc");
    WriteBytes(victim, "victim\n");
    c.plant(home, victim);
    if (::testing::Test::HasFatalFailure()) return;
    Session s;
    ASSERT_TRUE(s.window);
    const std::string line = s.StateLine();
    EXPECT_EQ(line.rfind("以前の内容を保存できません: ", 0), 0u) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    const std::string notice = s.Save("12");
    EXPECT_EQ(notice.rfind("書き込みました\n以前の内容を保存できませんでした: ", 0), 0u) << notice;
    EXPECT_NE(notice.find(c.reason), std::string::npos) << notice;
    // Nothing went through the links: the victim's folder holds its one file, as it was.
    EXPECT_EQ(ReadBytes(victim), "victim\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(victimDir.path()), fs::directory_iterator()), 1);
    EXPECT_TRUE(s.Generations().List().empty());
    s.OpenRestoreList();
    ASSERT_EQ(s.chooser.shown.size(), 1u);
    EXPECT_TRUE(s.chooser.shown[0].empty());

    // The repair's and the import's success messages end with the same note. (The save wrote
    // the widths the repair writes: one is changed behind the window, so the repair has a file
    // to keep.)
    std::string bytes = ReadBytes(s.Client());
    const std::size_t width = bytes.find("LvColSize-0=");
    ASSERT_NE(width, std::string::npos);
    bytes.insert(width + 12, "7");
    WriteBytes(s.Client(), bytes);
    Control<QPushButton>(s.window.get(), "comColumHead")->click();
    WriteBytes(s.install.clientDir.File("Address.lst"), "previous@example.jp\r\n");
    s.install.dialogs.Answer(MsgResult::Yes);
    s.install.dialogs.AnswerText(std::string(TAVI_FIXTURES) + "/addressbook/oe_japanese.csv");
    s.install.dialogs.AnswerPreview(true);
    Control<QPushButton>(s.window.get(), "comCsvtoAdd")->click();
    std::vector<std::string> successes;
    for (const auto& m : s.install.dialogs.Messages())
      if (m.title.find("完了") != std::string::npos || m.title.find("成功") != std::string::npos)
        successes.push_back(m.text);
    ASSERT_EQ(successes.size(), 2u);
    EXPECT_EQ(successes[0].rfind("修復は成功しました\n以前の内容を保存できませんでした: ", 0), 0u)
        << successes[0];
    EXPECT_EQ(successes[1].rfind("インポートが完了しました", 0), 0u) << successes[1];
    for (const std::string& text : successes) {
      EXPECT_NE(text.find("以前の内容を保存できませんでした: "), std::string::npos) << text;
      EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
    EXPECT_EQ(ReadBytes(victim), "victim\n");
  }
}

// A client file with set-id bits, saved and then restored after it was deleted: no kept or
// restored file has those bits, and the one that comes back has no more than a new file gets.
// As root the client's file belongs to another user, and every kept file is root's.
TEST(HostileState, SetIdBitsNeverTravelIntoGenerationsOrBackOut) {
  const unsigned mask = Umask();
  struct Case {
    unsigned mode, kept, restored;
  };
  const Case cases[] = {
      {06755, 0755, 0755 & ~mask},
      {04644, 0644, 0644 & ~mask},
      {01666, 0666, 0666 & ~mask},
      {02600, 0600, 0600 & ~mask},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    StateHome home;
    Session s;
    ASSERT_TRUE(s.window);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(s.Client().c_str(), kUnprivilegedId, kUnprivilegedId), 0);
    }
    ASSERT_EQ(::chmod(s.Client().c_str(), c.mode), 0);
    s.Save("12");
    const std::vector<Generation> kept = s.Generations().List();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].mode, c.kept);
    EXPECT_EQ(ModeOf(kept[0].path), c.kept);
    EXPECT_EQ(kept[0].action, GenerationAction::Save);
    // Every file and folder of the state folder: private, the writer's, without set-id bits.
    for (const auto& e : fs::recursive_directory_iterator(home.Own())) {
      const std::string path = e.path().string();
      SCOPED_TRACE(path);
      EXPECT_EQ(OwnerOf(path), ::geteuid());
      const unsigned mode = ModeOf(path);
      EXPECT_EQ(mode & 07000, 0u);
      if (e.is_directory()) {
        EXPECT_EQ(mode, 0700u);
      } else if (path != kept[0].path) {
        EXPECT_EQ(mode, 0600u);  // client.txt and the lock
      }
    }
    EXPECT_EQ(ModeOf(home.Own()), 0700u);

    ASSERT_EQ(::unlink(s.Client().c_str()), 0);
    s.chooser.answer = 0;
    s.install.dialogs.Answer(MsgResult::Yes);  // この世代に戻しますか？
    s.OpenRestoreList();
    EXPECT_EQ(ReadBytes(s.Client()), kIni);
    EXPECT_EQ(ModeOf(s.Client()), c.restored);
    EXPECT_EQ(OwnerOf(s.Client()), ::geteuid());
  }
}

// A state folder on a file system with no room left: the save says so, and a restore, which
// could not keep the present bytes, refuses with the reason and changes no byte.
TEST(HostileState, AFullStateFolderIsToldAndARestoreRefusesRatherThanLoseTheFile) {
  TempDir mountPoint;
  if (::geteuid() != 0 ||
      ::mount("tmpfs", mountPoint.path().c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
    GTEST_SKIP() << "a small file system can be mounted by root only";
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{mountPoint.path()};
  StateHome home(mountPoint.File("state"));
  Session s;
  ASSERT_TRUE(s.window);
  const std::string first = s.Save("12");
  EXPECT_EQ(first, "書き込みました");
  ASSERT_EQ(s.Generations().List().size(), 1u);
  // Fill the file system to its last byte.
  {
    const int fd = ::open(mountPoint.File("filler").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
  }
  const std::string notice = s.Save("14");
  EXPECT_EQ(notice, "書き込みました\n以前の内容を保存できませんでした: No space left on device");
  ASSERT_EQ(s.Generations().List().size(), 1u);

  const std::string now = ReadBytes(s.Client());
  s.chooser.answer = 0;
  s.install.dialogs.Answer(MsgResult::Yes);  // この世代に戻しますか？
  s.OpenRestoreList();
  EXPECT_EQ(ReadBytes(s.Client()), now);
  const auto messages = s.install.dialogs.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].text.find("この世代に戻しますか？"), std::string::npos);
  EXPECT_EQ(messages[1].text,
            "復元に失敗しました\n以前の内容を保存できませんでした: No space left on device");
  EXPECT_EQ(messages[1].title, "Tavi カスタマイザ [失敗]");
  EXPECT_EQ(ReadIni(s.Client(), "GENERAL", "FontSize", ""), "14");
}

// Links and hard links planted in the tool's own folders (by a program of the user's, or left
// from another system): the listing passes them by and no write goes through them.
TEST(HostileState, PlantedLinksAndHardLinksAreNeitherListedNorWrittenThrough) {
  StateHome home;
  Session s;
  ASSERT_TRUE(s.window);
  s.Save("12");
  const FileGenerations g = s.Generations();
  ASSERT_EQ(g.List().size(), 1u);
  TempDir victimDir;
  const std::string victim = victimDir.File("victim");
  WriteBytes(victim, "victim\n");
  const std::string note = g.ClientStateFolder() + "/client.txt";
  ASSERT_EQ(::unlink(note.c_str()), 0);
  ASSERT_EQ(::symlink(victim.c_str(), note.c_str()), 0);
  ASSERT_EQ(::link(victim.c_str(), (g.Folder() + "/900000-20300101T000000Z").c_str()), 0);
  ASSERT_EQ(::symlink(victim.c_str(), (g.Folder() + "/900001-20300101T000000Z").c_str()), 0);
  ASSERT_EQ(::link(victim.c_str(), (home.Own() + "/inplace-CCCCCC").c_str()), 0);

  const std::vector<Generation> listed = g.List();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_LT(listed[0].sequence, 900000u);
  s.Save("14");
  EXPECT_EQ(ReadBytes(victim), "victim\n");
  // The note is a file of its own again; the new generation follows the highest real one.
  EXPECT_EQ(ModeOf(note), 0600u);
  EXPECT_EQ(ReadBytes(note).back(), '\n');
  const std::vector<Generation> after = g.List();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].sequence, listed[0].sequence + 1);
  // The next start's recovery leaves the hard-linked journal alone.
  s.window->SuppressOwnSave = true;
  s.window.reset();
  Session again;
  EXPECT_EQ(ReadBytes(victim), "victim\n");
}

// Two starts on one client folder, each with its own settings folder: the second says so and
// ends, and the first keeps the folder.
TEST(HostileState, ASecondStartOnTheSameClientFolderSaysItIsRunning) {
  StateHome home;
  Session first;
  ASSERT_TRUE(first.window);
  TestInstall second;
  WriteBytes(second.OwnIni(),
             "[General]\r\nVer=10402\r\nTaviDir=" + first.install.ClientFolder() + "\r\n");
  auto window = second.MakeWindow();
  EXPECT_EQ(window->Startup(), StartupResult::SecondInstance);
  window->SuppressOwnSave = true;
  const auto messages = second.dialogs.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "すでに起動してます");
  EXPECT_EQ(messages[0].title, "Tavi カスタマイザ [二重起動]");
  EXPECT_EQ(messages[0].icon, MsgIcon::Error);
  window.reset();

  // Another client folder starts; once the first is closed, its folder is free again.
  TestInstall third;
  auto other = third.StartWindow();
  ASSERT_TRUE(other);
  other->SuppressOwnSave = true;
  first.window->SuppressOwnSave = true;
  first.window.reset();
  auto now = second.MakeWindow();
  EXPECT_EQ(now->Startup(), StartupResult::Ready);
  now->SuppressOwnSave = true;
}

// Saves of two processes within one second on one client folder each keep their generation;
// a generation planted with the highest number makes no later one wrap or vanish.
TEST(HostileState, GenerationsOfTwoProcessesAndAPlantedHighestNumber) {
  StateHome home;
  Session s;
  ASSERT_TRUE(s.window);
  const FileGenerations g = s.Generations();
  constexpr int kWriters = 6;
  std::vector<pid_t> children;
  for (int i = 0; i < kWriters; ++i) {
    const pid_t pid = ForkWithoutPoolThreads();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      PendingGeneration p = g.Take("other bytes", GenerationAction::Save);
      const bool held = p.Holds();
      p.Keep("child " + std::to_string(i));
      ::_exit(held ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(g.List().size(), static_cast<std::size_t>(kWriters));

  WriteBytes(g.Folder() + "/999999999999-20300101T000000Z", "planted");
  ::chmod((g.Folder() + "/999999999999-20300101T000000Z").c_str(), 0600);
  WriteBytes(g.Folder() + "/18446744073709551615-20300101T000000Z", "beyond");
  const std::string notice = s.Save("12");
  EXPECT_NE(notice.find("の世代の番号が上限に達しました"), std::string::npos) << notice;
  const std::vector<Generation> list = g.List();
  ASSERT_EQ(list.size(),
            static_cast<std::size_t>(kWriters + 1));  // the one beyond is no name of ours
  EXPECT_EQ(list[0].sequence, kGenerationSequenceLimit);
}

// Five thousand generations planted in the folder: the restore list looks at the newest 200
// names only, read off the window's thread.
TEST(HostileState, FiveThousandPlantedGenerationsMakeABoundedList) {
  StateHome home;
  Session s;
  ASSERT_TRUE(s.window);
  s.Save("12");
  const FileGenerations g = s.Generations();
  for (int i = 0; i < 5000; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%06d-20250101T000000Z", 100 + i);
    WriteBytes(g.Folder() + "/" + name, kIni);
    ::chmod((g.Folder() + "/" + name).c_str(), 0600);
  }
  const auto started = std::chrono::steady_clock::now();
  s.OpenRestoreList();
  const auto took = std::chrono::steady_clock::now() - started;
  std::printf("restore list over 5,000 planted generations: %.1f ms\n",
              std::chrono::duration<double, std::milli>(took).count());
  ASSERT_EQ(s.chooser.shown.size(), 1u);
  const std::vector<RestoreEntry>& shown = s.chooser.shown[0];
  ASSERT_EQ(shown.size(), kGenerationListLimit);
  EXPECT_EQ(shown.front().generation.sequence, 5099u);
  EXPECT_EQ(shown.back().generation.sequence, 5099u - kGenerationListLimit + 1);
  EXPECT_EQ(shown.front().Action(), "");  // planted in the old form: no action recorded
}

// Journals the start-up cannot use: a 100 GB sparse one and others that disagree with their
// head are set aside with a line on stderr; the start-up goes on and shows the window.
TEST(HostileState, JournalsThatDisagreeWithTheirHeadAreSetAsideAtStartUp) {
  StateHome home;
  MakeOwnFolders(home.Own());
  TempDir files;
  const std::string target = files.File("Tavi.ini");
  WriteBytes(target, "target\n");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  const std::string head = "TaviCust in-place rewrite 1\n" + std::to_string(st.st_dev) + " " +
                           std::to_string(st.st_ino) + " " + std::to_string(target.size()) + " ";
  struct Case {
    const char* name;
    std::string bytes;
    unsigned long long sparseSize;  // grown to this size with a hole, when not 0
  };
  const Case cases[] = {
      {"inplace-Sparse", "", 100ULL << 30},
      {"inplace-Claims", head + "60000000000 50000000000\n" + target, 110ULL << 30},
      {"inplace-Longer", head + "3 3\n" + target + "old" + "new" + "trailing", 0},
      {"inplace-Random",
       "\x01\x02 not a journal at all, longer than any head could be" + std::string(300, 'z'), 0},
  };
  for (const Case& c : cases) {
    const std::string path = home.Own() + "/" + c.name;
    WriteBytes(path, c.bytes);
    ::chmod(path.c_str(), 0600);
    if (c.sparseSize) {
      ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.sparseSize)), 0);
    }
  }
  ::testing::internal::CaptureStderr();
  Session s;
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(s.window);
  EXPECT_EQ(ReadBytes(target), "target\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = home.Own() + "/" + c.name;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(path + ".bad"));
    EXPECT_NE(said.find(std::string(c.name) + ": "), std::string::npos) << said;
  }
}
}  // namespace
