// Walks the catalogue between Tavi.ini and the page controls, and handles the editor's buttons.
#include "settings/settingseditor.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <cctype>

#include "common/filewatch.h"
#include "common/helpers.h"
#include "dialogs/windowhelpers.h"
#include "history/generations.h"
#include "platform/codepage.h"
#include "platform/writeerror.h"
#include "profile/ini.h"
#include "settings/fontchoice.h"
#include "settings/valueforms.h"

namespace {

// The length travels with the pointer because a string_view need not end in a zero byte.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
std::string S(const QString& s) { return s.toStdString(); }

// The casts are tried in turn and the first that fits supplies the text. A null widget fails them
// all, since qobject_cast of null is null, and gives an empty string like a widget of another
// kind.
std::string TextOf(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return S(e->text());
  if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return S(p->toPlainText());
  if (auto* t = qobject_cast<const QTextEdit*>(w)) return S(t->toPlainText());
  if (auto* c = qobject_cast<const QComboBox*>(w)) return S(c->currentText());
  return {};
}

void SetTextOf(QWidget* w, const std::string& text) {
  const QString q = QString::fromStdString(text);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(q);
    // A loaded value shows from its first character, as the client's own boxes do; Qt
    // would leave the caret at the end and scroll a long path or address out of sight.
    e->setCursorPosition(0);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    // setPlainText drops the undo history and moves the caret, so a text that already matches is
    // left alone.
    if (p->toPlainText() != q) p->setPlainText(q);
  } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
    if (t->toPlainText() != q) t->setPlainText(q);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    // This reaches only an editable combo box; one without an edit field ignores the call and
    // keeps its selection.
    c->setEditText(q);
  }
}

// A check box's state, or the tick of one check list entry.
bool FlagOf(const QWidget* w, int entry) {
  if (auto* list = qobject_cast<const QListWidget*>(w)) {
    // QListWidget::item gives null past the end of the list, so an entry outside it reads as not
    // ticked here and is skipped by SetFlagOf.
    const QListWidgetItem* item = entry >= 0 ? list->item(entry) : nullptr;
    return item && item->checkState() != Qt::Unchecked;
  }
  if (auto* box = qobject_cast<const QAbstractButton*>(w)) return box->isChecked();
  return false;
}

void SetFlagOf(QWidget* w, int entry, bool on) {
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    if (QListWidgetItem* item = entry >= 0 ? list->item(entry) : nullptr)
      item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  } else if (auto* box = qobject_cast<QAbstractButton*>(w)) {
    box->setChecked(on);
  }
}

// A new item has no tick box until a check state is set, and the user can toggle it only with
// ItemIsUserCheckable. A negative code stores nothing, so reading the entry's UserRole data as a
// number gives 0. The list owns the item once it is added.
void AddCheckEntry(QListWidget* list, std::string_view text, int code) {
  auto* item = new QListWidgetItem(Q(text));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  if (code >= 0) item->setData(Qt::UserRole, code);
  list->addItem(item);
}

// Adding to an empty combo box selects its first entry; the lists start with nothing selected.
template <class Add>
void FillCombo(QComboBox* box, Add add) {
  // The signals stay blocked until the index is back at -1, so handlers of the box never see the
  // half-filled list or the brief selection of its first entry.
  if (!box) return;
  const QSignalBlocker block(box);
  box->clear();
  add(box);
  box->setCurrentIndex(-1);
}

// A count read from a file is outside input: a huge one must not make the tool read (or
// hold) millions of entries. No installation comes near these.
constexpr std::int32_t kMaxAccounts = 1000;
constexpr std::int32_t kMaxCharsets = 1000;

// Column numbers run from 0 to 3 in this code, giving LvColSize-0 to LvColSize-3.
std::string ColumnKey(int i) { return "LvColSize-" + std::to_string(i); }
// Accounts count from 0, so the first one is MAILBOX-0, unlike the charset keys of the definition
// file, which start at Charset1.
std::string AccountSection(int n) { return "MAILBOX-" + std::to_string(n); }

// The pages' controls by objectName, gathered in one walk of the widget tree. A name that finds
// no control, two of them, or one of another kind stops the program at once: a binding that
// quietly edited nothing, or another setting's control, would lose the user's settings.
class NamedControls {
 public:
  // Of widgets sharing a name the last one walked stays in byName_, and twice_ remembers that the
  // name is ambiguous. Nothing fails here: a repeated name stops the program only when Find is
  // asked for it, so duplicates no binding uses do no harm.
  explicit NamedControls(const QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
      const QString name = w->objectName();
      if (name.isEmpty()) continue;
      if (byName_.contains(name)) twice_.insert(name);
      byName_.insert(name, w);
    }
  }

  // Find has already tested the widget with a cast to the same T, so the outer cast cannot come
  // back null.
  template <class T>
  T* Get(std::string_view name, const char* kind) const {
    return qobject_cast<T*>(Find(
        name, [](const QWidget* w) { return qobject_cast<const T*>(w); }, kind));
  }

  // A control that list contents go into: a check list or a drop-down list.
  QWidget* ListOf(std::string_view name) const {
    return Find(
        name,
        [](const QWidget* w) {
          return qobject_cast<const QListWidget*>(w) || qobject_cast<const QComboBox*>(w);
        },
        "check list or combo box");
  }

  // The control of a catalogue row, of the kind its form works on.
  QWidget* ControlOf(const CatalogueEntry& e) const {
    // The kind asked for follows the row's form, so a row whose control was swapped for another
    // kind stops at start-up. A StylePair row accepts whatever widget carries the name, because
    // its controls are fetched with their exact types in Bind.
    switch (CodecOf(e.form).Control(e)) {
      case FormControl::CheckList:
        return Get<QListWidget>(e.control, "check list");
      case FormControl::CheckBox:
        return Get<QAbstractButton>(e.control, "check box");
      case FormControl::TextBox:
        return Get<QLineEdit>(e.control, "text box");
      case FormControl::List:
      case FormControl::EditableList:
        return Get<QComboBox>(e.control, "combo box");
      case FormControl::StylePair:
        break;
    }
    return Get<QWidget>(e.control, "control");
  }

 private:
  template <class Fits>
  QWidget* Find(std::string_view name, Fits fits, const char* kind) const {
    // The faults are tested in order: unknown name, repeated name, wrong kind. The null test has
    // to come first because fits is handed the pointer. qFatal does not return, so a caller gets a
    // usable pointer or none at all.
    const QString q = Q(name);
    QWidget* w = byName_.value(q);
    std::string fault;
    if (!w)
      fault = "names no control of the pages";
    else if (twice_.contains(q))
      fault = "names more than one control";
    else if (!fits(w))
      fault = std::string("names no ") + kind;
    if (!fault.empty())
      qFatal("The settings catalogue's \"%s\" %s", std::string(name).c_str(), fault.c_str());
    return w;
  }

  QHash<QString, QWidget*> byName_;
  QSet<QString> twice_;
};

// What names a control on its page: a label that has it as its buddy, else the label named
// after it, else the frame it sits in.
QWidget* NamerOf(const QWidget* root, QWidget* control) {
  // All labels are searched for a buddy before names are tried, so a buddy wins over a label that
  // merely has a matching name.
  const QList<QLabel*> labels = root->findChildren<QLabel*>();
  for (QLabel* label : labels)
    if (label->buddy() == control) return label;
  // A control named txtSample, for instance, is matched with a label named txtSample_Label.
  const QString name = control->objectName() + "_Label";
  for (QLabel* label : labels)
    if (label->objectName() == name) return label;
  // The walk goes outwards from the control and takes the nearest group box; it ends at the root,
  // which itself never counts.
  for (QWidget* w = control->parentWidget(); w && w != root; w = w->parentWidget())
    if (qobject_cast<QGroupBox*>(w)) return w;
  return nullptr;
}

// A caption as shown: without the mnemonic marks.
std::string Shown(QString text) {
  // A doubled ampersand is a literal one and must survive the removal of the single marks, so it
  // is parked as character 1 meanwhile. "&Save && close" becomes "Save \x01 close" and then "Save
  // & close". simplified() also folds line breaks and runs of spaces into one space.
  text.replace("&&", QChar(1)).remove('&').replace(QChar(1), '&');
  return S(text.simplified());
}

std::string CaptionText(const QWidget* w) {
  if (!w) return {};
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return Shown(b->text());
  if (auto* l = qobject_cast<const QLabel*>(w)) return Shown(l->text());
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return Shown(g->title());
  return {};
}

// A value of the file for the review; a key the file lacks reads as this.
const std::string kAbsent(1, '\x01');
// Goes together with kAbsent into the Get calls that compare two states of the file, so both sides
// are read on the same terms. The value is 1,048,576.
constexpr std::size_t kWholeValue = std::size_t{1} << 20;

}  // namespace

// Bind has to run before Connect, which hooks up the controls and locks it found. No list is
// filled and no file read here: FillSettingLists must come before the first LoadSettings, or ticks
// would find no entries to land on. From then on a load moves file values through loaded_ into the
// controls and records baseline_, control signals lead to NotePossibleEdit, which compares against
// that baseline, and a save reads the controls back through SaveText.
SettingsEditor::SettingsEditor(const pages::Pages& pages, const pages::BottomBar& bar,
                               SettingsHost host, QObject* parent)
    : QObject(parent), pages_(pages), host_(std::move(host)) {
  Bind();
  Connect(bar);
  disk_ = new FileWatch(this);
  connect(disk_, &FileWatch::DiskStateChanged, this, &SettingsEditor::DiskStateChanged);
}

// Resolves the names of the catalogue once, so later code works on pointers. bound_, entries_,
// rowPage_, captionOf_, loaded_ and baseline_ are all indexed by the row number in kCatalogue.
void SettingsEditor::Bind() {
  const NamedControls controls(pages_.container);
  for (std::size_t row = 0; row < kCatalogue.size(); ++row) {
    const CatalogueEntry& e = kCatalogue[row];
    Bound& b = bound_[row];
    b.control = controls.ControlOf(e);
    entries_[row] = ListEntriesOf(e.control);
    // A number box takes digits only, whichever page it is on.
    if (CodecOf(e.form).DigitsOnly()) SetNumericInput(qobject_cast<QLineEdit*>(b.control));
    if (!e.textBox.empty()) b.textBox = controls.Get<QLineEdit>(e.textBox, "text box");
    if (!e.alsoRequires.empty())
      b.alsoRequires = controls.Get<QCheckBox>(e.alsoRequires, "check box");
  }
  for (std::size_t row = 0; row < kCatalogue.size(); ++row) {
    QWidget* control = bound_[row].control;
    // -1 means the control lies on none of the pages; PagesWithEdits passes such a row to mark(),
    // which ignores it.
    rowPage_[row] = -1;
    for (int p = 0; p < pages::kPageCount; ++p)
      if (pages_.page(p) && pages_.page(p)->isAncestorOf(control)) rowPage_[row] = p;
    // A check box or check list entry carries its own caption.
    const bool namesItself = CodecOf(kCatalogue[row].form).Parts().flag;
    // CaptionOf later reads the text from this widget. It may be null when NamerOf finds nothing,
    // and the caption is then empty.
    captionOf_[row] = namesItself ? control : NamerOf(pages_.container, control);
  }
  // lists_ keeps the order of kListContents, because FillSettingLists pairs the two by index.
  for (const ListContents& list : kListContents) lists_.push_back(controls.ListOf(list.control));
  cmbLvStyle_ = controls.Get<QComboBox>(kCatalogue[kLvStyleRow].control, "combo box");
  lstLvStyleEx_ = controls.Get<QListWidget>(kCatalogue[kLvStyleExRow].control, "check list");
  cmbAccount_ = controls.Get<QComboBox>(kAccountReplyTo.list, "combo box");
  chkReplyTo_ = controls.Get<QCheckBox>(kAccountReplyTo.checkBox, "check box");
  txtReplyTo_ = controls.Get<QLineEdit>(kAccountReplyTo.textBox, "text box");
  for (int p = 0; p < pages::kPageCount; ++p)
    if (pages_.page(p) && pages_.page(p)->isAncestorOf(cmbAccount_)) accountPage_ = p;

  // The reserve is needed for correctness, not just speed: replyToLock_ and the toggled handlers
  // of Connect hold addresses of elements of locks_, and a reallocation while rows are added would
  // leave replyToLock_ dangling. For the same reason nothing may be added to or removed from
  // locks_ afterwards.
  locks_.reserve(kInterlocks.size());
  for (const Interlock& row : kInterlocks) {
    Lock& lock = locks_.emplace_back();
    lock.checkBox = controls.Get<QCheckBox>(row.checkBox, "check box");
    for (std::string_view name : row.controls)
      lock.controls.push_back(controls.Get<QWidget>(name, "control"));
    if (!row.outer.empty()) lock.outer = controls.Get<QCheckBox>(row.outer, "check box");
    // The lock of the reply-to check box has a second duty: running it also records the tick for
    // the current account. chkReplyTo_Click dereferences replyToLock_ without a test, so
    // kInterlocks must hold a row for that check box.
    lock.storesAccountMark = lock.checkBox == chkReplyTo_;
    if (lock.storesAccountMark) replyToLock_ = &lock;
  }
}

void SettingsEditor::Connect(const pages::BottomBar& bar) {
  // A toggled box runs its own lock and then those locks that name it as their outer box, since
  // their controls depend on both. The handlers capture the Lock by reference, which relies on
  // locks_ staying where it is.
  for (const Lock& row : locks_) {
    connect(row.checkBox, &QCheckBox::toggled, this, [this, &row] {
      RunInterlock(row);
      for (const Lock& inner : locks_)
        if (inner.outer == row.checkBox) RunInterlock(inner);
    });
  }
  connect(cmbAccount_, &QComboBox::currentIndexChanged, this, [this] { cmbAccount_Click(); });
  connect(txtReplyTo_, &QLineEdit::textChanged, this, [this] { txtReplyTo_Change(); });

  connect(bar.comOK, &QAbstractButton::clicked, this, [this] { comOK_Click(); });
  // Each button is paired with a member function. The loop below copies the pointer into its
  // lambda because this array is gone when Connect returns.
  const std::pair<QAbstractButton*, void (SettingsEditor::*)()> buttons[] = {
      {bar.comDir, &SettingsEditor::comDir_Click},
      {pages_.version->comDef, &SettingsEditor::comDef_Click},
      {pages_.other->comColumHead, &SettingsEditor::comColumHead_Click},
      {pages_.display1->comFontName, &SettingsEditor::comFontName_Click},
      {pages_.display1->comLvFontName, &SettingsEditor::comLvFontName_Click},
  };
  for (const auto& [b, handler] : buttons)
    connect(b, &QAbstractButton::clicked, this, [this, handler = handler] { (this->*handler)(); });

  // Every control a write reads, after the handlers above have moved its change into the
  // editor's state.
  auto watch = [this](QWidget* w) {
    // The signal depends on the kind of control. itemChanged covers the ticks of a check list. A
    // combo box needs two signals: currentIndexChanged for a choice from the list and
    // editTextChanged for typed text.
    if (!w) return;
    auto note = [this] { NotePossibleEdit(); };
    if (auto* b = qobject_cast<QAbstractButton*>(w))
      connect(b, &QAbstractButton::toggled, this, note);
    if (auto* l = qobject_cast<QListWidget*>(w)) connect(l, &QListWidget::itemChanged, this, note);
    if (auto* e = qobject_cast<QLineEdit*>(w)) connect(e, &QLineEdit::textChanged, this, note);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      connect(c, &QComboBox::currentIndexChanged, this, note);
      connect(c, &QComboBox::editTextChanged, this, note);
    }
  };
  // Several catalogue rows can share one widget, as the entries of a check list do. The set keeps
  // such a widget from being connected once per row, which would repeat the whole comparison of
  // PagesWithEdits for a single click.
  QSet<QWidget*> watched;
  for (const Bound& b : bound_)
    for (QWidget* w : {b.control, b.textBox, static_cast<QWidget*>(b.alsoRequires)})
      if (w && !watched.contains(w)) {
        watched.insert(w);
        watch(w);
      }
  // These are read by GetListViewStyles and AccountValues rather than through bound_. The account
  // combo box is not in this list, because switching accounts changes what is shown and not what
  // would be saved.
  for (QWidget* w : {static_cast<QWidget*>(cmbLvStyle_), static_cast<QWidget*>(lstLvStyleEx_),
                     static_cast<QWidget*>(chkReplyTo_), static_cast<QWidget*>(txtReplyTo_)})
    if (!watched.contains(w)) {
      watched.insert(w);
      watch(w);
    }
}

// Fills the lists named by kListContents and leaves the combo boxes with nothing selected. It
// reads only the definition file, never the client's, so it need not run again when the client
// folder changes.
void SettingsEditor::FillSettingLists() {
  std::vector<std::string> charsets;
  const ProfileDocument definition(host_.DefinitionFilePath);
  // A Count that is not a number gives no charsets, and a zero or negative one ends the loop
  // before its first pass. With Count=3 the keys read are Charset1, Charset2 and Charset3.
  if (auto count = ToNumber(ReadIni(definition, "Charset", "Count", ""))) {
    for (std::int32_t i = 1; i <= std::min(*count, kMaxCharsets); ++i)
      charsets.push_back(ReadIni(definition, "Charset", "Charset" + std::to_string(i), ""));
  }
  for (std::size_t k = 0; k < kListContents.size(); ++k) {
    const ListContents& contents = kListContents[k];
    if (auto* list = qobject_cast<QListWidget*>(lists_[k])) {
      // Clearing and ticking would otherwise reach NotePossibleEdit through itemChanged while the
      // list is half built.
      const QSignalBlocker block(list);
      list->clear();
      for (std::string_view text : contents.texts) AddCheckEntry(list, text, -1);
      for (const CodedEntry& e : contents.coded) AddCheckEntry(list, e.text, e.code);
      continue;
    }
    FillCombo(qobject_cast<QComboBox*>(lists_[k]), [&](QComboBox* b) {
      // Plain texts come first and coded entries after them, the same order as in the check lists.
      // Positions matter: catalogue rows address check list entries by number, and the view style
      // is taken from the combo box index.
      for (std::string_view text : contents.texts) b->addItem(Q(text));
      for (const CodedEntry& e : contents.coded) b->addItem(Q(e.text), e.code);
      if (contents.definitionCharsets)
        for (const std::string& t : charsets) b->addItem(QString::fromStdString(t));
    });
  }
  SetListScrollWidthWhenShown(lstLvStyleEx_);
}

// Builds both numbers from the controls. Ticked entries before kFirstLvStyleEntry add their code
// to the extended style, later ones to the plain style, and the index of the view list becomes the
// low bits of the plain style. If index 1 is selected and a later entry with code 4 is ticked, the
// style is 1 | 4 = 5. The bits are gathered unsigned and returned signed, so a set top bit gives a
// negative number in the file.
std::pair<std::int32_t, std::int32_t> SettingsEditor::GetListViewStyles() const {
  std::uint32_t style = 0, styleEx = 0;
  if (lstLvStyleEx_) {
    for (int i = 0; i < lstLvStyleEx_->count(); ++i) {
      const QListWidgetItem* item = lstLvStyleEx_->item(i);
      if (item->checkState() == Qt::Unchecked) continue;
      const auto code = static_cast<std::uint32_t>(item->data(Qt::UserRole).toInt());
      (i < kFirstLvStyleEntry ? styleEx : style) |= code;
    }
  }
  if (cmbLvStyle_ && cmbLvStyle_->currentIndex() >= 0)
    style |= static_cast<std::uint32_t>(cmbLvStyle_->currentIndex());
  return {static_cast<std::int32_t>(style), static_cast<std::int32_t>(styleEx)};
}

// The reverse of GetListViewStyles, with the same split of the entries.
void SettingsEditor::SetListViewStyles(std::int32_t lvStyle, std::int32_t lvStyleEx) {
  const auto style = static_cast<std::uint32_t>(lvStyle);
  const auto styleEx = static_cast<std::uint32_t>(lvStyleEx);
  if (lstLvStyleEx_) {
    for (int i = 0; i < lstLvStyleEx_->count(); ++i) {
      QListWidgetItem* item = lstLvStyleEx_->item(i);
      const auto code = static_cast<std::uint32_t>(item->data(Qt::UserRole).toInt());
      const std::uint32_t number = i < kFirstLvStyleEntry ? styleEx : style;
      // A code of several bits is ticked only when all of them are set: code 6 against 4 gives 4,
      // not 6, and stays unticked.
      item->setCheckState((number & code) == code ? Qt::Checked : Qt::Unchecked);
    }
  }
  // The low two bits choose the view, so a style of 13 (binary 1101) selects index 1.
  if (cmbLvStyle_) cmbLvStyle_->setCurrentIndex(static_cast<int>(style & 3u));
}

// A row either has a text box beside its control or keeps its text in the control itself.
// ApplyValue and SavedValue both ask here, so a text is read from the place it was written to.
QWidget* SettingsEditor::TextPartOf(std::size_t row) const {
  return bound_[row].textBox ? bound_[row].textBox : bound_[row].control;
}

// Shows one stored value in the row's controls. When the codec cannot turn the value into a state,
// the controls keep what they had; loaded_ still holds the original text because the load stores
// it first.
void SettingsEditor::ApplyValue(std::size_t row, const std::string& value) {
  const CatalogueEntry& e = kCatalogue[row];
  const FormCodec& codec = CodecOf(e.form);
  const std::optional<ControlState> state = codec.Load(e, value, entries_[row]);
  if (!state) return;
  // Only the fields of the state that the form's parts name are used, so a plain check box never
  // has a text pushed into it.
  const FormParts parts = codec.Parts();
  QWidget* control = bound_[row].control;
  // The text first: a check box's interlock then finds its text box filled.
  if (parts.text) SetTextOf(TextPartOf(row), state->text);
  if (parts.flag) SetFlagOf(control, e.entry, state->on);
  if (parts.index) SetListIndex(qobject_cast<QComboBox*>(control), state->index);
}

// The counterpart of ApplyValue: the same Parts decide what is read from the controls, and the
// codec turns it into the text for the file. It also receives the text that was loaded for the row
// and, where the row depends on a second check box, whether that one is ticked.
std::string SettingsEditor::SavedValue(std::size_t row) const {
  const CatalogueEntry& e = kCatalogue[row];
  const Bound& b = bound_[row];
  const FormCodec& codec = CodecOf(e.form);
  const FormParts parts = codec.Parts();
  ControlState state;
  if (parts.flag) state.on = FlagOf(b.control, e.entry);
  if (parts.text) state.text = TextOf(TextPartOf(row));
  if (parts.index)
    if (auto* box = qobject_cast<const QComboBox*>(b.control)) state.index = box->currentIndex();
  if (b.alsoRequires) state.requiredOn = b.alsoRequires->isChecked();
  return codec.Save(e, state, loaded_[row].text, entries_[row]);
}

// The text a save would write for the row, and the common measure for edits, defaults and the
// review. The two style rows take a separate path because they share controls: neither number can
// be read from a single bound control.
std::string SettingsEditor::SaveText(std::size_t row) const {
  if (kCatalogue[row].form != ValueForm::BitSet) return SavedValue(row);
  const auto [style, styleEx] = GetListViewStyles();
  if (row == kLvStyleExRow) return std::to_string(styleEx);  // the ticks alone
  // No view was ever selected: LvStyle goes back as it was.
  if (!cmbLvStyle_ || cmbLvStyle_->currentIndex() < 0) return loaded_[row].text;
  return std::to_string(style);
}

namespace {

// The style numbers as SetListViewStyles and GetListViewStyles pass them through the
// controls: bits no entry carries are dropped, LvStyle keeps its view.
std::pair<std::uint32_t, std::uint32_t> StylesThroughControls(std::uint32_t style,
                                                              std::uint32_t styleEx) {
  std::uint32_t shownStyle = 0, shownEx = 0;
  // The position in kStyleExEntries stands for the position in lstLvStyleEx_, so
  // kFirstLvStyleEntry splits both alike. The two orders must stay the same.
  for (std::size_t i = 0; i < kStyleExEntries.size(); ++i) {
    const auto code = static_cast<std::uint32_t>(kStyleExEntries[i].code);
    const bool first = static_cast<int>(i) < kFirstLvStyleEntry;
    if (((first ? styleEx : style) & code) == code) (first ? shownEx : shownStyle) |= code;
  }
  return {shownStyle | (style & 3u), shownEx};
}

}  // namespace

// What SaveText would return if the row stood at its default, so the two can be compared as text.
// The stored default cannot be compared directly, because passing through the controls may change
// its form. nullopt means there is no usable default.
std::optional<std::string> SettingsEditor::DefaultSaveText(std::size_t row,
                                                           const ProfileDocument& defaults) const {
  const CatalogueEntry& e = kCatalogue[row];
  auto read = [&defaults](const CatalogueEntry& entry) {
    return ReadIni(defaults, "Default", std::string(entry.key), "");
  };
  if (e.form != ValueForm::BitSet) {
    // Some rows depend on another row's check box, so the default of that row is needed to work
    // out this one.
    const CatalogueEntry* required = RequiredRowOf(e);
    return DefaultSaveTextOf(e, read(e),
                             required ? std::optional<std::string>(read(*required)) : std::nullopt);
  }
  const auto style = ToNumber(read(kCatalogue[kLvStyleRow]));
  const auto styleEx = ToNumber(read(kCatalogue[kLvStyleExRow]));
  // Both numbers are required even when only one is asked for, as in LoadListViewStyles, which
  // shows neither unless both are numbers.
  if (!style || !styleEx) return std::nullopt;
  const auto [s, x] = StylesThroughControls(static_cast<std::uint32_t>(*style),
                                            static_cast<std::uint32_t>(*styleEx));
  return std::to_string(static_cast<std::int32_t>(row == kLvStyleRow ? s : x));
}

// Lists the places on the pages where the row can be edited. A part is a widget and an entry
// number, with -1 for the widget as a whole. For the two style rows the check list is divided:
// LvStyle has the view list and the entries from kFirstLvStyleEntry on, the other row the entries
// before it.
std::vector<SettingsEditor::ControlPart> SettingsEditor::PartsOf(std::size_t row) const {
  const CatalogueEntry& e = kCatalogue[row];
  const Bound& b = bound_[row];
  if (e.form != ValueForm::BitSet) {
    std::vector<ControlPart> parts{{b.control, e.entry}};
    if (b.textBox) parts.push_back({b.textBox, -1});
    return parts;
  }
  std::vector<ControlPart> parts;
  if (row == kLvStyleRow) parts.push_back({cmbLvStyle_, -1});
  const int first = row == kLvStyleRow ? kFirstLvStyleEntry : 0;
  const int end =
      row == kLvStyleRow ? static_cast<int>(kStyleExEntries.size()) : kFirstLvStyleEntry;
  for (int i = first; i < end; ++i) parts.push_back({lstLvStyleEx_, i});
  return parts;
}

// The first part stands for the whole row: its main control, the view list for LvStyle, or the
// first check list entry for the extended style. PartsOf must not be empty here.
SettingsEditor::ControlPart SettingsEditor::KeyControl(std::size_t row) const {
  return PartsOf(row).front();
}

// Gives an empty list both when the row equals its default and when it has no usable default. An
// ordinary row is reported with all its parts, while a style row is narrowed to the parts whose
// bits differ.
std::vector<SettingsEditor::ControlPart> SettingsEditor::PartsDifferingFromDefault(
    std::size_t row, const ProfileDocument& defaults) const {
  const std::optional<std::string> def = DefaultSaveText(row, defaults);
  if (!def || *def == SaveText(row)) return {};
  if (kCatalogue[row].form != ValueForm::BitSet) return PartsOf(row);
  // The style numbers: the view and each entry on their own.
  const auto shown = static_cast<std::uint32_t>(ToNumber(SaveText(row)).value_or(0));
  const auto wanted = static_cast<std::uint32_t>(ToNumber(*def).value_or(0));
  std::vector<ControlPart> parts;
  // With 5 shown and 6 wanted, the view part (mask 3) compares 1 with 2 and is reported, while an
  // entry of code 4 compares 4 with 4 and is not. A style text that is not a number, which
  // SaveText can pass through when no view is selected, counts as 0.
  for (const ControlPart& part : PartsOf(row)) {
    const std::uint32_t mask =
        part.entry < 0 ? 3u
                       : static_cast<std::uint32_t>(
                             kStyleExEntries[static_cast<std::size_t>(part.entry)].code);
    if ((shown & mask) != (wanted & mask)) parts.push_back(part);
  }
  return parts;
}

// The entry number counts in the comparison as well as the widget, because one check list can
// serve several rows. A control that belongs to no row gives nullopt.
std::optional<std::size_t> SettingsEditor::RowOf(ControlPart part) const {
  for (std::size_t row = 0; row < kCatalogue.size(); ++row)
    for (const ControlPart& p : PartsOf(row))
      if (p == part) return row;
  return std::nullopt;
}

// Changes only the controls, neither the file nor loaded_ nor baseline_. The row therefore shows
// up as an ordinary edit, through the signals of its controls, until it is saved.
void SettingsEditor::ResetRowToDefault(std::size_t row) {
  const ProfileDocument defaults(host_.DefinitionFilePath);
  if (kCatalogue[row].form == ValueForm::BitSet) {
    // The load shows the two numbers only when both are numbers; this row's controls then
    // take its number as SetListViewStyles shows it, the other row's keep their state.
    auto number = [&defaults](std::size_t r) {
      return ToNumber(ReadIni(defaults, "Default", std::string(kCatalogue[r].key), ""));
    };
    const auto style = number(kLvStyleRow);
    const auto styleEx = number(kLvStyleExRow);
    if (!style || !styleEx) return;
    const auto bits = static_cast<std::uint32_t>(row == kLvStyleRow ? *style : *styleEx);
    for (const ControlPart& part : PartsOf(row)) {
      // The part without an entry number is the view list; the remaining parts are ticks in the
      // check list.
      if (part.entry < 0) {
        cmbLvStyle_->setCurrentIndex(static_cast<int>(bits & 3u));
        continue;
      }
      QListWidgetItem* item = lstLvStyleEx_->item(part.entry);
      const auto code = static_cast<std::uint32_t>(item->data(Qt::UserRole).toInt());
      item->setCheckState((bits & code) == code ? Qt::Checked : Qt::Unchecked);
    }
    return;
  }
  ApplyValue(row, ReadIni(defaults, "Default", std::string(kCatalogue[row].key), ""));
}

void SettingsEditor::LoadListViewStyles(const ProfileDocument& file, const std::string& section) {
  const IniValue style = ReadIniValue(file, section, std::string(kCatalogue[kLvStyleRow].key), "");
  const IniValue styleEx =
      ReadIniValue(file, section, std::string(kCatalogue[kLvStyleExRow].key), "");
  // The raw values are remembered before they are tested. If either is not a number the controls
  // stay untouched, yet the save still has the original texts to work with.
  loaded_[kLvStyleRow] = style;
  loaded_[kLvStyleExRow] = styleEx;
  const auto s = ToNumber(style.text);
  if (!s) return;
  if (const auto x = ToNumber(styleEx.text)) SetListViewStyles(*s, *x);
}

// A plain load shows the client's file and makes it the new baseline. A reset shows the values of
// the definition file but leaves the baseline and the known disk state alone, so the defaults
// count as edits until SaveSettings succeeds.
void SettingsEditor::LoadSettings(bool reset) {
  // Each file is read once per load; a reset takes the values from the definition file and
  // the accounts from the client's.
  const ProfileDocument client(host_.Target.ClientIniPath);
  const ProfileDocument defaults =
      reset ? ProfileDocument(host_.DefinitionFilePath) : ProfileDocument();
  const ProfileDocument& file = reset ? defaults : client;
  const std::string section = reset ? "Default" : "GENERAL";
  // A reset's defaults are not the file: the file stays what it was until they are written.
  if (!reset)
    disk_->Take(host_.Target.ClientIniPath, client.Bytes(), FileExists(host_.Target.ClientIniPath));
  // While this is set NotePossibleEdit returns at once. Otherwise the controls changing one by one
  // would be compared with the old baseline and pages would be reported as edited in the middle of
  // the load.
  loading_ = true;
  for (const std::size_t row : kLoadOrder) {
    // The two style rows are shown together when the LvStyle row comes up, and the other one is
    // passed over, because SetListViewStyles needs both numbers.
    if (kCatalogue[row].form == ValueForm::BitSet) {
      if (row == kLvStyleRow) LoadListViewStyles(file, section);
      continue;
    }
    loaded_[row] = ReadIniValue(file, section, std::string(kCatalogue[row].key), "");
    ApplyValue(row, loaded_[row].text);
  }
  // The accounts come from the client's file even in a reset, since the definition file supplies
  // only the values of the rows.
  LoadAccounts(client, reset);
  // A check box that already had the loaded state emits no toggled signal, so the enabled states
  // are worked out here for all locks. loading_ goes off afterwards and before the final
  // comparison, which would otherwise be skipped.
  RunAllInterlocks();
  loading_ = false;
  // The client's values are what the edits are measured from; a reset's defaults stay
  // edits until they are written.
  if (reset)
    NotePossibleEdit();
  else
    TakeBaseline();
}

// Rebuilds the account list from MailBoxCnt and the MAILBOX sections. accountReplyTo_ holds the
// text of each account, the combo box item data holds 1 or 0 for its tick, and
// accountReplyToLoaded_ keeps the value as read. All three are indexed by account number.
void SettingsEditor::LoadAccounts(const ProfileDocument& ini, bool reset) {
  const auto count = ToNumber(ReadIni(ini, "GENERAL", "MailBoxCnt", ""));
  if (!count || *count < 1) {  // count - 1 would overflow for the smallest number
    // The lists may hold another client's accounts after a reload; they must not be saved
    // into this client's file.
    EmptyAccounts();
    return;
  }
  if (!cmbAccount_) return;
  const int accounts = std::min(*count, kMaxAccounts);
  {
    // Clearing and refilling the box would fire cmbAccount_Click against a half-built list. The
    // block ends with this scope, and the handler is then called once by hand.
    const QSignalBlocker block(cmbAccount_);
    accountReplyTo_.assign(static_cast<std::size_t>(accounts), std::string());
    accountReplyToLoaded_.assign(static_cast<std::size_t>(accounts), IniValue());
    cmbAccount_->clear();
    for (int n = 0; n < accounts; ++n) {
      const std::string section = AccountSection(n);
      // In a reset each account starts with an empty address and no tick, so saving afterwards
      // clears the reply addresses. The names still come from the file.
      const IniValue replyTo = reset ? IniValue() : ReadIniValue(ini, section, "ReplyTo", "");
      accountReplyTo_[static_cast<std::size_t>(n)] = replyTo.text;
      accountReplyToLoaded_[static_cast<std::size_t>(n)] = replyTo;
      cmbAccount_->addItem(QString::fromStdString(ReadIni(ini, section, "Name", "")),
                           replyTo.text.empty() ? 0 : 1);
    }
    cmbAccount_->setCurrentIndex(0);
  }
  cmbAccount_Click();
}

// The vectors are cleared before the controls, so the change signals of the check box and text box
// find no account to store into.
void SettingsEditor::EmptyAccounts() {
  accountReplyTo_.clear();
  accountReplyToLoaded_.clear();
  if (cmbAccount_) {
    const QSignalBlocker block(cmbAccount_);
    cmbAccount_->clear();
  }
  if (chkReplyTo_) chkReplyTo_->setChecked(false);
  if (txtReplyTo_) SetTextOf(txtReplyTo_, "");
  // Unticking a box that was already unticked emits no signal, so the lock is run explicitly to
  // grey out the text box.
  chkReplyTo_Click();
}

// Shows the chosen account's tick and address. The index has already moved when this runs, so the
// signals fired by setting the two controls write the same values back to the new account and
// never touch the previous one.
void SettingsEditor::cmbAccount_Click() {
  const int a = cmbAccount_ ? cmbAccount_->currentIndex() : -1;
  if (a < 0 || static_cast<std::size_t>(a) >= accountReplyTo_.size()) {
    if (host_.dialogs) ShowError(*host_.dialogs, "アカウントを切り替えられませんでした");
    return;
  }
  // A copy is taken because setting the controls below calls txtReplyTo_Change, which assigns to
  // this very element.
  const std::string text = accountReplyTo_[static_cast<std::size_t>(a)];
  if (chkReplyTo_) chkReplyTo_->setChecked(cmbAccount_->itemData(a).toInt() == 1);
  if (txtReplyTo_) SetTextOf(txtReplyTo_, text);
  chkReplyTo_Click();
}

void SettingsEditor::chkReplyTo_Click() { RunInterlock(*replyToLock_); }

// The tick is kept apart from the text. Unticking leaves the address in accountReplyTo_, so
// ticking again before a reload brings it back, although a save in between would write an empty
// value.
void SettingsEditor::StoreAccountMark() {
  const int a = cmbAccount_->currentIndex();
  if (a >= 0 && static_cast<std::size_t>(a) < accountReplyTo_.size())
    cmbAccount_->setItemData(a, chkReplyTo_->isChecked() ? 1 : 0);
}

// Runs for typing and for texts set by the program alike; the bounds test makes it do nothing
// while no account is loaded.
void SettingsEditor::txtReplyTo_Change() {
  const int a = cmbAccount_ ? cmbAccount_->currentIndex() : -1;
  if (a >= 0 && static_cast<std::size_t>(a) < accountReplyTo_.size())
    accountReplyTo_[static_cast<std::size_t>(a)] = TextOf(txtReplyTo_);
}

void SettingsEditor::SaveAccounts(ProfileDocument& ini) const {
  if (!cmbAccount_) return;
  // The smaller of the two sizes bounds the loop, so neither the item data nor the vector is read
  // past its end.
  const int count = std::min<int>(cmbAccount_->count(), static_cast<int>(accountReplyTo_.size()));
  for (int n = 0; n < count; ++n) {
    const bool on = cmbAccount_->itemData(n).toInt() == 1;
    const auto i = static_cast<std::size_t>(n);
    WriteIniKeeping(ini, AccountSection(n), "ReplyTo", on ? accountReplyTo_[i] : std::string(),
                    accountReplyToLoaded_[i]);
  }
}

void SettingsEditor::RepairZeroColumnWidths(ProfileDocument& ini) const {
  const ProfileDocument definition(host_.DefinitionFilePath);
  for (int i = 0; i < 4; ++i) {
    const std::string key = ColumnKey(i);
    // The fallback is "0" as well, so a missing width is restored like a stored zero. Other values
    // are left as they are, and only these four keys are looked at.
    if (ReadIni(ini, "GENERAL", key, "0") != "0") continue;
    WriteIni(ini, "GENERAL", key, ReadIni(definition, "Restoration", key, ""));
  }
}

// The single description of what a save writes: SaveSettings commits the result, and
// PendingChanges compares it with the file. A new key belongs here, or the review would not list
// it. The widths are repaired last, so the repair sees the document after the rows have been
// written.
void SettingsEditor::WriteSettingsInto(ProfileDocument& ini) const {
  for (const std::size_t row : kSaveOrder)
    WriteIniKeeping(ini, "GENERAL", std::string(kCatalogue[row].key), SaveText(row), loaded_[row]);
  SaveAccounts(ini);
  RepairZeroColumnWidths(ini);
}

bool SettingsEditor::SaveSettings(GenerationAction action) {
  // The file is read once, every key of the save is written into that copy, and Tavi.ini is
  // replaced once, atomically: a failure or a crash leaves the whole old file.
  ProfileDocument ini(host_.Target.ClientIniPath);
  WriteSettingsInto(ini);
  WriteError error;
  // On failure only writeFailure_ is set. The baseline and the known disk state stay as they were,
  // so the edits remain pending and the user can try again.
  if (!CommitKeepingGeneration(ini, host_.Target.ClientIniPath, action, &notKept_, &error)) {
    writeFailure_ = WriteFailureLine(error);
    return false;
  }
  // The bytes just written become the known state of the file, so this write is not reported as a
  // change by another program. The baseline is moved before Written is emitted, so its receivers
  // find no pending edits.
  disk_->Take(host_.Target.ClientIniPath, ini.Bytes(), true);
  TakeBaseline();
  emit Written();
  return true;
}

// The reply addresses as a save would store them, with an empty text for an unticked account. An
// address typed and then unticked therefore equals an account that never had one and is no edit.
std::vector<std::string> SettingsEditor::AccountValues() const {
  std::vector<std::string> values;
  if (!cmbAccount_) return values;
  const int count = std::min<int>(cmbAccount_->count(), static_cast<int>(accountReplyTo_.size()));
  for (int n = 0; n < count; ++n)
    values.push_back(cmbAccount_->itemData(n).toInt() == 1
                         ? accountReplyTo_[static_cast<std::size_t>(n)]
                         : std::string());
  return values;
}

// Makes the present state of the controls the point edits are measured from, after a load or a
// successful save. The closing call clears the page marks if there were any.
void SettingsEditor::TakeBaseline() {
  for (std::size_t row = 0; row < kCatalogue.size(); ++row) baseline_[row] = SaveText(row);
  accountBaseline_ = AccountValues();
  haveBaseline_ = true;
  NotePossibleEdit();
}

// Compares values and does not count events, so a change undone by hand takes its page out of the
// result again.
std::array<bool, pages::kPageCount> SettingsEditor::PagesWithEdits() const {
  std::array<bool, pages::kPageCount> edited{};
  if (!haveBaseline_) return edited;  // nothing is edited before the first load
  auto mark = [&edited](int page) {
    if (page >= 0 && page < pages::kPageCount) edited[static_cast<std::size_t>(page)] = true;
  };
  for (std::size_t row = 0; row < kCatalogue.size(); ++row)
    if (SaveText(row) != baseline_[row]) mark(rowPage_[row]);
  if (AccountValues() != accountBaseline_) mark(accountPage_);
  return edited;
}

bool SettingsEditor::HasPendingEdits() const {
  const auto edited = PagesWithEdits();
  return std::find(edited.begin(), edited.end(), true) != edited.end();
}

// Announces a change only when the set of edited pages differs from the last one announced: a
// second edit on a page already marked emits nothing. noticed_ is updated before the signal, so a
// receiver that leads back here finds nothing new and does not loop.
void SettingsEditor::NotePossibleEdit() {
  if (loading_) return;
  const auto edited = PagesWithEdits();
  if (edited == noticed_) return;
  noticed_ = edited;
  emit PendingChanged();
}

// An entry of a check list is captioned by its own text, because the caption of the list would be
// the same for all its rows.
std::string SettingsEditor::CaptionOf(std::size_t row) const {
  const CatalogueEntry& e = kCatalogue[row];
  if (e.form == ValueForm::Flag && e.entry >= 0) {
    auto* list = qobject_cast<const QListWidget*>(bound_[row].control);
    const QListWidgetItem* item = list ? list->item(e.entry) : nullptr;
    return item ? Shown(item->text()) : std::string();
  }
  return CaptionText(captionOf_[row]);
}

std::vector<SettingChange> SettingsEditor::PendingChanges() const {
  // The write is made into a copy of the file as it is now and compared key by key with it,
  // so the list holds exactly what the write would change.
  const ProfileDocument now(host_.Target.ClientIniPath);
  ProfileDocument after(host_.Target.ClientIniPath);
  WriteSettingsInto(after);
  // Three states of the file meet here: the bytes last loaded or saved, the file as it is now, and
  // the file after the write. The first counts only when it belongs to the current client path, as
  // the folder may have been switched without a load.
  const ProfileDocument known = ProfileDocument::FromBytes(disk_->Bytes());
  const bool knownFile = disk_->Known() && disk_->Path() == host_.Target.ClientIniPath;
  std::vector<SettingChange> changes;
  auto compare = [&](const std::string& section, const std::string& key, std::string caption,
                     bool edited) {
    // The comparison uses the raw stored values, with kAbsent telling a missing key from one with
    // an empty value. Texts are converted from code page 932 only for display.
    const std::string before = now.Get(section, key, kAbsent, kWholeValue);
    const std::string written = after.Get(section, key, kAbsent, kWholeValue);
    if (before == written) return;
    SettingChange c;
    c.section = section;
    c.key = key;
    c.caption = std::move(caption);
    c.added = before == kAbsent;
    c.before = c.added ? std::string() : FromCp932(before);
    c.after = FromCp932(written);
    c.edited = edited;
    // True when the value on disk differs from the one last loaded or saved, that is, when the key
    // was changed behind the window. Together with edited it lets SettleDiskChange single out
    // values that the write would put back.
    c.changedOnDisk = knownFile && known.Get(section, key, kAbsent, kWholeValue) != before;
    changes.push_back(std::move(c));
  };
  for (const std::size_t row : kSaveOrder)
    compare("GENERAL", std::string(kCatalogue[row].key), CaptionOf(row),
            SaveText(row) != baseline_[row]);
  const std::vector<std::string> accounts = AccountValues();
  for (std::size_t n = 0; n < accounts.size(); ++n) {
    const std::string section = AccountSection(static_cast<int>(n));
    // An account beyond the baseline has nothing to be compared with and counts as edited.
    const bool edited = n >= accountBaseline_.size() || accounts[n] != accountBaseline_[n];
    compare(section, "ReplyTo", CaptionOfKey(section, "ReplyTo"), edited);
  }
  // The widths can change through RepairZeroColumnWidths without the user touching anything, so
  // they are never marked as edited.
  for (int i = 0; i < 4; ++i)
    compare("GENERAL", ColumnKey(i), CaptionOfKey("GENERAL", ColumnKey(i)), false);
  return changes;
}

std::string SettingsEditor::CaptionOfKey(const std::string& section, const std::string& key) const {
  // Section and key names are matched without regard to ASCII case, so "General" finds "GENERAL".
  // The cast is needed because tolower is undefined for negative char values, which bytes of
  // Japanese text can give.
  auto same = [](std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) ==
             std::tolower(static_cast<unsigned char>(y));
    });
  };
  if (same(section, "GENERAL")) {
    for (std::size_t row = 0; row < kCatalogue.size(); ++row)
      if (same(kCatalogue[row].key, key)) return CaptionOf(row);
    for (int i = 0; i < 4; ++i)
      if (same(ColumnKey(i), key)) return "列幅";
    return {};
  }
  // Outside GENERAL only the reply address has a caption. If the section matches no listed
  // account, the check box caption is returned without a name.
  if (!same(key, "ReplyTo") || !cmbAccount_) return {};
  const std::string replyTo = CaptionText(chkReplyTo_);
  // The account's name as its list shows it, while the list holds it.
  for (int n = 0; n < cmbAccount_->count(); ++n)
    if (same(AccountSection(n), section)) return S(cmbAccount_->itemText(n)) + ": " + replyTo;
  return replyTo;
}

// Enables the dependent controls when the row's own box is ticked and, where there is one, the
// outer box too. The check states alone decide, so an inner row gives the right result whether or
// not its outer row has run yet.
void SettingsEditor::RunInterlock(const Lock& row) {
  if (row.storesAccountMark) StoreAccountMark();
  bool on = row.checkBox->isChecked();
  if (row.outer) on = on && row.outer->isChecked();
  for (QWidget* w : row.controls) w->setEnabled(on);
}

void SettingsEditor::RunAllInterlocks() {
  for (const Lock& row : locks_) RunInterlock(row);
}

bool SettingsEditor::CheckRunning() { return host_.window.CheckClientRunning(); }

void SettingsEditor::ReportWriteFailure() {
  if (host_.dialogs)
    host_.dialogs->Message(
        writeFailure_.empty() ? kWriteFailedText : kWriteFailedText + ("\n" + writeFailure_),
        MakeTitle("失敗"), MsgIcon::Error, MsgButtons::Ok);
}

// Returns true only when the file was written, which SettleEdits relies on. The running-client
// test comes first, then the question about changes on disk, and only then the write.
bool SettingsEditor::comOK_Click() {
  if (CheckRunning()) return false;
  if (!SettleDiskChange()) return false;
  if (SaveSettings()) return true;
  ReportWriteFailure();
  return false;
}

void SettingsEditor::comDir_Click() {
  std::string start = host_.Target.ClientFolder;
  // pop_back on an empty string is undefined, hence the test. The dialog starts from the folder
  // without its last character.
  if (!start.empty()) start.pop_back();
  const std::string folder = host_.window.SelectClientFolder(start);
  if (folder.empty()) return;
  // The edits are written to the folder they were made for, before the switch.
  if (!SettleEdits("設定読み直し")) return;
  // LoadSettings takes its path from host_.Target, so the new folder has to be set before the
  // load.
  host_.window.SetClientFolder(folder);
  LoadSettings(false);
  emit ClientFolderLoaded();
}

void SettingsEditor::comDef_Click() {
  if (CheckRunning()) return;
  // Without dialogs the question cannot be asked, so nothing is reset.
  if (!host_.dialogs) return;
  // Every setting is overwritten, so Enter alone answers No.
  const MsgResult answer = host_.dialogs->Message(
      std::string("全ての設定を標準に戻し、保存し直します。") + "よろしいですか？",
      MakeTitle("設定リセット"), MsgIcon::Information, MsgButtons::YesNo, MsgDefault::Button2);
  if (answer != MsgResult::Yes) return;
  // The defaults go through the controls and the normal save. If the write fails they stay on the
  // pages as pending edits.
  LoadSettings(true);
  if (!SaveSettings(GenerationAction::Reset)) ReportWriteFailure();
}

// Works directly on the file: edits pending on the pages are neither written nor lost.
void SettingsEditor::comColumHead_Click() {
  if (CheckRunning()) return;
  ProfileDocument ini(host_.Target.ClientIniPath);
  const ProfileDocument definition(host_.DefinitionFilePath);
  int written = 0;
  for (int i = 0; i < 4; ++i) {
    const std::string key = ColumnKey(i);
    const std::string v = ReadIni(definition, "Restoration", key, "");
    // The first missing width ends the loop, and written then stays below 4, which selects the
    // failure message at the end.
    if (v.empty()) break;
    WriteIni(ini, "General", key, v);
    ++written;
  }
  // The widths found before a missing one are written all the same, in one replacement. A
  // file changed behind the window stays told as changed after the repair.
  const bool wasOurs = !ChangedOnDisk();
  WriteError error;
  const bool writeFailed = !CommitKeepingGeneration(ini, host_.Target.ClientIniPath,
                                                    GenerationAction::Repair, &notKept_, &error);
  writeFailure_ = WriteFailureLine(error);
  // The bytes are taken over only if the file was unchanged before this write. That question had
  // to be asked before the commit, which alters the file itself; taking the bytes regardless would
  // hide the other program's change.
  if (!writeFailed && wasOurs) disk_->Take(host_.Target.ClientIniPath, ini.Bytes(), true);
  if (!host_.dialogs) return;
  if (writeFailed)
    ReportWriteFailure();
  else if (written == 4)
    host_.dialogs->Message(
        "修復は成功しました" +
            (notKept_.empty() ? "" : "\n" + std::string(kNotKeptText) + notKept_),
        MakeTitle("完了"), MsgIcon::Information, MsgButtons::Ok);
  else
    host_.dialogs->Message("修復に失敗しました", MakeTitle("失敗"), MsgIcon::Information,
                           MsgButtons::Ok);
}

// A size box without a number starts the dialog at 9 points, and 8 and 24 are passed as the
// smallest and largest size. Only the name and size of the choice are used. Writing them into the
// boxes fires their change signals, so the page is marked as edited.
void SettingsEditor::ChooseFontFor(QLineEdit* name, QLineEdit* size) {
  if (!host_.dialogs) return;
  const auto points = ToNumber(TextOf(size));
  const auto choice = ShowFontDialog(*host_.dialogs, TextOf(name), points ? *points : 9, 0, false,
                                     false, false, 8, 24);
  if (!choice) return;
  SetTextOf(name, choice->Name);
  SetTextOf(size, std::to_string(choice->Size));
}

void SettingsEditor::comFontName_Click() {
  ChooseFontFor(pages_.display1->txtFontName, pages_.display1->txtFontSize);
}
void SettingsEditor::comLvFontName_Click() {
  ChooseFontFor(pages_.display1->txtLvFontName, pages_.display1->txtLvFontSize);
}

// True means the caller may go on, false that it must stop. Answering No leaves the edits in the
// controls, where the caller's next load replaces them.
bool SettingsEditor::SettleEdits(const std::string& titleWord) {
  if (!HasPendingEdits() || !host_.dialogs) return true;
  switch (host_.dialogs->Message("変更が保存されていません。保存しますか？", MakeTitle(titleWord),
                                 MsgIcon::Question, MsgButtons::SaveDiscardCancel)) {
    case MsgResult::Yes:
      // The write of comOK, the running-client guard included; a refused or failed write
      // keeps the edits and stops the step.
      return comOK_Click();
    case MsgResult::No:
      return true;
    default:
      return false;
  }
}

bool SettingsEditor::ChangedOnDisk() const {
  // A folder just chosen is not loaded yet: nothing of it is known.
  return disk_->Path() == host_.Target.ClientIniPath && disk_->ChangedOnDisk();
}

// Merges the edits on the pages with a file changed from outside. An edit survives if the file
// still holds the known value for its key; otherwise the file wins and the key is returned. With 9
// loaded and 12 typed, a file still at 9 keeps the 12, while a file now at 10 shows 10 and reports
// the key.
std::vector<std::string> SettingsEditor::ReloadKeepingEdits() {
  const ProfileDocument known = ProfileDocument::FromBytes(disk_->Bytes());
  const ProfileDocument now(host_.Target.ClientIniPath);
  auto fileChanged = [&](const std::string& section, const std::string& key) {
    return known.Get(section, key, kAbsent, kWholeValue) !=
           now.Get(section, key, kAbsent, kWholeValue);
  };
  // The edits as a write would store them.
  std::vector<std::optional<std::string>> kept(kCatalogue.size());
  std::vector<std::string> replaced;
  // The edits have to be collected before LoadSettings, which overwrites the controls, the account
  // texts and the baseline they are measured against.
  for (const std::size_t row : kSaveOrder) {
    const std::string value = SaveText(row);
    if (!haveBaseline_ || value == baseline_[row]) continue;
    const std::string key(kCatalogue[row].key);
    if (fileChanged("GENERAL", key))
      replaced.push_back(key);
    else
      kept[row] = value;
  }
  // The accounts' edits, while the file still names the same accounts.
  struct AccountEdit {
    std::size_t account;
    std::string text;
    bool marked;
  };
  std::vector<AccountEdit> accountEdits;
  const std::vector<std::string> values = AccountValues();
  // Accounts are known only by number. If their count changed, or the name in a section did, the
  // number may now mean somebody else's account, and the edit is dropped and reported instead of
  // being applied there.
  const bool sameAccounts = !fileChanged("GENERAL", "MailBoxCnt");
  for (std::size_t n = 0; n < values.size(); ++n) {
    if (n < accountBaseline_.size() && values[n] == accountBaseline_[n]) continue;
    const std::string section = AccountSection(static_cast<int>(n));
    if (!sameAccounts || fileChanged(section, "ReplyTo") || fileChanged(section, "Name")) {
      replaced.push_back("[" + section + "] ReplyTo");
      continue;
    }
    // The text and the tick are kept separately rather than as the value to be saved, so an
    // address under an unticked box is not lost.
    accountEdits.push_back(
        {n, accountReplyTo_[n], cmbAccount_->itemData(static_cast<int>(n)).toInt() == 1});
  }

  LoadSettings(false);

  // The baseline is now that of the reloaded file, so the values put back here count as edits
  // again and remain unsaved.
  for (const std::size_t row : kLoadOrder)
    if (kept[row] && kCatalogue[row].form != ValueForm::BitSet) ApplyValue(row, *kept[row]);
  // SetListViewStyles takes both numbers at once. If only one of them was edited, the other is
  // read from the freshly loaded controls.
  if (kept[kLvStyleRow] || kept[kLvStyleExRow]) {
    const auto style = ToNumber(kept[kLvStyleRow].value_or(SaveText(kLvStyleRow)));
    const auto styleEx = ToNumber(kept[kLvStyleExRow].value_or(SaveText(kLvStyleExRow)));
    if (style && styleEx) SetListViewStyles(*style, *styleEx);
  }
  if (!accountEdits.empty()) {
    for (const AccountEdit& e : accountEdits) {
      // The load has read the file again, and the list may have become shorter since the edits
      // were collected.
      if (e.account >= accountReplyTo_.size()) continue;
      accountReplyTo_[e.account] = e.text;
      cmbAccount_->setItemData(static_cast<int>(e.account), e.marked ? 1 : 0);
    }
    // The texts and ticks were changed behind the controls, so the account on show has to be
    // displayed anew.
    cmbAccount_Click();
  }
  RunAllInterlocks();
  NotePossibleEdit();
  return replaced;
}

// True lets the write go ahead; false stops it, either because the user cancelled or because the
// pages were just reloaded. Without dialogs there is nobody to ask and the write proceeds.
bool SettingsEditor::SettleDiskChange() {
  if (!ChangedOnDisk() || !host_.dialogs) return true;
  // Keys another program changed and the user did not: the overwrite would put them back.
  std::vector<std::string> reverted;
  // Keys the user edited are left out, since overwriting those is what the user asked for.
  for (const SettingChange& c : PendingChanges())
    if (c.changedOnDisk && !c.edited)
      reverted.push_back((c.section == "GENERAL" ? c.key : "[" + c.section + "] " + c.key) +
                         (c.caption.empty() ? "" : "（" + c.caption + "）"));
  std::string text =
      host_.Target.ClientIniPath + " は、読み込んだ後にほかのプログラムで変更されています。\n";
  if (!reverted.empty()) {
    text += "上書きすると、次の値がほかのプログラムの変更の前に戻ります:\n";
    // The list stops at ten lines; with 13 keys, ten are named and the next line gives the
    // remaining 3 as a count.
    for (std::size_t i = 0; i < reverted.size() && i < 10; ++i) text += "  " + reverted[i] + "\n";
    if (reverted.size() > 10) text += "  ほか " + std::to_string(reverted.size() - 10) + " 件\n";
  }
  text +=
      "\n再読み込み: ファイルを読み込み直し、ファイルで変わっていない値の変更は残します。\n"
      "上書き: 画面の値をすべて書き込みます。\n"
      "変更の確認: ディスク上のファイルと比べて、書き込みで変わる値を表示します。";
  // Only the review leads back to the question; the other answers leave the function. The text is
  // built once, before the loop, and does not change between rounds.
  for (;;) {
    switch (host_.dialogs->Message(text, MakeTitle("ファイルの変更"), MsgIcon::Exclamation,
                                   MsgButtons::ReloadOverwriteReviewCancel)) {
      case MsgResult::Reload: {
        const std::vector<std::string> replaced = ReloadKeepingEdits();
        if (!replaced.empty()) {
          std::string names;
          for (const std::string& k : replaced) names += "\n  " + k;
          host_.dialogs->Message(
              "ファイルを読み込み直しました。次の値はほかのプログラムでも変更されていたため、"
              "ファイルの値にしました:" +
                  names,
              MakeTitle("再読み込み"), MsgIcon::Information, MsgButtons::Ok);
        }
        return false;  // the pages now show the file: the user looks before writing
      }
      case MsgResult::Overwrite:
        return true;
      case MsgResult::Review:
        // The write can be asked for from the list; otherwise the question comes back.
        if (reviewChanges && reviewChanges()) return true;
        // Inside the switch, continue applies to the for loop and so asks the question again. This
        // also happens when reviewChanges has not been set.
        continue;
      default:
        return false;
    }
  }
}
