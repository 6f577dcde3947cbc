// Handlers of the date and time pictures, the zone list, the header template and the pickers.
#include "editors/editorscontroller.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include "common/dialogs.h"
#include "common/filedialog.h"
#include "common/helpers.h"
#include "dialogs/windowhelpers.h"
#include "editors/datetimeformat.h"
#include "editors/externalprograms.h"
#include "editors/headertemplate.h"
#include "editors/timezonelist.h"
#include "win32/sound.h"

namespace {

// Turns clicks, menu choices and edits on the settings pages into new text in the boxes beside
// them. The constructor builds three menus and a polling timer and connects the handlers; from
// then on the work is driven by signals and by the public calls for the previews and the zone
// list. The widgets themselves hold nearly all the state, while the log viewer path goes to own_.
// Choosing a zone depends on BuildTimeZoneList having run, because the offsets come from the item
// data of the model it installs.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// A null box reads as empty text, so a preview is then built from an empty format.
std::string TextOf(QLineEdit* box) { return box ? box->text().toStdString() : std::string(); }

// The preview lines may be read-only line edits, labels or multi-line boxes.
void SetDisplayText(QWidget* widget, const std::string& text) {
  const QString value = Q(text);
  if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    line->setText(value);
    // A text box given its text shows it from the beginning; Qt would scroll to the end.
    line->setCursorPosition(0);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(value);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    // ExpandHeaderTemplate writes line breaks as CR LF; the multi-line boxes get plain LF. The
    // replacement works on a copy because replace edits its string in place.
    plain->setPlainText(QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
    rich->setPlainText(QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
}

// Adds one action per table entry, in table order. Callers rely on this when they pair
// actions()[k] with entries[k], so nothing else may be inserted here. The menu belongs to root,
// which deletes it.
template <std::size_t N, class Entry>
QMenu* MakeMenu(QWidget* root, const char* menuName, const char* entryName,
                const std::array<Entry, N>& entries) {
  auto* menu = new QMenu(root);
  menu->setObjectName(QString::fromUtf8(menuName));
  for (std::size_t k = 0; k < N; ++k) {
    QAction* action = menu->addAction(QString::fromUtf8(entries[k].caption));
    // Gives names such as "menuDateDate(0)" and "menuDateDate(1)", counting from zero.
    action->setObjectName(QString::fromUtf8(entryName) + "(" + QString::number(k) + ")");
  }
  return menu;
}

void PopUp(QMenu* menu) {
  // popup returns at once, so the choice arrives later through the action's triggered signal, not
  // as a result here.
  if (menu) menu->popup(QCursor::pos());
}

}  // namespace

// The page pointers are copied, but dialogs, target, definitionFilePath and own are kept as
// references and must outlive this object. The pages and their controls must already exist, since
// the Attach calls use them immediately.
EditorsController::EditorsController(QWidget* root, const pages::Pages& pages, Dialogs& dialogs,
                                     const TargetClient& target,
                                     const std::string& definitionFilePath, OwnSettings& own)
    : QObject(root),
      root_(root),
      pages_(pages),
      dialogs_(dialogs),
      target_(target),
      definitionFilePath_(definitionFilePath),
      own_(own) {
  setObjectName(QStringLiteral("EditorsController"));
  AttachPictures();
  AttachTimeZones();
  AttachHeaderTemplate();
  AttachPickers();
}

void EditorsController::AttachPictures() {
  menuDate_ = MakeMenu(root_, "menuDate", "menuDateDate", kDateMenu);
  menuTime_ = MakeMenu(root_, "menuTime", "menuTimeTime", kTimeMenu);

  const pages::DisplayPage1& d = *pages_.display1;
  struct Picture {
    QMenu* menu;
    QAbstractButton* button;
    QLineEdit* box;
    const TokenMenuEntry* entries;
    int count;
  };
  const Picture pictures[] = {
      {menuDate_, d.comDateFormat, d.txtDateFormat, kDateMenu.data(),
       static_cast<int>(kDateMenu.size())},
      {menuTime_, d.comTimeFormat, d.txtTimeFormat, kTimeMenu.data(),
       static_cast<int>(kTimeMenu.size())},
  };
  for (const Picture& p : pictures) {
    QMenu* menu = p.menu;
    // The lambda takes the menu pointer by value, because the pictures array is gone by the time
    // of a click.
    connect(p.button, &QAbstractButton::clicked, this, [menu] { PopUp(menu); });
    QLineEdit* box = p.box;
    KeepSelectionWhileUnfocused(box);
    const QList<QAction*> actions = menu->actions();
    for (int k = 0; k < p.count; ++k) {
      // A copy of the entry goes into the connection, so the handler does not refer back to the
      // loop's local data.
      const TokenMenuEntry entry = p.entries[k];
      connect(actions[k], &QAction::triggered, this, [box, entry] { InsertToken(box, entry); });
    }
  }

  // The index reaches RegionalSettingsCommand, where 0 selects the time arguments and 1 the date
  // arguments. On GNOME, button 0 opens "datetime" and button 1 opens "region".
  for (int index = 0; index < 2; ++index)
    connect(d.comINTL[static_cast<std::size_t>(index)], &QAbstractButton::clicked, this,
            [this, index] { OpenRegional(index); });

  timer_ = new QTimer(root_);
  timer_->setObjectName(QStringLiteral("Timer1"));
  // The format boxes have no textChanged connection here; an edit, like the advancing clock, shows
  // at the next tick, about half a second later at most.
  timer_->setInterval(500);
  connect(timer_, &QTimer::timeout, this, &EditorsController::RefreshPreviews);
  timer_->start();
}

void EditorsController::RefreshPreviews() {
  const pages::DisplayPage1& d = *pages_.display1;
  SetDisplayText(d.lblDateFormat, kPreviewPrefix + FormatDateText(QDateTime::currentDateTime(),
                                                                  TextOf(d.txtDateFormat)));
  SetDisplayText(d.lblTimeFormat, kPreviewPrefix + FormatTimeText(QDateTime::currentDateTime(),
                                                                  TextOf(d.txtTimeFormat)));
}

void EditorsController::OpenRegional(int index) {
  // One message covers both failures: no tool installed, or a tool that would not start.
  if (!OpenRegionalSettings(index)) ShowError(dialogs_, "何らかの原因で開けませんでした。");
}

void EditorsController::AttachTimeZones() {
  QComboBox* list = pages_.display1->cmbTimezone;
  // Picking a different entry raises both this signal and activated, so ChooseZone runs twice and
  // writes the same text each time.
  connect(list, &QComboBox::currentIndexChanged, this, &EditorsController::ChooseZone);
  // Choosing the zone that is already selected changes no index, but still overwrites
  // what the user typed since.
  connect(list, &QComboBox::activated, this, &EditorsController::ChooseZone);
  connect(pages_.display1->comTimeZone, &QAbstractButton::clicked, this,
          &EditorsController::TakeComputerZone);
}

bool EditorsController::BuildTimeZoneList(ZoneIds ids) {
  // The leading :: is needed: without it the member's own name hides the free function. On false
  // the box has still been given an empty model, and only the width fitting is skipped.
  if (!::BuildTimeZoneList(pages_.display1->cmbTimezone, std::move(ids))) return false;
  FitDropWidthOnFirstOpen(pages_.display1->cmbTimezone);
  return true;
}

void EditorsController::ChooseZone(int index) {
  QComboBox* list = pages_.display1->cmbTimezone;
  // Index -1 means no selection; the offset text then stays as it was.
  if (index < 0) return;
  // The item data is the hhmm number, not minutes: an offset of 345 minutes is stored as 5 * 100 +
  // 45 = 545 and written as "+0545".
  pages_.display1->txtTimeZone->setText(Q(FormatZoneOffset(list->itemData(index).toInt())));
}

void EditorsController::TakeComputerZone() {
  // Takes the zone's standard offset, without daylight saving. The list's selection is not moved,
  // so it may differ from the text afterwards.
  const std::optional<std::string> offset = ComputerZoneOffsetText();
  if (!offset) {
    ShowError(dialogs_, "タイムゾーンの取得に失敗しました");
    return;
  }
  pages_.display1->txtTimeZone->setText(Q(*offset));
}

void EditorsController::AttachHeaderTemplate() {
  menuHead_ = MakeMenu(root_, "menuHead", "menuHeadHead", kHeaderMenu);
  QLineEdit* box = pages_.external1->txtViewFileHeader;
  connect(pages_.external1->comViewFileHeader, &QAbstractButton::clicked, this,
          [this] { PopUp(menuHead_); });
  const QList<QAction*> actions = menuHead_->actions();
  for (int k = 0; k < static_cast<int>(kHeaderMenu.size()); ++k) {
    // The inserted text is the escape itself, for example a backslash followed by "n"; it becomes
    // a line break only when the preview is expanded.
    const std::string text = kHeaderMenu[static_cast<std::size_t>(k)].text;
    connect(actions[k], &QAction::triggered, this, [box, text] { ReplaceSelection(box, text); });
  }
  KeepSelectionWhileUnfocused(box);
  // Fires only when the text really changes. If just the samples in the definition file change,
  // RefreshHeaderPreview has to be called directly.
  connect(box, &QLineEdit::textChanged, this, &EditorsController::RefreshHeaderPreview);
}

void EditorsController::RefreshHeaderPreview() {
  SetDisplayText(
      pages_.external1->txtViewFileHeaderPre,
      ExpandHeaderTemplate(TextOf(pages_.external1->txtViewFileHeader), definitionFilePath_));
}

void EditorsController::AttachPickers() {
  const pages::FilePage& f = *pages_.file;
  const pages::ExternalPage1& e1 = *pages_.external1;
  const pages::ExternalPage2& e2 = *pages_.external2;
  struct Row {
    QAbstractButton* button;
    QLineEdit* box;
    const PathPicker& picker;
  };
  const Row rows[] = {
      {e2.comEditApp, e2.txtEditApp, kEditAppPicker},
      {e1.comViewApp, e1.txtViewApp, kViewAppPicker},
      {e2.comURLApp, e2.txtURLApp, kUrlAppPicker},
      {f.comNewMailSoundFile, f.txtNewMailSoundFile, kNewMailSoundPicker},
      {f.comExecEndSoundFile, f.txtExecEndSoundFile, kExecEndSoundPicker},
  };
  for (const Row& row : rows) {
    // The pointer stays valid after rows is gone, because the pickers are constants at namespace
    // scope.
    const PathPicker* picker = &row.picker;
    QLineEdit* box = row.box;
    connect(row.button, &QAbstractButton::clicked, this,
            [this, picker, box] { PickIntoBox(*picker, box); });
  }
  connect(pages_.other->comOpenLogOP, &QAbstractButton::clicked, this,
          &EditorsController::PickViewer);
  connect(f.comDataFileDir, &QAbstractButton::clicked, this, &EditorsController::PickDataFolder);
  // The "♪" buttons play the file their row names.
  for (auto [button, source] : {std::pair{f.comNewMailSoundFile_P, f.txtNewMailSoundFile},
                                std::pair{f.comExecEndSoundFile_P, f.txtExecEndSoundFile}})
    connect(button, &QAbstractButton::clicked, this, [this, box = source] { PlaySound(box); });
  connect(pages_.other->comOpenLog, &QAbstractButton::clicked, this, &EditorsController::OpenLog);
}

void EditorsController::PickIntoBox(const PathPicker& picker, QLineEdit* box) {
  const std::string current = box->text().toStdString();
  // A path that fails FileExists is not offered, and the browser picker, being InitialName::None,
  // starts with no name even when its box holds a valid path.
  const std::string initial =
      picker.initialName == InitialName::WhenExists && FileExists(current) ? current : "";
  const std::string chosen = ShowFileDialog(dialogs_, MakeTitle(picker.titleWord), picker.filter,
                                            initial, true, picker.preview);
  // An empty result leaves the box untouched.
  if (!chosen.empty()) box->setText(Q(chosen));
}

void EditorsController::PickViewer() {
  // Unlike in PickIntoBox, the current value is passed without an existence check; it may be a
  // bare program name that RunWithFile looks up along PATH.
  const std::string chosen = ShowFileDialog(dialogs_, MakeTitle(kViewerPickerTitleWord),
                                            kProgramsFilter, own_.OpenExe, true, false);
  // OpenLog reads the same setting, so the new viewer applies from its next call.
  if (!chosen.empty()) own_.OpenExe = chosen;
}

void EditorsController::PickDataFolder() {
  QLineEdit* box = pages_.file->txtDataFileDir;
  const std::string current = box->text().toStdString();
  FolderDialogRequest request;
  request.caption = MakeTitle("データ保存先");
  request.prompt = "データを保存する先を選択";
  // The client folder is read at the click, so after a reload the fallback is the new client's.
  request.startFolder = FileExists(current) ? current : target_.ClientFolder;
  request.extraWidth = 0;
  request.extraHeight = 100;
  const std::string folder = dialogs_.BrowseFolder(request);
  if (!folder.empty()) box->setText(Q(folder));
}

void EditorsController::PlaySound(QLineEdit* source) {
  // The path comes from the box at the click, so a file can be tried as soon as it is typed.
  const std::string path = TextOf(source);
  if (FileExists(path)) {
    PlayWaveFile(path, kSndAsync);
    return;
  }
  dialogs_.Message("サウンドファイルが見つかりません", MakeTitle("テストPlay"), MsgIcon::Error,
                   MsgButtons::Ok);
}

void EditorsController::OpenLog() {
  // The parts are joined without a separator, so ClientFolder has to end with a slash.
  const std::string log = target_.ClientFolder + "Tavi.log";
  if (!FileExists(log)) {
    ShowError(dialogs_, "ログファイルが見つかりませんでした");
    return;
  }
  // A viewer named "notepad.exe" in any letter case runs xdg-open instead. An empty name, or a
  // program not found, gives false and so this message.
  if (!RunWithFile(own_.OpenExe, log)) ShowError(dialogs_, "ログファイルのオープンに失敗しました");
}
