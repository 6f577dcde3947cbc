// The folder dialog behind Dialogs::BrowseFolder.
#include "common/folderdialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/helpers.h"
#include "wine/typedpath.h"

namespace {

// Builds a folder picker in which the tree, the edit box and the list of found folders all lead to
// one selected path, current_. SelectFolder moves the tree; SelectionChanged reads the path back
// from it and refreshes the OK button, status line and edit box. Typed text passes through
// EditChanged and a clicked row through ChooseOffered, both ending in SelectFolder. The
// constructor selects the start folder before it takes the search's answer, because ShowOffered
// compares current_ with opened_.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The size test spares the root: "/home/" becomes "/home", but "/" stays "/".
QString WithoutTrailingSlash(QString p) {
  if (p.size() > 1 && p.endsWith('/')) p.chop(1);
  return p;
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
  offeredLabel_->setBuddy(offeredList_);
  layout->addWidget(offeredList_);
  offeredLabel_->hide();
  offeredList_->hide();
  auto choose = [this](QTreeWidgetItem* item) {
    if (item) ChooseOffered(item->data(0, Qt::UserRole).toString());
  };
  connect(offeredList_, &QTreeWidget::itemClicked, this, choose);
  connect(offeredList_, &QTreeWidget::itemActivated, this, choose);

  status_ = new QLabel(this);
  status_->setObjectName("status");
  status_->setMinimumWidth(300);
  layout->addWidget(status_);

  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
  model_->setRootPath("/");
  tree_ = new QTreeView(this);
  tree_->setModel(model_);
  for (int c = 1; c < model_->columnCount(); ++c) tree_->hideColumn(c);
  tree_->header()->hide();
  tree_->setMinimumHeight(220 + std::max(0, request.extraHeight));
  tree_->setMinimumWidth(320 + std::max(0, request.extraWidth));
  layout->addWidget(tree_, 1);

  edit_ = new QLineEdit(this);
  edit_->setObjectName("edit");
  layout->addWidget(edit_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // setModel gives the view its selection model, so this connection has to come after it.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { SelectionChanged(); });
  // textEdited reports only the user's typing; textChanged would also fire for the setText in
  // SelectionChanged and feed the selection back into itself.
  connect(edit_, &QLineEdit::textEdited, this, [this] { EditChanged(); });

  QString start = WithoutTrailingSlash(Q(request.startFolder));
  SelectFolder(start.isEmpty() ? QDir::homePath() : start);
  opened_ = current_;
  // The search's answer, now or when it comes; a dialog closed before then drops it.
  if (request.offered.isFinished()) {
    // A default-constructed future counts as finished but holds no result, and so does a search
    // cancelled before it answered; result() needs one to be there.
    if (request.offered.resultCount() > 0) ShowOffered(request.offered.result());
  } else {
    auto* watcher = new QFutureWatcher<std::vector<OfferedFolder>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
      if (watcher->future().resultCount() > 0) ShowOffered(watcher->future().result());
    });
    // Set after the connection, so that a search ending at this moment still reaches the lambda.
    watcher->setFuture(request.offered);
  }

  // Keep the taller dialog inside the work area: grow upwards when the bottom would pass it.
  if (auto* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    adjustSize();
    QRect g = geometry();
    // With a work area ending at 1039 and a height of 600 the top moves to 439. A dialog taller
    // than the area starts at the area's top edge.
    if (g.bottom() > area.bottom()) move(g.x(), std::max(area.top(), area.bottom() - g.height()));
  }
}

void FolderDialog::SelectFolder(const QString& path) {
  QModelIndex index = model_->index(path);
  if (index.isValid()) {
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
  }
  current_ = index.isValid() ? model_->filePath(index) : QString();
  // For a path the model does not know, the tree has not moved, and this call takes current_ back
  // from the tree's present selection.
  SelectionChanged();
}

void FolderDialog::SelectionChanged() {
  QModelIndex index = tree_->currentIndex();
  current_ = index.isValid() ? model_->filePath(index) : QString();
  if (current_.isEmpty()) {
    status_->clear();
    return;
  }
  if (!request_.requiredFile.empty())
    ok_->setEnabled(FileExists(AddBackslash(current_.toStdString()) + request_.requiredFile));
  // Shorten the path to the status line's width, keeping both ends as a compacted path does.
  QString shown = status_->fontMetrics().elidedText(current_, Qt::ElideMiddle, status_->width());
  status_->setText(shown);
  status_->setToolTip(current_);
  // While the user types in the box its text is left alone; otherwise each match found by
  // EditChanged would rewrite it under the cursor.
  if (!edit_->hasFocus()) edit_->setText(QFileInfo(current_).fileName());
}

void FolderDialog::EditChanged() {
  // A typed name is taken from the folder that holds the selected one; "~/..." and Windows
  // paths ("C:\Program Files\Tavi") are read as the command line reads them.
  TypedPathBase base = TypedPathBase::FromEnvironment();
  // The box shows the selected folder's own name, so editing it names a sibling: with /srv/a
  // selected, typing b looks for /srv/b.
  base.currentFolder = QFileInfo(current_).dir().absolutePath().toStdString();
  const QString candidate = Q(ResolveTypedPath(edit_->text().toStdString(), base).path);
  // A half-typed name that is no folder yet changes nothing; the last selection stays.
  if (!candidate.isEmpty() && QFileInfo(candidate).isDir()) SelectFolder(candidate);
}

void FolderDialog::ShowOffered(const std::vector<OfferedFolder>& offered) {
  for (const OfferedFolder& o : offered) {
    auto* row = new QTreeWidgetItem(offeredList_, {Q(o.folder), Q(o.kind), Q(o.place)});
    row->setData(0, Qt::UserRole, Q(o.folder));
    row->setToolTip(0, Q(o.folder));
  }
  if (offered.empty()) return;
  for (int c = 0; c < offeredList_->columnCount(); ++c) offeredList_->resizeColumnToContents(c);
  offeredLabel_->show();
  offeredList_->show();
  // Without a start folder the tree opens where the first found folder lies, unless the user
  // has moved away from where it opened.
  const QString openIn = Q(offered.front().openIn);
  if (request_.startFolder.empty() && current_ == opened_ && !openIn.isEmpty() &&
      QFileInfo(openIn).isDir())
    SelectFolder(openIn);
}

void FolderDialog::ChooseOffered(const QString& folder) {
  SelectFolder(folder);
  // SelectFolder may have failed to reach the folder, and the required file may be absent. In
  // either case the dialog stays open instead of returning another folder.
  if (current_ == folder && ok_->isEnabled()) accept();
}

std::string FolderDialog::SelectedFolder() const { return current_.toStdString(); }
