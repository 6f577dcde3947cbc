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
#include <QTextEdit>
#include <QTimer>

#include "common/controls.h"
#include "common/dialogs.h"
#include "common/filedialog.h"
#include "common/helpers.h"
#include "editors/datetimeformat.h"
#include "editors/externalprograms.h"
#include "editors/headertemplate.h"
#include "editors/timezonelist.h"
#include "platform/sound.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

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
    plain->setPlainText(QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
    rich->setPlainText(QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
}

template <std::size_t N, class Entry>
QMenu* EnsureMenu(QWidget* root, const char* menuName, const char* entryName,
                  const std::array<Entry, N>& entries) {
  if (auto* existing = Control<QMenu>(root, menuName)) return existing;
  auto* menu = new QMenu(root);
  menu->setObjectName(QString::fromUtf8(menuName));
  for (std::size_t k = 0; k < N; ++k) {
    QAction* action = menu->addAction(QString::fromUtf8(entries[k].caption));
    action->setObjectName(ArrayName(entryName, static_cast<int>(k)));
  }
  return menu;
}

QAction* MenuEntry(QMenu* menu, const char* entryName, int k) {
  return menu ? menu->findChild<QAction*>(ArrayName(entryName, k)) : nullptr;
}

void PopUp(QMenu* menu) {
  if (menu) menu->popup(QCursor::pos());
}

}  // namespace

EditorsController::EditorsController(QWidget* root, Dialogs& dialogs, EditorsHost host)
    : QObject(root), root_(root), dialogs_(dialogs), host_(std::move(host)) {
  setObjectName(QStringLiteral("EditorsController"));
  AttachPictures();
  AttachTimeZones();
  AttachHeaderTemplate();
  AttachPickers();
}

void EditorsController::AttachPictures() {
  menuDate_ = EnsureMenu(root_, "menuDate", "menuDateDate", kDateMenu);
  menuTime_ = EnsureMenu(root_, "menuTime", "menuTimeTime", kTimeMenu);

  struct Picture {
    QMenu* menu;
    const char* entryName;
    const char* button;
    const char* box;
    const TokenMenuEntry* entries;
    int count;
  };
  const Picture pictures[] = {
      {menuDate_, "menuDateDate", "comDateFormat", "txtDateFormat", kDateMenu.data(),
       static_cast<int>(kDateMenu.size())},
      {menuTime_, "menuTimeTime", "comTimeFormat", "txtTimeFormat", kTimeMenu.data(),
       static_cast<int>(kTimeMenu.size())},
  };
  for (const Picture& p : pictures) {
    QMenu* menu = p.menu;
    if (auto* button = Control<QAbstractButton>(root_, p.button))
      connect(button, &QAbstractButton::clicked, this, [menu] { PopUp(menu); });
    const QString boxName = QString::fromUtf8(p.box);
    KeepSelectionWhileUnfocused(Control<QLineEdit>(root_, boxName));
    for (int k = 0; k < p.count; ++k) {
      const TokenMenuEntry entry = p.entries[k];
      if (QAction* action = MenuEntry(menu, p.entryName, k))
        connect(action, &QAction::triggered, this,
                [this, boxName, entry] { InsertToken(Control<QLineEdit>(root_, boxName), entry); });
    }
  }

  for (int index = 0; index < 2; ++index) {
    if (auto* button = Control<QAbstractButton>(root_, ArrayName("comINTL", index)))
      connect(button, &QAbstractButton::clicked, this, [this, index] { OpenRegional(index); });
  }

  timer_ = root_->findChild<QTimer*>(QStringLiteral("Timer1"), Qt::FindDirectChildrenOnly);
  if (!timer_) {
    timer_ = new QTimer(root_);
    timer_->setObjectName(QStringLiteral("Timer1"));
  }
  timer_->setInterval(500);
  connect(timer_, &QTimer::timeout, this, &EditorsController::RefreshPreviews);
  timer_->start();
}

void EditorsController::RefreshPreviews() {
  const std::string datePicture = TextOf(Control<QLineEdit>(root_, "txtDateFormat"));
  SetDisplayText(Control<QWidget>(root_, "lblDateFormat"),
                 kPreviewPrefix + FormatDateText(QDateTime::currentDateTime(), datePicture));
  const std::string timePicture = TextOf(Control<QLineEdit>(root_, "txtTimeFormat"));
  SetDisplayText(Control<QWidget>(root_, "lblTimeFormat"),
                 kPreviewPrefix + FormatTimeText(QDateTime::currentDateTime(), timePicture));
}

void EditorsController::OpenRegional(int index) {
  if (!OpenRegionalSettings(index)) ShowError(dialogs_, "何らかの原因で開けませんでした。");
}

void EditorsController::AttachTimeZones() {
  if (auto* list = Control<QComboBox>(root_, "cmbTimezone")) {
    connect(list, &QComboBox::currentIndexChanged, this, &EditorsController::ChooseZone);
    // Choosing the zone that is already selected changes no index, but still overwrites
    // what the user typed since.
    connect(list, &QComboBox::activated, this, &EditorsController::ChooseZone);
  }
  if (auto* button = Control<QAbstractButton>(root_, "comTimeZone"))
    connect(button, &QAbstractButton::clicked, this, &EditorsController::TakeComputerZone);
}

bool EditorsController::BuildTimeZoneList() {
  return ::BuildTimeZoneList(Control<QComboBox>(root_, "cmbTimezone"));
}

void EditorsController::ChooseZone(int index) {
  auto* list = Control<QComboBox>(root_, "cmbTimezone");
  auto* box = Control<QLineEdit>(root_, "txtTimeZone");
  if (!list || !box || index < 0) return;
  box->setText(Q(FormatZoneOffset(list->itemData(index).toInt())));
}

void EditorsController::TakeComputerZone() {
  const std::optional<std::string> offset = ComputerZoneOffsetText();
  if (!offset) {
    ShowError(dialogs_, "タイムゾーンの取得に失敗しました");
    return;
  }
  if (auto* box = Control<QLineEdit>(root_, "txtTimeZone")) box->setText(Q(*offset));
}

void EditorsController::AttachHeaderTemplate() {
  menuHead_ = EnsureMenu(root_, "menuHead", "menuHeadHead", kHeaderMenu);
  if (auto* button = Control<QAbstractButton>(root_, "comViewFileHeader"))
    connect(button, &QAbstractButton::clicked, this, [this] { PopUp(menuHead_); });
  for (int k = 0; k < static_cast<int>(kHeaderMenu.size()); ++k) {
    const std::string text = kHeaderMenu[k].text;
    if (QAction* action = MenuEntry(menuHead_, "menuHeadHead", k))
      connect(action, &QAction::triggered, this, [this, text] {
        ReplaceSelection(Control<QLineEdit>(root_, "txtViewFileHeader"), text);
      });
  }
  if (auto* box = Control<QLineEdit>(root_, "txtViewFileHeader")) {
    KeepSelectionWhileUnfocused(box);
    connect(box, &QLineEdit::textChanged, this, &EditorsController::RefreshHeaderPreview);
  }
}

void EditorsController::RefreshHeaderPreview() {
  const std::string definitionFile = host_.definitionFilePath ? host_.definitionFilePath() : "";
  SetDisplayText(
      Control<QWidget>(root_, "txtViewFileHeaderPre"),
      ExpandHeaderTemplate(TextOf(Control<QLineEdit>(root_, "txtViewFileHeader")), definitionFile));
}

void EditorsController::AttachPickers() {
  for (int row = 0; row < static_cast<int>(kPickerRows.size()); ++row) {
    if (auto* button = Control<QAbstractButton>(root_, kPickerRows[row].button))
      connect(button, &QAbstractButton::clicked, this, [this, row] { PickIntoBox(row); });
  }
  if (auto* button = Control<QAbstractButton>(root_, "comOpenLogOP"))
    connect(button, &QAbstractButton::clicked, this, &EditorsController::PickViewer);
  if (auto* button = Control<QAbstractButton>(root_, "comDataFileDir"))
    connect(button, &QAbstractButton::clicked, this, &EditorsController::PickDataFolder);
  for (int k = 0; k < static_cast<int>(kSoundButtons.size()); ++k) {
    if (auto* button = Control<QAbstractButton>(root_, kSoundButtons[k].button))
      connect(button, &QAbstractButton::clicked, this, [this, k] { PlaySound(k); });
  }
  if (auto* button = Control<QAbstractButton>(root_, "comOpenLog"))
    connect(button, &QAbstractButton::clicked, this, &EditorsController::OpenLog);
}

void EditorsController::PickIntoBox(int row) {
  const PickerRow& picker = kPickerRows[row];
  auto* box = Control<QLineEdit>(root_, picker.target);
  if (!box) return;
  const std::string current = box->text().toStdString();
  const std::string initial =
      picker.initialName == InitialName::WhenExists && FileExists(current) ? current : "";
  const std::string chosen = ShowFileDialog(dialogs_, MakeTitle(picker.titleWord), picker.filter,
                                            initial, true, picker.preview);
  if (!chosen.empty()) box->setText(Q(chosen));
}

void EditorsController::PickViewer() {
  const std::string current = host_.openExe ? host_.openExe() : "";
  const std::string chosen = ShowFileDialog(dialogs_, MakeTitle(kViewerPickerTitleWord),
                                            kProgramsFilter, current, true, false);
  if (!chosen.empty() && host_.setOpenExe) host_.setOpenExe(chosen);
}

void EditorsController::PickDataFolder() {
  auto* box = Control<QLineEdit>(root_, "txtDataFileDir");
  if (!box) return;
  const std::string current = box->text().toStdString();
  FolderDialogRequest request;
  request.caption = MakeTitle("データ保存先");
  request.prompt = "データを保存する先を選択";
  request.startFolder =
      FileExists(current) ? current : (host_.clientFolder ? host_.clientFolder() : "");
  request.extraWidth = 0;
  request.extraHeight = 100;
  const std::string folder = dialogs_.BrowseFolder(request);
  if (!folder.empty()) box->setText(Q(folder));
}

void EditorsController::PlaySound(int index) {
  const std::string path = TextOf(Control<QLineEdit>(root_, kSoundButtons[index].source));
  if (FileExists(path)) {
    PlayWaveFile(path, kSndAsync);
    return;
  }
  dialogs_.Message("サウンドファイルが見つかりません", MakeTitle("テストPlay"), MsgIcon::Error,
                   MsgButtons::Ok);
}

void EditorsController::OpenLog() {
  const std::string log = (host_.clientFolder ? host_.clientFolder() : "") + "Tavi.log";
  if (!FileExists(log)) {
    ShowError(dialogs_, "ログファイルが見つかりませんでした");
    return;
  }
  if (!RunWithFile(host_.openExe ? host_.openExe() : "", log))
    ShowError(dialogs_, "ログファイルのオープンに失敗しました");
}
