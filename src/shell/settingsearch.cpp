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
#include <algorithm>
#include <map>
#include <utility>

#include "platform/unicode.h"
#include "settings/catalogue.h"
#include "settings/settingseditor.h"

namespace {

// Tells the controls a hit can lead to from labels, frames and helper widgets; ControlOfLabel and
// FirstControlIn filter with it. Check boxes pass as QAbstractButton.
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
  // No underscore gives -1 and a leading one 0; neither leaves a name to look up. Only the last
  // part is cut, so "a_b_Label" looks for "a_b".
  if (cut <= 0) return nullptr;
  QWidget* w = page->findChild<QWidget*>(name.left(cut));
  // A widget of that name that takes no input is refused; the label is still indexed, with a null
  // control.
  return w && TakesInput(w) ? w : nullptr;
}

// The first control inside a frame.
QWidget* FirstControlIn(const QWidget* frame) {
  // findChildren walks all levels, so a control nested in an inner frame counts too.
  for (QWidget* w : frame->findChildren<QWidget*>())
    if (TakesInput(w)) return w;
  return nullptr;
}

QString PlainText(const QLabel* label) {
  const QString text = label->text();
  // Rich text is reduced to what the user reads, so that tag names cannot match a query.
  return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// isAncestorOf is false for the page itself, so only widgets inside a page get its number; -1
// means that no page holds w.
int PageOf(const pages::Pages& pages, const QWidget* w) {
  for (int k = 0; k < pages::kPageCount; ++k)
    if (pages.page(k)->isAncestorOf(w)) return k;
  return -1;
}

}  // namespace

namespace {

// A caption as shown: without its access key marks and the dots of a button that opens more.
QString Shown(QString text) {
  text.replace("&&", QChar(1)).remove('&').replace(QChar(1), '&');
  text = text.simplified();
  if (text.endsWith("...")) text.chop(3);
  return text;
}

QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The rows being gathered, one per control part, in the order they are first named.
class IndexBuilder {
 public:
  // How near a caption is to its control: the control's own text, a label beside it, the
  // title of its frame. The nearest names the row; every caption, entry and key finds it.
  enum Nearness { kOwn, kBeside, kFrame, kNotACaption };
  void Caption(QWidget* control, int entry, int page, const QString& text, Nearness nearness) {
    Add(control, entry, page, text, nearness);
  }
  void Term(QWidget* control, int entry, int page, const QString& text) {
    Add(control, entry, page, text, kNotACaption);
  }
  void Key(QWidget* control, int entry, int page, std::string_view key) {
    Row* row = Add(control, entry, page, FromView(key), kNotACaption);
    if (row && !row->keys.contains(FromView(key))) row->keys.push_back(FromView(key));
  }
  // An action that a button of the bottom bar also does is found in the button's row, with
  // the action's shortcut; another one gets a row of its own.
  void Action(QAction* action) {
    const QString text = Shown(action->text());
    if (text.isEmpty()) return;
    auto same = std::find_if(rows_.begin(), rows_.end(), [&text](const Row& row) {
      return row.hit.page < 0 && row.caption == text &&
             qobject_cast<const QAbstractButton*>(row.hit.control);
    });
    Row* row = same != rows_.end() ? &*same : nullptr;
    if (!row) {
      row = &rows_.emplace_back();
      row->hit.action = action;
      row->caption = text;
      row->nearness = kOwn;
      row->hit.folded.push_back(FoldForSearch(text.toStdString()));
    }
    const QKeySequence keys = action->shortcut();
    if (!keys.isEmpty()) {
      const QString shortcut = keys.toString(QKeySequence::NativeText);
      row->keys.push_back(shortcut);
      row->hit.folded.push_back(FoldForSearch(shortcut.toStdString()));
    }
  }

  std::vector<SearchHit> Take() && {
    std::vector<SearchHit> index;
    for (Row& row : rows_) {
      QString text =
          row.caption.isEmpty() && !row.keys.isEmpty() ? row.keys.takeFirst() : row.caption;
      if (text.isEmpty()) continue;  // a control that nothing names
      if (!row.keys.isEmpty()) text += "  [" + row.keys.join(", ") + "]";
      text += row.hit.page >= 0 ? QString::fromUtf8("  （") + pages::TabCaption(row.hit.page) +
                                      QString::fromUtf8("）")
                                : QString::fromUtf8("  （下のボタン・操作）");
      row.hit.text = text;
      index.push_back(std::move(row.hit));
    }
    // In page order, the bottom bar and the actions last.
    std::stable_sort(index.begin(), index.end(), [](const SearchHit& a, const SearchHit& b) {
      auto place = [](int page) { return page < 0 ? pages::kPageCount : page; };
      return place(a.page) < place(b.page);
    });
    return index;
  }

 private:
  struct Row {
    SearchHit hit;
    QString caption;
    Nearness nearness = kNotACaption;
    QStringList keys;
  };
  Row* Add(QWidget* control, int entry, int page, const QString& raw, Nearness nearness) {
    const QString text = Shown(raw);
    if (text.isEmpty() || !control) return nullptr;
    const auto part = std::make_pair(control, entry);
    auto it = rowOf_.find(part);
    if (it == rowOf_.end()) {
      it = rowOf_.emplace(part, rows_.size()).first;
      Row& row = rows_.emplace_back();
      row.hit.control = control;
      row.hit.entry = entry;
      row.hit.page = page;
    }
    Row& row = rows_[it->second];
    if (nearness < row.nearness) {
      row.caption = text;
      row.nearness = nearness;
    }
    std::string folded = FoldForSearch(text.toStdString());
    if (std::find(row.hit.folded.begin(), row.hit.folded.end(), folded) == row.hit.folded.end())
      row.hit.folded.push_back(std::move(folded));
    return &row;
  }

  std::vector<Row> rows_;
  std::map<std::pair<QWidget*, int>, std::size_t> rowOf_;
};

// The captions, entries and buttons of one area: a page (page >= 0) or the bottom bar.
void AddArea(IndexBuilder& rows, QWidget* area, int page, const QWidget* accounts) {
  for (QWidget* w : area->findChildren<QWidget*>()) {
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      rows.Caption(button, -1, page, button->text(), IndexBuilder::kOwn);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      // An unseen caption names its list for screen readers only.
      if (label->isHidden() && label->buddy()) continue;
      // A label that names no control leads to itself: choosing it shows its page.
      QWidget* control = ControlOfLabel(label, area);
      rows.Caption(control ? control : label, -1, page, PlainText(label), IndexBuilder::kBeside);
    } else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
      rows.Caption(FirstControlIn(frame), -1, page, frame->title(), IndexBuilder::kFrame);
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
      for (int i = 0; i < list->count(); ++i)
        rows.Caption(list, i, page, list->item(i)->text(), IndexBuilder::kOwn);
    } else if (auto* box = qobject_cast<QComboBox*>(w); box && box != accounts) {
      for (int i = 0; i < box->count(); ++i) rows.Term(box, -1, page, box->itemText(i));
    }
  }
}

}  // namespace

std::vector<SearchHit> BuildSearchIndex(const pages::Pages& pages, const SettingsEditor& editor,
                                        const QWidget* accounts, const QWidget* bar,
                                        const QList<QAction*>& actions) {
  IndexBuilder rows;
  for (int k = 0; k < pages::kPageCount; ++k) AddArea(rows, pages.page(k), k, accounts);
  if (bar) AddArea(rows, const_cast<QWidget*>(bar), -1, accounts);
  for (std::size_t row = 0; row < kCatalogue.size(); ++row) {
    SettingsEditor::ControlPart part = editor.KeyControl(row);
    // A style number is the whole list, not its first entry.
    if (kCatalogue[row].form == ValueForm::BitSet) part.entry = -1;
    rows.Key(part.control, part.entry, PageOf(pages, part.control), kCatalogue[row].key);
  }
  for (const OtherKey& other : kOtherKeys) {
    QWidget* control = pages.container->findChild<QWidget*>(FromView(other.control));
    if (control) rows.Key(control, -1, PageOf(pages, control), other.key);
  }
  QList<QAction*> seen;
  for (QAction* action : actions) {
    if (!action || action->isSeparator() || seen.contains(action)) continue;
    seen.push_back(action);
    rows.Action(action);
  }
  return std::move(rows).Take();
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
  noHit = new QLabel(QString::fromUtf8(kNoSearchHitText), this);
  noHit->setObjectName("lblSearchNone");
  noHit->hide();
  layout->addWidget(query);
  layout->addWidget(noHit);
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
  resize(480, 300);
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
    if (std::any_of(hit.folded.begin(), hit.folded.end(), [&](const std::string& term) {
          return term.find(folded) != std::string::npos;
        }))
      hits.push_back(&hit);
  return hits;
}

void SettingSearch::Update() {
  shown_ = Find(query->text());
  results->clear();
  for (const SearchHit* hit : shown_) results->addItem(hit->text);
  if (!shown_.empty()) results->setCurrentRow(0);
  noHit->setVisible(shown_.empty() && !query->text().trimmed().isEmpty());
}

void SettingSearch::ChooseCurrent() {
  const int row = results->currentRow();
  // The current row is -1 while the list is empty.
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
      // The ends hold instead of wrapping: with three hits, Down on row 2 stays at 2. Returning
      // true keeps the key from the line edit.
      results->setCurrentRow(std::clamp(results->currentRow() + step, 0, results->count() - 1));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
