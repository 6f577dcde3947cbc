// ShowFileDialog's routing through Dialogs, the filter conversion and the prepared Qt dialog.
#include "common/filedialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QThread>
#include <set>

#include "support/scripted_dialogs.h"
#include "support/tempdir.h"

TEST(FileDialog, OpenAndSaveGoThroughDialogsWithTheRequest) {
  ScriptedDialogs dialogs;
  dialogs.AnswerText("/tmp/chosen.csv");
  EXPECT_EQ(ShowFileDialog(dialogs, "T", "CSVファイル|*.csv|All|*.*", "", false),
            "/tmp/chosen.csv");
  EXPECT_EQ(ShowFileDialog(dialogs, "U", "サウンドファイル|*.Wav|All|*.*", "/x/a.wav", true, true),
            "");
  ASSERT_EQ(dialogs.calls.size(), 2u);
  EXPECT_EQ(dialogs.calls[0].kind, "SaveFile");
  EXPECT_EQ(dialogs.calls[0].file.title, "T");
  EXPECT_EQ(dialogs.calls[0].file.filter, "CSVファイル|*.csv|All|*.*");
  EXPECT_TRUE(dialogs.calls[0].file.save);
  EXPECT_EQ(dialogs.calls[1].kind, "OpenFile");
  EXPECT_EQ(dialogs.calls[1].file.initialName, "/x/a.wav");
  EXPECT_FALSE(dialogs.calls[1].file.save);
}

TEST(FileDialog, InitialNameTooLongForTheBufferIsDropped) {
  ScriptedDialogs dialogs;
  const std::string fits = "/" + std::string(258, 'a');     // 259 bytes
  const std::string tooLong = "/" + std::string(259, 'a');  // 260 bytes
  std::string wide = "/";
  for (int i = 0; i < 130; ++i) wide += "あ";  // 261 bytes in CP932
  ShowFileDialog(dialogs, "T", "All|*.*", fits, true);
  ShowFileDialog(dialogs, "T", "All|*.*", tooLong, true);
  ShowFileDialog(dialogs, "T", "All|*.*", wide, true);
  ASSERT_EQ(dialogs.calls.size(), 3u);
  EXPECT_EQ(dialogs.calls[0].file.initialName, fits);
  EXPECT_EQ(dialogs.calls[1].file.initialName, "");
  EXPECT_EQ(dialogs.calls[2].file.initialName, "");
}

TEST(FileDialog, FiltersBecomeQtNameFilters) {
  struct Case {
    const char* filter;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"アプリケーションファイル|*.exe;*.com;*.bat|All|*.*",
       {"アプリケーションファイル (*.exe *.com *.bat)", "All (*)"}},
      {"サウンドファイル|*.Wav|All|*.*", {"サウンドファイル (*.Wav)", "All (*)"}},
      {"CSVファイル|*.csv|All|*.*|", {"CSVファイル (*.csv)", "All (*)"}},
      {"Only a description", {"Only a description (*)"}},
      {"Text|*.txt;;*.log", {"Text (*.txt *.log)"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(QtNameFilters(c.filter), c.expected) << c.filter;
}

namespace {

// The names the prepared dialog lists in a folder, once its model has read the folder.
std::set<std::string> ListedFiles(QFileDialog& dialog, const std::string& folder) {
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (!model) return {};
  const QModelIndex root = model->index(QString::fromStdString(folder));
  QElapsedTimer timer;
  timer.start();
  while (model->rowCount(root) == 0 && timer.elapsed() < 5000) {
    if (model->canFetchMore(root)) model->fetchMore(root);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  // Give the gatherer a moment to deliver the whole folder.
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  std::set<std::string> names;
  for (int row = 0; row < model->rowCount(root); ++row)
    names.insert(model->index(row, 0, root).data().toString().toStdString());
  return names;
}

}  // namespace

TEST(FileDialog, PreparedDialogMatchesPatternsWithoutRegardToCase) {
  TempDir dir;
  for (const char* name : {"bell.wav", "CHIME.WAV", "Ding.Wav", "notes.txt", "README"})
    WriteBytes(dir.File(name), "x");
  FileDialogRequest request;
  request.title = "Tavi カスタマイザ [テスト]";
  request.filter = "サウンドファイル|*.Wav|All|*.*";
  request.initialName = dir.File("bell.wav");
  QFileDialog dialog;
  ConfigureFileDialog(dialog, request);
  EXPECT_EQ(dialog.windowTitle().toStdString(), request.title);
  EXPECT_EQ(dialog.nameFilters(), (QStringList{"サウンドファイル (*.Wav)", "All (*)"}));
  EXPECT_EQ(dialog.selectedNameFilter(), "サウンドファイル (*.Wav)");
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(dialog.directory().absolutePath().toStdString(), dir.path());
  EXPECT_EQ(dialog.selectedFiles().value(0).toStdString(), dir.File("bell.wav"));
  EXPECT_EQ(ListedFiles(dialog, dir.path()),
            (std::set<std::string>{"bell.wav", "CHIME.WAV", "Ding.Wav"}));
  // "All" lists every file, one without an extension included.
  dialog.selectNameFilter("All (*)");
  EXPECT_EQ(ListedFiles(dialog, dir.path()),
            (std::set<std::string>{"bell.wav", "CHIME.WAV", "Ding.Wav", "notes.txt", "README"}));
}

TEST(FileDialog, PreparedSaveDialogAsksBeforeOverwriting) {
  FileDialogRequest request;
  request.title = "save";
  request.filter = "CSVファイル|*.csv|All|*.*";
  request.save = true;
  QFileDialog dialog;
  ConfigureFileDialog(dialog, request);
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
}
