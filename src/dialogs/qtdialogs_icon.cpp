// Icon picker behind Dialogs::PickIcon: a file, the icons it holds, and the index chosen.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "common/dialogs.h"
#include "dialogs/iconfile.h"

namespace {

// Lets the user choose an icon by file path and zero-based number, and hands both back. The path
// box, the icon list and the number box hold the state, and the number box has the final say on
// the index. List and number follow each other through signals, while Reload refills the list when
// the path has changed. PickIcon runs the dialog and reads the choice once it is accepted.
class IconDialog : public QDialog {
 public:
  IconDialog(const std::string& file, int index, QWidget* owner) : QDialog(owner) {
    setWindowTitle(QString::fromUtf8("アイコンの指定"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QString::fromUtf8("ファイル:")), 0, 0);
    path_ = new QLineEdit(QString::fromStdString(file));
    grid->addWidget(path_, 0, 1);
    auto* browse = new QPushButton(QString::fromUtf8("参照..."));
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("アイコン:")), 1, 0, Qt::AlignTop);
    list_ = new QListWidget;
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(32, 32));
    list_->setGridSize(QSize(44, 44));
    list_->setMovement(QListView::Static);
    list_->setResizeMode(QListView::Adjust);
    list_->setMinimumSize(320, 150);
    grid->addWidget(list_, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("番号:")), 2, 0);
    index_ = new QSpinBox;
    // The range is set before the value because a spin box starts at 0 to 99 and would cut an
    // index of 150 down to 99.
    index_->setRange(0, 9999);
    index_->setValue(index < 0 ? 0 : index);
    grid->addWidget(index_, 2, 1, Qt::AlignLeft);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    grid->addWidget(buttons, 3, 0, 1, 3);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(path_, &QLineEdit::editingFinished, this, [this] { Reload(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
      if (row >= 0) index_->setValue(row);
    });
    // The two connections do not chase each other: setting an unchanged number emits nothing, and
    // the row is set only when it differs.
    connect(index_, &QSpinBox::valueChanged, this, [this](int v) {
      if (v < list_->count() && list_->currentRow() != v) list_->setCurrentRow(v);
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    Reload();
  }

  IconChoice Choice() const { return {path_->text().toStdString(), index_->value()}; }

 private:
  void Browse() {
    QString start = QFileInfo(path_->text()).absolutePath();
    QString chosen = QFileDialog::getOpenFileName(
        this, windowTitle(), start,
        QString::fromUtf8("アイコンを含むファイル (*.exe *.dll *.ico *.png *.xpm *.bmp);;"
                          "すべてのファイル (*)"));
    if (chosen.isEmpty()) return;
    // setText does not emit editingFinished, so Reload is called directly. The number is zeroed
    // first because Reload keeps the number it finds.
    path_->setText(chosen);
    index_->setValue(0);
    Reload();
  }
  void Reload() {
    if (path_->text() == shown_) return;
    shown_ = path_->text();
    // A row change writes to the number box, so the number is saved before the list is emptied and
    // put back at the end. With 12 saved and a file of 5 icons, no row is selected and 12 stays.
    int keep = index_->value();
    list_->clear();
    for (const QImage& image : IconsInFile(shown_.toStdString())) {
      auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(image)), QString());
      item->setToolTip(QString::number(list_->count()));
      list_->addItem(item);
    }
    if (keep < list_->count()) list_->setCurrentRow(keep);
    index_->setValue(keep);
  }

  QLineEdit* path_;
  QListWidget* list_;
  QSpinBox* index_;
  QString shown_ = QString::fromUtf8("\x01");  // nothing shown yet
};

}  // namespace

std::optional<IconChoice> QtDialogs::PickIcon(const std::string& file, int index) {
  IconDialog dialog(file, index, owner_);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  IconChoice choice = dialog.Choice();
  // Accepting with an empty path gives the caller the same result as Cancel.
  if (choice.file.empty()) return std::nullopt;
  return choice;
}
