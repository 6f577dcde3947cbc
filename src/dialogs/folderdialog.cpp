// The folder dialog behind Dialogs::BrowseFolder.
#include "dialogs/folderdialog.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/helpers.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QString WithoutTrailingSlash(QString p) {
  if (p.size() > 1 && p.endsWith('/')) p.chop(1);
  return p;
}

QString ParentOf(const QString& folder) {
  return folder.isEmpty() ? QString() : QFileInfo(folder).dir().absolutePath();
}

}  // namespace

FolderDialog::FolderDialog(const FolderDialogRequest& request, QWidget* owner)
    : QDialog(owner), request_(request) {
  setWindowTitle(Q(request.caption));
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(Q(request.prompt).replace("\r\n", "\n").trimmed(), this);
  prompt->setWordWrap(true);
  layout->addWidget(prompt);

  offeredLabel_ = new QLabel("見つかったインストール:", this);
  layout->addWidget(offeredLabel_);
  offeredList_ = new QTreeWidget(this);
  offeredList_->setObjectName("offered");
  offeredList_->setHeaderLabels({"フォルダ", "種類", "プレフィックス"});
  offeredList_->setRootIsDecorated(false);
  offeredList_->setMaximumHeight(110);
  offeredList_->setSelectionMode(QAbstractItemView::SingleSelection);
  offeredLabel_->setBuddy(offeredList_);
  layout->addWidget(offeredList_);
  offeredLabel_->hide();
  offeredList_->hide();
  // Selecting a row moves the tree there; only a double click (or OK) takes it. Enter on the
  // list goes to OK, which takes what the path line names.
  connect(offeredList_, &QTreeWidget::itemSelectionChanged, this,
          [this] { OfferedSelectionChanged(); });
  connect(offeredList_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (!item) return;
    SelectFolder(item->data(0, Qt::UserRole).toString());
    accept();
  });

  status_ = new QLabel(this);
  status_->setObjectName("status");
  status_->setMinimumWidth(300);
  // The path line takes the width the dialog gives it, whatever the path's length.
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status_->installEventFilter(this);
  layout->addWidget(status_);

  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
  model_->setRootPath("/");
  tree_ = new QTreeView(this);
  tree_->setObjectName("tree");
  tree_->setModel(model_);
  for (int c = 1; c < model_->columnCount(); ++c) tree_->hideColumn(c);
  tree_->header()->hide();
  tree_->setMinimumHeight(220 + std::max(0, request.extraHeight));
  tree_->setMinimumWidth(320 + std::max(0, request.extraWidth));
  layout->addWidget(tree_, 1);
  // The folders above the selected one are read in the background; each one read moves the
  // rows, so the tree scrolls back to the selection until the selected one's parent is there.
  connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
    const QString below = loaded.endsWith('/') ? loaded : loaded + '/';
    if (!current_.isEmpty() && (current_ == loaded || current_.startsWith(below)))
      ScrollToCurrent();
  });

  edit_ = new QLineEdit(this);
  edit_->setObjectName("edit");
  layout->addWidget(edit_);

  message_ = new QLabel(this);
  message_->setObjectName("message");
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont bold = message_->font();
  bold.setBold(true);
  message_->setFont(bold);
  message_->hide();
  layout->addWidget(message_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &FolderDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { SelectionChanged(); });
  connect(edit_, &QLineEdit::textEdited, this, [this] { EditChanged(); });

  // A start folder that is not there (or not a folder) opens the tree at home.
  const QString start = WithoutTrailingSlash(Q(request.startFolder));
  SelectFolder(QFileInfo(start).isDir() ? start : QDir::homePath());
  opened_ = current_;
  if (!request.note.empty()) {
    ShowMessage(Q(request.note));
    showingNote_ = true;
  }
  // Keep the taller dialog inside the work area: grow upwards when the bottom would pass it.
  adjustSize();
  widthSet_ = std::max({kLeastWidth, request.width, width()});
  QRect area;
  if (auto* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  if (area.isValid()) widthSet_ = std::min(widthSet_, area.width());
  resize(widthSet_, height());
  if (area.isValid()) {
    QRect g = geometry();
    if (g.bottom() > area.bottom()) move(g.x(), std::max(area.top(), area.bottom() - g.height()));
  }
  // The search's answer, now or when it comes; a dialog closed before then drops it.
  if (request.offered.isFinished()) {
    if (request.offered.resultCount() > 0) ShowOffered(request.offered.result());
  } else {
    auto* watcher = new QFutureWatcher<std::vector<OfferedFolder>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
      if (watcher->future().resultCount() > 0) ShowOffered(watcher->future().result());
    });
    watcher->setFuture(request.offered);
  }
  // The keyboard starts in the tree, on the folder the path line names.
  tree_->setFocus(Qt::OtherFocusReason);
}

void FolderDialog::SelectFolder(const QString& path) {
  QModelIndex index = model_->index(path);
  if (index.isValid()) {
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
  }
  current_ = index.isValid() ? model_->filePath(index) : QString();
  SelectionChanged();
}

void FolderDialog::SelectionChanged() {
  QModelIndex index = tree_->currentIndex();
  current_ = index.isValid() ? model_->filePath(index) : QString();
  if (!followingEdit_) {
    // The tree moved by itself or by a click: the edit box names its folder again.
    edit_->setText(current_.isEmpty() ? QString() : QFileInfo(current_).fileName());
    editBase_ = ParentOf(current_);
    typed_ = false;
    // A refusal was about the typed folder; the note the dialog opened with stays.
    if (!showingNote_) message_->hide();
  }
  // A found row stays selected only while the tree is on its folder.
  for (QTreeWidgetItem* row : offeredList_->selectedItems())
    if (row->data(0, Qt::UserRole).toString() != current_) offeredList_->clearSelection();
  ShowStatus();
  UpdateOk();
}

void FolderDialog::ShowStatus() {
  if (current_.isEmpty()) {
    status_->clear();
    return;
  }
  // Shortened to the status line's width only when it does not fit, keeping both ends as a
  // compacted path does.
  const int room = status_->contentsRect().width();
  status_->setText(status_->fontMetrics().elidedText(current_, Qt::ElideMiddle, room));
  status_->setToolTip(current_);
  status_->setAccessibleName(current_);
}

void FolderDialog::UpdateOk() {
  // A typed folder is checked when OK is pressed, so that what is wrong with it can be said;
  // otherwise the tree's folder must hold the required file.
  if (typed_) {
    ok_->setEnabled(true);
  } else if (!request_.requiredFile.empty()) {
    ok_->setEnabled(!current_.isEmpty() &&
                    FileExists(AddBackslash(current_.toStdString()) + request_.requiredFile));
  }
}

void FolderDialog::EditChanged() {
  // A typed name is taken from the folder that held the tree's folder when typing began;
  // "~/..." and Windows paths ("C:\Program Files\Tavi") are read as the command line reads
  // them. The tree follows while the text names a folder.
  typed_ = true;
  message_->hide();
  const QString candidate = Q(ReadTyped({}).path);
  if (!candidate.isEmpty() && QFileInfo(candidate).isDir()) {
    followingEdit_ = true;
    SelectFolder(candidate);
    followingEdit_ = false;
  }
  UpdateOk();
}

TypedFolder FolderDialog::ReadTyped(const std::string& requiredFile) const {
  if (!request_.readTyped) return {};
  return request_.readTyped(edit_->text().toStdString(), editBase_.toStdString(), requiredFile);
}

void FolderDialog::accept() {
  if (typed_) {
    const TypedFolder check = ReadTyped(request_.requiredFile);
    if (!check.usable) {
      ShowMessage("このフォルダは選べません: " + Q(check.whyNot));
      return;
    }
    current_ = Q(check.path);
  } else if (current_.isEmpty()) {
    return;
  } else if (!request_.requiredFile.empty() &&
             !FileExists(AddBackslash(current_.toStdString()) + request_.requiredFile)) {
    // A found row whose file went away since the search, or the tree on a folder without it.
    ShowMessage("このフォルダは選べません: " + current_ + " に " + Q(request_.requiredFile) +
                " がありません");
    return;
  }
  QDialog::accept();
}

void FolderDialog::done(int result) {
  if (request_.widthChanged && width() != widthSet_) request_.widthChanged(width());
  QDialog::done(result);
}

void FolderDialog::ShowMessage(const QString& text) {
  showingNote_ = false;
  message_->setText(text);
  message_->setAccessibleName(text);
  message_->show();
  QAccessibleEvent alert(message_, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

bool FolderDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == status_ && event->type() == QEvent::Resize) ShowStatus();
  return QDialog::eventFilter(watched, event);
}

void FolderDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The rows have their heights only once the tree is laid out.
  QTimer::singleShot(0, this, [this] { ScrollToCurrent(); });
}

void FolderDialog::ScrollToCurrent() {
  const QModelIndex index = tree_->currentIndex();
  if (index.isValid()) tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void FolderDialog::ShowOffered(const std::vector<OfferedFolder>& offered) {
  for (const OfferedFolder& o : offered) {
    QString place = Q(o.place);
    if (!o.remark.empty()) place += "（" + Q(o.remark) + "）";
    auto* row = new QTreeWidgetItem(offeredList_, {Q(o.folder), Q(o.kind), place});
    row->setData(0, Qt::UserRole, Q(o.folder));
    row->setToolTip(0, Q(o.folder));
    row->setToolTip(2, place);
  }
  if (offered.empty()) return;
  offeredLabel_->show();
  offeredList_->show();
  FitOfferedColumns();
  // Without a start folder the tree opens where the first found folder lies, unless the user
  // has moved away from where it opened.
  const QString openIn = Q(offered.front().openIn);
  if (request_.startFolder.empty() && current_ == opened_ && !openIn.isEmpty() &&
      QFileInfo(openIn).isDir())
    SelectFolder(openIn);
}

void FolderDialog::FitOfferedColumns() {
  int needed = 0;
  for (int c = 0; c < offeredList_->columnCount(); ++c) {
    offeredList_->resizeColumnToContents(c);
    needed += offeredList_->columnWidth(c);
  }
  // The dialog grows to show the three columns whole, within the work area, unless the user
  // has already given it a width.
  if (width() != widthSet_) return;
  // What lies beside the columns: the dialog's margins, the list's frame and its scroll bar
  // (the list may not be laid out yet, so its own width tells nothing).
  const QMargins margins = layout()->contentsMargins();
  const int outside = margins.left() + margins.right() + 2 * offeredList_->frameWidth() +
                      offeredList_->verticalScrollBar()->sizeHint().width();
  int wanted = needed + outside + 4;
  if (auto* s = screen()) wanted = std::min(wanted, s->availableGeometry().width());
  if (wanted <= width()) return;
  widthSet_ = wanted;
  resize(wanted, height());
}

void FolderDialog::OfferedSelectionChanged() {
  const QList<QTreeWidgetItem*> rows = offeredList_->selectedItems();
  if (rows.isEmpty()) return;
  const QString folder = rows.front()->data(0, Qt::UserRole).toString();
  if (folder != current_) SelectFolder(folder);
}

std::string FolderDialog::SelectedFolder() const { return current_.toStdString(); }
