// The setting search: its index, built from the page controls, and its window.
#include "shell/settingsearch.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include "platform/unicode.h"
#include "settings/catalogue.h"
#include "settings/settingseditor.h"

namespace {

bool TakesInput(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QListWidget*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w);
}

// The control a label names: its buddy, else the control of its page that the label's name
// is made from ("cmbLvAutoSort_Label", "txtPopBeforeSmtpWait_Unit").
QWidget* ControlOfLabel(const QLabel* label, const QWidget* page) {
  if (label->buddy()) return label->buddy();
  const QString name = label->objectName();
  const qsizetype cut = name.lastIndexOf('_');
  if (cut <= 0) return nullptr;
  QWidget* w = page->findChild<QWidget*>(name.left(cut));
  return w && TakesInput(w) ? w : nullptr;
}

// The first control inside a frame.
QWidget* FirstControlIn(const QWidget* frame) {
  for (QWidget* w : frame->findChildren<QWidget*>())
    if (TakesInput(w)) return w;
  return nullptr;
}

QString PlainText(const QLabel* label) {
  const QString text = label->text();
  return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

int PageOf(const pages::Pages& pages, const QWidget* w) {
  for (int k = 0; k < pages::kPageCount; ++k)
    if (pages.page(k)->isAncestorOf(w)) return k;
  return -1;
}

}  // namespace

std::vector<SearchHit> BuildSearchIndex(const pages::Pages& pages, const SettingsEditor& editor,
                                        const QWidget* accounts) {
  std::vector<SearchHit> index;
  auto add = [&index](const QString& text, int page, QWidget* control, int entry) {
    const QString t = text.simplified();
    if (t.isEmpty()) return;
    index.push_back({t, FoldForSearch(t.toStdString()), page, control, entry});
  };
  for (int k = 0; k < pages::kPageCount; ++k) {
    pages::Page* page = pages.page(k);
    for (QWidget* w : page->findChildren<QWidget*>()) {
      if (w == accounts) continue;
      if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        add(button->text(), k, button, -1);
      } else if (auto* label = qobject_cast<QLabel*>(w)) {
        // An unseen caption names its list for screen readers only.
        if (label->isHidden() && label->buddy()) continue;
        add(PlainText(label), k, ControlOfLabel(label, page), -1);
      } else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
        add(frame->title(), k, FirstControlIn(frame), -1);
      } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        for (int i = 0; i < list->count(); ++i) add(list->item(i)->text(), k, list, i);
      } else if (auto* box = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < box->count(); ++i) add(box->itemText(i), k, box, -1);
      }
    }
  }
  for (std::size_t row = 0; row < kCatalogue.size(); ++row) {
    const SettingsEditor::ControlPart part = editor.KeyControl(row);
    const std::string_view key = kCatalogue[row].key;
    add(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
        PageOf(pages, part.control), part.control, part.entry);
  }
  std::stable_sort(index.begin(), index.end(),
                   [](const SearchHit& a, const SearchHit& b) { return a.page < b.page; });
  return index;
}

SettingSearch::SettingSearch(QWidget* window, std::vector<SearchHit> index,
                             std::function<void(const SearchHit&)> choose, QAction* differs)
    : QDialog(window), index_(std::move(index)), choose_(std::move(choose)) {
  setObjectName("frmSearch");
  setWindowTitle(QString::fromUtf8("設定の検索"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  query = new QLineEdit(this);
  query->setObjectName("txtSearch");
  query->setAccessibleName(QString::fromUtf8("検索する語"));
  query->setPlaceholderText(QString::fromUtf8("項目名、選択肢、キー名を入力"));
  results = new QListWidget(this);
  results->setObjectName("lstSearch");
  results->setAccessibleName(QString::fromUtf8("見つかった設定"));
  layout->addWidget(query);
  layout->addWidget(results);
  if (differs) {
    auto* box = new QCheckBox(differs->text(), this);
    box->setObjectName("chkDiffers");
    box->setChecked(differs->isChecked());
    connect(box, &QCheckBox::toggled, differs, &QAction::setChecked);
    connect(differs, &QAction::toggled, box, &QCheckBox::setChecked);
    layout->addWidget(box);
    addAction(differs);  // its shortcut works while the search is active too
  }
  resize(320, 260);
  query->installEventFilter(this);
  connect(query, &QLineEdit::textChanged, this, [this] { Update(); });
  connect(query, &QLineEdit::returnPressed, this, [this] { ChooseCurrent(); });
  connect(results, &QListWidget::itemActivated, this, [this] { ChooseCurrent(); });
  connect(results, &QListWidget::itemClicked, this, [this] { ChooseCurrent(); });
}

std::vector<const SearchHit*> SettingSearch::Find(const QString& text) const {
  std::vector<const SearchHit*> hits;
  const std::string folded = FoldForSearch(text.trimmed().toStdString());
  if (folded.empty()) return hits;
  for (const SearchHit& hit : index_)
    if (hit.folded.find(folded) != std::string::npos) hits.push_back(&hit);
  return hits;
}

void SettingSearch::Update() {
  shown_ = Find(query->text());
  results->clear();
  for (const SearchHit* hit : shown_)
    results->addItem(hit->text + QString::fromUtf8("  （") + pages::TabCaption(hit->page) +
                     QString::fromUtf8("）"));
  if (!shown_.empty()) results->setCurrentRow(0);
}

void SettingSearch::ChooseCurrent() {
  const int row = results->currentRow();
  if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) return;
  const SearchHit hit = *shown_[static_cast<std::size_t>(row)];
  hide();
  choose_(hit);
}

bool SettingSearch::eventFilter(QObject* watched, QEvent* event) {
  // Up and down in the query line move through the hits.
  if (watched == query && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && results->count() > 0) {
      const int step = key == Qt::Key_Down ? 1 : -1;
      results->setCurrentRow(std::clamp(results->currentRow() + step, 0, results->count() - 1));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
