// The "..." pickers, the data folder, the "♪" buttons and the log viewer through scripted dialogs.
#include <QLineEdit>
#include <QPushButton>

#include "editors/externalprograms.h"
#include "editors_fixture.h"

namespace {

// Clicks the buttons that ask for a file or folder, play a sound or open the log, and checks what
// reaches the user or the started program. Dialogs are scripted: a test queues an answer with
// AnswerText, clicks, and reads the recorded calls; a click without a queued answer counts as
// Cancel. Where a program should start, a recorder script stands in for it and RecordedArgs waits
// for its argument file. Clearing the record between clicks lets a test expect exactly one call.
const char* const kPrograms = "アプリケーションファイル|*.exe;*.com;*.bat|All|*.*";
const char* const kSounds = "サウンドファイル|*.Wav|All|*.*";

// One picker button, the text box it reads and fills, and the title and filter its dialog must
// receive.
struct Picker {
  const char* button;
  const char* box;
  const char* title;
  const char* filter;
  bool namesExistingFile;  // false: never an initial name
};

const Picker kPickers[] = {
    {"comEditApp", "txtEditApp", "Tavi カスタマイザ [外部エディタ]", kPrograms, true},
    {"comViewApp", "txtViewApp", "Tavi カスタマイザ [外部ビューア]", kPrograms, true},
    {"comURLApp", "txtURLApp", "Tavi カスタマイザ [ブラウザ]", kPrograms, false},
    {"comNewMailSoundFile", "txtNewMailSoundFile",
     "Tavi カスタマイザ [メール到着時に再生するWavファイル]", kSounds, true},
    {"comExecEndSoundFile", "txtExecEndSoundFile",
     "Tavi カスタマイザ [実行終了時に再生するwavファイル]", kSounds, true},
};

}  // namespace

TEST_F(EditorsTest, EachPickerAsksWithItsTitleFilterAndInitialName) {
  TempDir files;
  const std::string existing = files.File("my editor.exe");
  // An empty file is enough, since the initial name depends on the path existing and not on the
  // content.
  WriteBytes(existing, "");
  for (const Picker& p : kPickers) {
    auto* button = Find<QPushButton>(p.button);
    auto* box = Find<QLineEdit>(p.box);
    ASSERT_TRUE(button && box);
    button->setEnabled(true);

    // An existing file: OK writes the chosen path as it is, blanks and all, unquoted.
    dialogs.Clear();
    box->setText(QString::fromStdString(existing));
    // This folder is not created, so the test also shows that the answer goes into the box without
    // having to exist.
    const std::string chosen = files.path() + "/Program Files/new tool.exe";
    dialogs.AnswerText(chosen);
    button->click();
    ASSERT_EQ(dialogs.calls.size(), 1u) << p.button;
    // Refers into the recorded calls, so it must not be read after the Clear in the loop below.
    const DialogCall& call = dialogs.calls[0];
    EXPECT_EQ(call.kind, "OpenFile") << p.button;
    EXPECT_EQ(call.title, p.title) << p.button;
    EXPECT_EQ(call.file.filter, p.filter) << p.button;
    EXPECT_FALSE(call.file.save) << p.button;
    EXPECT_EQ(call.file.initialName, p.namesExistingFile ? existing : "") << p.button;
    EXPECT_EQ(box->text().toStdString(), chosen) << p.button;

    // A path that does not exist, and an empty box, open without a name; Cancel keeps the box.
    for (const std::string& before : {files.File("gone.exe"), std::string()}) {
      dialogs.Clear();
      box->setText(QString::fromStdString(before));
      button->click();
      ASSERT_EQ(dialogs.calls.size(), 1u) << p.button;
      EXPECT_EQ(dialogs.calls[0].file.initialName, "") << p.button;
      EXPECT_EQ(box->text().toStdString(), before) << p.button;
    }
  }
}

// This picker has no text box: its value lives in window->Own.OpenExe, which supplies the initial
// name and takes the answer. Cancel must leave it alone, and an accepted answer must be the next
// initial name.
TEST_F(EditorsTest, ViewerPickerStartsFromOpenExeAndUpdatesIt) {
  auto* button = Find<QPushButton>("comOpenLogOP");
  ASSERT_NE(button, nullptr);
  button->setEnabled(true);
  window->Own.OpenExe = "NotePad.exe";  // no such file here: it is offered all the same
  button->click();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].kind, "OpenFile");
  EXPECT_EQ(dialogs.calls[0].title, "Tavi カスタマイザ [ログファイル用ビュワ]");
  EXPECT_EQ(dialogs.calls[0].file.filter, kPrograms);
  EXPECT_EQ(dialogs.calls[0].file.initialName, "NotePad.exe");
  EXPECT_EQ(window->Own.OpenExe, "NotePad.exe");  // cancelled

  dialogs.Clear();
  dialogs.AnswerText("/usr/bin/less");
  button->click();
  EXPECT_EQ(window->Own.OpenExe, "/usr/bin/less");
  dialogs.Clear();
  // Nothing is queued for this click; it only shows that the new value is offered next time.
  button->click();
  EXPECT_EQ(dialogs.calls[0].file.initialName, "/usr/bin/less");
}

TEST_F(EditorsTest, DataFolderPickerStartsInTheBoxOrTheClientFolder) {
  auto* button = Find<QPushButton>("comDataFileDir");
  auto* box = Find<QLineEdit>("txtDataFileDir");
  ASSERT_TRUE(button && box);
  button->setEnabled(true);
  TempDir data;

  box->setText(QString::fromStdString(data.path()));
  // The answer is a subfolder that was not created, and the box must take it all the same.
  dialogs.AnswerText(data.path() + "/mail data");
  button->click();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  const DialogCall& call = dialogs.calls[0];
  EXPECT_EQ(call.kind, "BrowseFolder");
  EXPECT_EQ(call.folder.caption, "Tavi カスタマイザ [データ保存先]");
  EXPECT_EQ(call.folder.prompt, "データを保存する先を選択");
  EXPECT_EQ(call.folder.startFolder, data.path());
  EXPECT_EQ(call.folder.extraWidth, 0);
  EXPECT_EQ(call.folder.extraHeight, 100);
  EXPECT_EQ(call.folder.requiredFile, "");
  EXPECT_EQ(box->text().toStdString(), data.path() + "/mail data");

  // A folder that has gone: the dialog starts in the client's folder; Cancel changes nothing.
  dialogs.Clear();
  box->setText(QString::fromStdString(data.File("gone")));
  button->click();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].folder.startFolder, install.ClientFolder());
  EXPECT_EQ(box->text().toStdString(), data.File("gone"));
}

TEST_F(EditorsTest, SoundButtonWithoutAFileShowsTheMessage) {
  TempDir files;
  for (const auto& [button, box] : {std::pair{"comNewMailSoundFile_P", "txtNewMailSoundFile"},
                                    std::pair{"comExecEndSoundFile_P", "txtExecEndSoundFile"}}) {
    // An empty box and a path to no file must lead to the same single error message.
    for (const std::string& text : {std::string(), files.File("missing.wav")}) {
      dialogs.Clear();
      Find<QLineEdit>(box)->setText(QString::fromStdString(text));
      auto* play = Find<QPushButton>(button);
      play->setEnabled(true);
      play->click();
      ASSERT_EQ(dialogs.calls.size(), 1u) << button;
      EXPECT_EQ(dialogs.calls[0].text, "サウンドファイルが見つかりません");
      EXPECT_EQ(dialogs.calls[0].title, "Tavi カスタマイザ [テストPlay]");
      EXPECT_EQ(dialogs.calls[0].icon, MsgIcon::Error);
      EXPECT_EQ(dialogs.calls[0].buttons, MsgButtons::Ok);
    }
  }
}

TEST_F(EditorsTest, SoundButtonPlaysAnExistingFile) {
  TempDir bin, files;
  const std::string player = MakeRecorder(bin, "pw-play");
  // The search path holds just the recorder's folder, so no installed player can be started
  // instead. The recorder still runs because it names /bin/sh and /bin/mv by their full paths.
  EnvVar path("PATH", bin.path());
  const std::string wave = files.File("bell.wav");
  WriteBytes(wave, "RIFF");
  Find<QLineEdit>("txtExecEndSoundFile")->setText(QString::fromStdString(wave));
  auto* play = Find<QPushButton>("comExecEndSoundFile_P");
  play->setEnabled(true);
  play->click();
  const auto args = RecordedArgs(player);
  ASSERT_TRUE(args);
  // By the usual convention "--" ends the options, so a file name that starts with a dash is still
  // taken as a file.
  EXPECT_EQ(*args, (std::vector<std::string>{"--", wave}));
  EXPECT_TRUE(dialogs.calls.empty());
}

class LogViewer : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    // The name is joined on directly, so the client folder must already end in a separator.
    log = install.ClientFolder() + "Tavi.log";
    WriteBytes(log, "log\r\n");
    button = Find<QPushButton>("comOpenLog");
    ASSERT_NE(button, nullptr);
    button->setEnabled(true);
  }
  std::string log;
  QPushButton* button = nullptr;
  TempDir bin;
};

TEST_F(LogViewer, ChosenViewerGetsTheLogPath) {
  // The blank in the file name matters: the setting has to be run as one program, not split into a
  // program and an argument.
  const std::string viewer = MakeRecorder(bin, "my viewer");
  window->Own.OpenExe = viewer;
  button->click();
  const auto args = RecordedArgs(viewer);
  ASSERT_TRUE(args);
  EXPECT_EQ(*args, std::vector<std::string>{log});
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(LogViewer, ViewerWithoutAFolderIsFoundOnPath) {
  const std::string viewer = MakeRecorder(bin, "lessview");
  EnvVar path("PATH", bin.path());
  // A bare name, which has to be looked up in the search path set above.
  window->Own.OpenExe = "lessview";
  button->click();
  const auto args = RecordedArgs(viewer);
  ASSERT_TRUE(args);
  EXPECT_EQ(*args, std::vector<std::string>{log});
}

TEST_F(LogViewer, NotepadMeansTheDesktopsDefaultViewer) {
  const std::string opener = MakeRecorder(bin, "xdg-open");
  EnvVar path("PATH", bin.path());
  for (const char* name : {"NotePad.exe", "notepad.exe", "NOTEPAD.EXE"}) {
    // RecordedArgs waits only until the file exists, so a record left by the previous spelling
    // would be returned at once and hide a click that started nothing.
    std::filesystem::remove(opener + ".args");
    window->Own.OpenExe = name;
    button->click();
    const auto args = RecordedArgs(opener);
    ASSERT_TRUE(args) << name;
    EXPECT_EQ(*args, std::vector<std::string>{log}) << name;
  }
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(LogViewer, MissingLogAndUnstartableViewerShowTheirErrors) {
  // The bin folder is empty in this test, so neither the named viewer nor xdg-open can be found.
  EnvVar path("PATH", bin.path());
  window->Own.OpenExe = "no-such-viewer";
  button->click();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, "ログファイルのオープンに失敗しました");
  EXPECT_EQ(dialogs.calls[0].title, "Tavi カスタマイザ [Error]");
  EXPECT_EQ(dialogs.calls[0].icon, MsgIcon::Error);

  // "NotePad.exe" without xdg-open installed fails the same way.
  dialogs.Clear();
  window->Own.OpenExe = "NotePad.exe";
  button->click();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, "ログファイルのオープンに失敗しました");

  dialogs.Clear();
  // The viewer is still one that cannot start, yet the message is now about the log, so the log's
  // presence has to be checked before the viewer is started.
  std::filesystem::remove(log);
  button->click();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, "ログファイルが見つかりませんでした");
  EXPECT_EQ(dialogs.calls[0].icon, MsgIcon::Error);
}

TEST(ViewerCommand, ProgramThenFileAsSeparateArguments) {
  EXPECT_EQ(ViewerCommand("/opt/my viewer", "/home/u/Tavi Mail/Tavi.log"),
            (std::vector<std::string>{"/opt/my viewer", "/home/u/Tavi Mail/Tavi.log"}));
  // The default viewer's name is matched whatever its case and is replaced by xdg-open; the file
  // stays the second argument.
  EXPECT_EQ(ViewerCommand("nOtEpAd.ExE", "/x/Tavi.log"),
            (std::vector<std::string>{"xdg-open", "/x/Tavi.log"}));
  // A name that only resembles the default is taken as it is.
  EXPECT_EQ(ViewerCommand("notepad", "/x/Tavi.log"),
            (std::vector<std::string>{"notepad", "/x/Tavi.log"}));
  // Quotes and shell characters reach the program untouched, never a shell.
  EXPECT_EQ(ViewerCommand("view", "/x/a\"; rm -rf ~; \".log"),
            (std::vector<std::string>{"view", "/x/a\"; rm -rf ~; \".log"}));
}
