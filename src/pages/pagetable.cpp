// The page table: one row per tab, in tab order, with the tab's caption and the page class
// that builds it. The tab strip, the page set and the keyboard order all read it; each page
// class keeps the keyboard order of its own controls beside the code that builds them.
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSet>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <utility>

#include "dialogs/controls.h"
#include "pages/pagekit.h"
#include "pages/pages.h"

namespace pages {
namespace {

// The page class a member of Pages holds.
template <auto Member>
using PageClassOf =
    std::remove_pointer_t<std::remove_reference_t<decltype(std::declval<Pages&>().*Member)>>;

// Makes the page class a member of Pages holds and keeps the page there.
template <auto Member>
Page* Build(QWidget* container, Pages& set) {
  auto* page = new PageClassOf<Member>(container);
  set.*Member = page;
  return page;
}

template <auto Member>
Page* Held(const Pages& set) {
  return set.*Member;
}

struct PageRow {
  const char* caption;
  // The page's own controls in keyboard order, comma-separated.
  const char* keyboardOrder;
  Page* (*build)(QWidget* container, Pages& set);
  Page* (*held)(const Pages& set);
};

template <auto Member>
constexpr PageRow Row(const char* caption) {
  return {caption, PageClassOf<Member>::kKeyboardOrder, &Build<Member>, &Held<Member>};
}

// Every page's keyboard order starts at the tab strip and ends with the bottom bar.
constexpr const char* kOrderHead = "TabStrip1";
constexpr const char* kOrderTail = "cmbShell,comShell,comDir,comOK,comExit";

constexpr PageRow kPageTable[] = {
    Row<&Pages::file>("ファイル"),     Row<&Pages::display1>("表示(1)"),
    Row<&Pages::display2>("表示(2)"),  Row<&Pages::sendReceive>("送受信"),
    Row<&Pages::external1>("外部(1)"), Row<&Pages::external2>("外部(2)"),
    Row<&Pages::text>("文字処理"),     Row<&Pages::taviQ>("Tavi-Qオリジナル"),
    Row<&Pages::other>("その他"),      Row<&Pages::version>("バージョン情報"),
};

static_assert(std::size(kPageTable) == kPageCount, "one row for each tab");

constexpr bool EveryRowHasACaption() {
  for (const PageRow& row : kPageTable)
    if (std::string_view(row.caption).empty()) return false;
  return true;
}
static_assert(EveryRowHasACaption(), "every page has a tab caption");

bool IsReadOnlyText(const QWidget* w) {
  if (const auto* line = qobject_cast<const QLineEdit*>(w)) return line->isReadOnly();
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(w)) return memo->isReadOnly();
  return false;
}

const PageRow* RowOf(int page) {
  return page >= 0 && page < kPageCount ? &kPageTable[page] : nullptr;
}

}  // namespace

QString TabCaption(int page) {
  const PageRow* row = RowOf(page);
  return row ? QString::fromUtf8(row->caption) : QString();
}

QStringList TabOrderNames(int page) {
  const PageRow* row = RowOf(page);
  if (!row) return {};
  QStringList names{QString::fromUtf8(kOrderHead)};
  names << QString::fromUtf8(row->keyboardOrder).split(',', Qt::SkipEmptyParts);
  names << QString::fromUtf8(kOrderTail).split(',');
  return names;
}

QStringList KeyboardOrderFaults(const Pages& set, const QWidget& bar) {
  QStringList faults;
  // The control that finally takes the focus stands for a control handing it on (an editable
  // combo box for its edit field).
  auto taker = [](QWidget* w) {
    while (w->focusProxy()) w = w->focusProxy();
    return w;
  };
  for (int k = 0; k < kPageCount; ++k) {
    const Page* page = set.page(k);
    const QStringList names = TabOrderNames(k);
    QSet<QWidget*> ordered;
    for (const QString& name : names) {
      QWidget* w = Control<QWidget>(page, name);
      if (!w) w = Control<QWidget>(set.tabHost, name);
      if (!w) w = Control<QWidget>(&bar, name);
      if (w)
        ordered.insert(taker(w));
      else
        faults << QString("page %1 orders %2, which is none of its controls").arg(k + 1).arg(name);
    }
    for (QWidget* w : page->findChildren<QWidget*>()) {
      const QString name = w->objectName();
      if (name.isEmpty() || name.startsWith("qt_") || w->isWindow()) continue;
      if (!(w->focusPolicy() & Qt::TabFocus) || ordered.contains(taker(w))) continue;
      // A read-only text box only shows text (a preview, the version lines): no input to reach.
      if (IsReadOnlyText(w) || IsLeftOutOfKeyboardOrder(w)) continue;
      faults << QString("page %1 leaves %2 out of its order").arg(k + 1).arg(name);
    }
  }
  return faults;
}

Pages::Pages(QWidget* window) {
  tabHost = new QWidget(window);
  tabHost->setObjectName("TabStrip1");

  container = new QWidget(window);
  container->setObjectName("picMainTable");
  container->setAutoFillBackground(true);
  QPalette pal = container->palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  container->setPalette(pal);
  container->setGeometry(2, 42, kPageWidth, kPageHeight);

  for (const PageRow& row : kPageTable) row.build(container, *this);
  for (int i = 1; i < kPageCount; ++i) page(i)->hide();
}

Page* Pages::page(int k) const {
  const PageRow* row = RowOf(k);
  return row ? row->held(*this) : nullptr;
}

}  // namespace pages
