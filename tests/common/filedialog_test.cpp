// ShowFileDialog's routing through Dialogs, the filter conversion and the prepared Qt dialog.
#include "common/filedialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>
#include <memory>
#include <set>

#include "dialogs/qtfiledialog.h"
#include "support/scripted_dialogs.h"
#include "support/tempdir.h"
#include "support/wait.h"

// Covers the file dialog from the request to the visible widget. Scripted dialogs record what
// ShowFileDialog asks for, QtNameFilters is checked on its own, and real QFileDialog objects are
// configured and driven without a user. The widget tests depend on Qt's event processing, both for
// listing folders and for closing message boxes.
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

// The limit counts CP932 bytes: 259 are kept and 260 are dropped. The third name has only 131
// characters but takes 1 + 130 * 2 = 261 bytes, so counting characters would let it through.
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

// Descriptions and patterns alternate between the bars. Semicolons become blanks and empty
// patterns vanish, as in "*.txt;;*.log". "*.*" becomes "*", since Qt would otherwise demand a dot
// in the name; a description without a pattern gets "*" too.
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

// What the prepared dialog lists. Its model reads a folder on a worker thread, which says
// when it has delivered the whole folder (directoryLoaded); a new name filter applies at the
// model's next sort, which ends in layoutChanged.
class Listing {
 public:
  explicit Listing(QFileDialog& dialog) : model_(dialog.findChild<QFileSystemModel*>()) {
    if (!model_) return;
    QObject::connect(model_, &QFileSystemModel::directoryLoaded, &scope_,
                     [this](const QString& path) { loaded_.insert(QDir::cleanPath(path)); });
    QObject::connect(model_, &QAbstractItemModel::layoutChanged, &scope_, [this] { ++sorts_; });
  }
  // The names in folder once the model has read all of it.
  std::set<std::string> Read(const std::string& folder) {
    const QString path = QDir::cleanPath(QString::fromStdString(folder));
    if (!model_ || !WaitFor([&] { return loaded_.contains(path); })) return {};
    return Names(path);
  }
  // The names in folder once the name filter chosen since the last call has been applied.
  std::set<std::string> ReadAfterTheFilter(const std::string& folder) {
    const int before = sorts_;
    if (!model_ || !WaitFor([&] { return sorts_ > before; })) return {};
    return Names(QDir::cleanPath(QString::fromStdString(folder)));
  }

 private:
  std::set<std::string> Names(const QString& path) {
    DeliverPendingEvents();
    const QModelIndex root = model_->index(path);
    std::set<std::string> names;
    for (int row = 0; row < model_->rowCount(root); ++row)
      names.insert(model_->index(row, 0, root).data().toString().toStdString());
    return names;
  }
  QFileSystemModel* model_;
  QObject scope_;
  QSet<QString> loaded_;
  int sorts_ = 0;
};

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
  Listing listing(dialog);
  EXPECT_EQ(dialog.windowTitle().toStdString(), request.title);
  EXPECT_EQ(dialog.nameFilters(), (QStringList{"サウンドファイル (*.Wav)", "All (*)"}));
  EXPECT_EQ(dialog.selectedNameFilter(), "サウンドファイル (*.Wav)");
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(dialog.directory().absolutePath().toStdString(), dir.path());
  EXPECT_EQ(dialog.selectedFiles().value(0).toStdString(), dir.File("bell.wav"));
  EXPECT_EQ(listing.Read(dir.path()), (std::set<std::string>{"bell.wav", "CHIME.WAV", "Ding.Wav"}));
  // "All" lists every file, one without an extension included.
  dialog.selectNameFilter("All (*)");
  EXPECT_EQ(listing.ReadAfterTheFilter(dir.path()),
            (std::set<std::string>{"bell.wav", "CHIME.WAV", "Ding.Wav", "notes.txt", "README"}));
}

// Asking before overwriting is Qt's default, expressed as the absence of DontConfirmOverwrite.
// DontUseNativeDialog keeps the dialog made of Qt's own widgets, which the other tests search for
// by type and name.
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

// The path must exist: the open dialog refuses a missing file and the save dialog a missing
// folder, each with Qt's own message, and stays open; a new file in an existing folder is taken.
TEST(FileDialog, PathsThatDoNotExistAreRefusedInTheDialog) {
  TempDir dir;
  // Built with QFileDialog's own translation context, so the expected text follows whatever
  // translation is loaded.
  const QString notFound = QFileDialog::tr(
      "%1\nDirectory not found.\nPlease verify the correct directory name was given.");
  const QString fileNotFound =
      QFileDialog::tr("%1\nFile not found.\nPlease verify the correct file name was given.");
  // A missing folder is reported with its full path, a missing file with its bare name:
  // "none.csv", although the whole path was typed.
  struct Case {
    bool save;
    std::string path;
    QString message;  // empty: accepted
  } cases[] = {
      {true, dir.File("missing/out.csv"),
       notFound.arg(QString::fromStdString(dir.File("missing")))},
      {true, dir.File("missing/deeper/out.csv"),
       notFound.arg(QString::fromStdString(dir.File("missing/deeper")))},
      {true, dir.File("out.csv"), ""},
      {false, dir.File("none.csv"), fileNotFound.arg("none.csv")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FileDialogRequest request;
    request.title = "Tavi カスタマイザ [CSVエクスポート]";
    request.filter = "CSVファイル|*.csv|All|*.*";
    request.save = c.save;
    // Created without a parent, so the test owns the dialog and deletes it at the end of each
    // case.
    std::unique_ptr<QFileDialog> dialog(NewFileDialog(nullptr, request));
    // Shown rather than executed, so no dialog loop blocks the steps that follow.
    dialog->show();
    // Typed into the name box, as a user does.
    dialog->setDirectory(QString::fromStdString(dir.path()));
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(c.path));
    // Confirms that the dialog has taken over the typed path; otherwise the outcome below would
    // concern another file.
    ASSERT_EQ(dialog->selectedFiles().value(0).toStdString(), c.path);
    QString shown, title;
    // Owns the timer and is destroyed before the strings its callback writes to, because it is
    // declared after them.
    QObject scope;
    auto* watch = new QTimer(&scope);
    // A refusal opens a modal message box that blocks inside accept. The timer still fires in the
    // box's own event loop, notes its texts and closes it, which lets accept return.
    QObject::connect(watch, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        shown = box->text();
        title = box->windowTitle();
        box->accept();
      }
    });
    watch->start(10);
    // QFileDialog::accept is protected, so it is called by name. The direct connection runs it at
    // once, and its outcome is settled when this line returns.
    QMetaObject::invokeMethod(dialog.get(), "accept", Qt::DirectConnection);
    // With no box the text stays empty, which is what the accepted case expects.
    EXPECT_EQ(shown, c.message);
    if (c.message.isEmpty()) {
      EXPECT_EQ(dialog->result(), QDialog::Accepted);
    } else {
      // The box carries the title from the request, not one of Qt's own.
      EXPECT_EQ(title, QString::fromStdString(request.title));
      EXPECT_TRUE(dialog->isVisible());
      EXPECT_NE(dialog->result(), QDialog::Accepted);
    }
  }
}

// The boxes are the buddies of their captions, so a screen reader names them; an entry of the
// closed type list selected from outside (assistive technology's Toggle) is the user's choice
// of it, and selecting while the list is open (the mouse passing over it) chooses nothing.
TEST(FileDialog, TheTypeBoxIsLabelledAndTakesAnEntryPickedFromOutside) {
  FileDialogRequest request;
  request.title = "save";
  request.filter = "CSVファイル|*.csv|vCard 3.0|*.vcf|All|*.*";
  request.save = true;
  QFileDialog dialog;
  ConfigureFileDialog(dialog, request);
  auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
  ASSERT_NE(types, nullptr);
  for (const char* label : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
    auto* caption = dialog.findChild<QLabel*>(label);
    ASSERT_NE(caption, nullptr) << label;
    EXPECT_NE(caption->buddy(), nullptr) << label;
  }
  EXPECT_EQ(dialog.findChild<QLabel*>("fileTypeLabel")->buddy(), types);
  QSignalSpy filters(&dialog, &QFileDialog::filterSelected);
  auto select = [types](int row) {
    types->view()->selectionModel()->select(types->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect);
  };
  select(1);
  EXPECT_EQ(types->currentIndex(), 1);
  EXPECT_EQ(dialog.selectedNameFilter().toStdString(), "vCard 3.0 (*.vcf)");
  EXPECT_EQ(filters.count(), 1);
  dialog.show();
  types->showPopup();
  ASSERT_TRUE(types->view()->isVisible());
  select(2);
  EXPECT_EQ(types->currentIndex(), 1);
  types->hidePopup();
  dialog.hide();
}

TEST(FileDialog, MissingSuffixIsAdded) {
  const std::pair<const char*, const char*> cases[] = {
      {"/d/out", "/d/out.vcf"},
      {"/d/out.vcf", "/d/out.vcf"},
      {"/d/out.txt", "/d/out.txt"},
      {"/d/.hidden", "/d/.hidden.vcf"},
      {"/d.x/out", "/d.x/out.vcf"},
      {"out", "out.vcf"},
      {"/d/", "/d/"},
  };
  for (auto& [path, expected] : cases) EXPECT_EQ(AddMissingSuffix(path, ".vcf"), expected) << path;
  EXPECT_EQ(AddMissingSuffix("/d/out", ""), "/d/out");
}

// The export's entries: a name typed without a suffix gets the entry's before Qt asks about
// overwriting, so the question names the file that will be replaced; with the folder entry a
// typed folder's name chooses the folder, with any other entry it opens it.
TEST(FileDialog, SuffixBeforeTheOverwriteQuestionAndFolderEntry) {
  TempDir dir;
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.File("cards"))));
  {
    QFile existing(QString::fromStdString(dir.File("out.vcf")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  }
  struct Case {
    int entry;
    const char* typed;
    std::string chosen;  // empty: still open
    bool asked;          // the overwrite question came (and was answered Yes)
  } cases[] = {
      {2, "out", dir.File("out.vcf"), true},
      {2, "new", dir.File("new.vcf"), false},
      {1, "out", dir.File("out"), false},
      {3, "cards", dir.File("cards"), false},
      {2, "cards", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.entry) + " " + c.typed);
    FileDialogRequest request;
    request.title = "export";
    request.filter = "CSVファイル|*.csv|vCard 3.0|*.vcf|vCard フォルダ|*|All|*.*";
    request.save = true;
    request.filterIndex = c.entry;
    request.suffixes = {"", ".vcf", "", ""};
    request.folderEntry = 3;
    std::unique_ptr<QFileDialog> dialog(NewFileDialog(nullptr, request));
    dialog->setDirectory(QString::fromStdString(dir.path()));
    dialog->show();
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(c.typed);
    QString question;
    QObject scope;
    auto* watch = new QTimer(&scope);
    QObject::connect(watch, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        question = box->text();
        if (QAbstractButton* yes = box->button(QMessageBox::Yes))
          yes->click();
        else
          box->accept();
      }
    });
    watch->start(10);
    QMetaObject::invokeMethod(dialog.get(), "accept", Qt::DirectConnection);
    EXPECT_EQ(!question.isEmpty(), c.asked) << question.toStdString();
    if (c.asked) {
      EXPECT_TRUE(question.contains("out.vcf")) << question.toStdString();
    }
    if (c.chosen.empty()) {
      EXPECT_NE(dialog->result(), QDialog::Accepted);
      EXPECT_EQ(dialog->directory().absolutePath().toStdString(), dir.File("cards"));
    } else {
      EXPECT_EQ(dialog->result(), QDialog::Accepted);
      EXPECT_EQ(dialog->selectedFiles().value(0).toStdString(), c.chosen);
    }
  }
}
