// The page table: one row per tab, in tab order, with the tab's caption, the page's keyboard
// order and the page class that builds it. The tab strip, the page set and the keyboard order
// all read it.
#include <QPalette>
#include <iterator>
#include <string_view>
#include <type_traits>

#include "pages/pagekit.h"
#include "pages/pages.h"

namespace pages {
namespace {

// Makes the page class a member of Pages holds and keeps the page there.
template <auto Member>
Page* Build(QWidget* container, Pages& set) {
  using PageClass = std::remove_pointer_t<std::remove_reference_t<decltype(set.*Member)>>;
  auto* page = new PageClass(container);
  set.*Member = page;
  return page;
}

template <auto Member>
Page* Held(const Pages& set) {
  return set.*Member;
}

struct PageRow {
  const char* caption;
  // The control names in keyboard order, comma-separated, as the tool has always stored them.
  const char* keyboardOrder;
  Page* (*build)(QWidget* container, Pages& set);
  Page* (*held)(const Pages& set);
};

template <auto Member>
constexpr PageRow Row(const char* caption, const char* keyboardOrder) {
  return {caption, keyboardOrder, &Build<Member>, &Held<Member>};
}

constexpr PageRow kPageTable[] = {
    Row<&Pages::file>(
        "ファイル",
        "TabStrip1,lstSave,cmbLvDefSelectPos,cmbLvAutoSort,chkDataFileDir,txtDataFileDir,"
        "comDataFileDir,chkNewMailSoundFile,txtNewMailSoundFile,comNewMailSoundFile,"
        "comNewMailSoundFile_P,chkExecEndSoundFile,txtExecEndSoundFile,comExecEndSoundFile,"
        "comExecEndSoundFile_P,cmbShell,comShell,comDir,comOK,comExit"),
    Row<&Pages::display1>(
        "表示(1)",
        "TabStrip1,txtFontName,comFontName,txtFontSize,cmbFontCharset,chkLvFontName,txtLvFontName,"
        "comLvFontName,txtLvFontSize,cmbLvFontCharset,chkDateFormat,comINTL(1),txtDateFormat,"
        "comDateFormat,chkTimeFormat,comINTL(0),txtTimeFormat,comTimeFormat,chkTimeZone,"
        "txtTimeZone,cmbTimezone,comTimeZone,cmbShell,comShell,comDir,comOK,comExit"),
    Row<&Pages::display2>(
        "表示(2)",
        "TabStrip1,chkTrayIconToggle,chkStartHide,cmbLvStyle,lstLvStyleEx,cmbShell,comShell,"
        "comDir,comOK,comExit"),
    Row<&Pages::sendReceive>(
        "送受信",
        "TabStrip1,lstMail,chkSendHelo,txtSendHelo,chkReSubject,txtReSubject,"
        "cmbPopBeforeSmtpIsLoginOnly,txtPopBeforeSmtpWait,cmbAccount,chkReplyTo,txtReplyTo,"
        "cmbShell,comShell,comDir,comOK,comExit"),
    Row<&Pages::external1>(
        "外部(1)",
        "TabStrip1,chkViewApp,txtViewApp,comViewApp,chkViewAppCmdLine,txtViewAppCmdLine,"
        "txtViewFileSuffix,txtViewFileHeader,comViewFileHeader,chkDefViewApp,chkViewAppClose,"
        "cmbShell,comShell,comDir,comOK,comExit"),
    Row<&Pages::external2>(
        "外部(2)",
        "TabStrip1,chkEditApp,txtEditApp,comEditApp,chkEditAppCmdLine,txtEditAppCmdLine,"
        "txtEditFileSuffix,chkDefEditApp,chkURLApp,txtURLApp,comURLApp,cmbShell,comShell,comDir,"
        "comOK,comExit"),
    Row<&Pages::text>("文字処理",
                      "TabStrip1,txtBura,txtOida,txtsBura,txtsOida,cmbHeadCharset,cmbBodyCharset,"
                      "cmbHeadEncoding,cmbBodyEncoding,cmbShell,comShell,comDir,comOK,comExit"),
    Row<&Pages::taviQ>("Tavi-Qオリジナル",
                       "TabStrip1,lstEVH,cmbShell,comShell,comDir,comOK,comExit"),
    Row<&Pages::other>(
        "その他",
        "TabStrip1,chkOldAddress,comCsvtoAdd,comAddtoCsv,cmbMail,comMail(0),comMail(1),cmbApps,"
        "comApps(0),comApps(1),comColumHead,comOpenLog,comOpenLogOP,cmbShell,comShell,comDir,"
        "comOK,comExit"),
    Row<&Pages::version>(
        "バージョン情報",
        "TabStrip1,txtMyAddress(0),txtMyAddress(1),txtMyAddress(2),txtMyAddress(3),cmdOLCheck,"
        "comDef,comUnInstall,cmbShell,comShell,comDir,comOK,comExit"),
};

static_assert(std::size(kPageTable) == kPageCount, "one row for each tab");

constexpr bool EveryRowIsComplete() {
  for (const PageRow& row : kPageTable)
    if (std::string_view(row.caption).empty() || std::string_view(row.keyboardOrder).empty())
      return false;
  return true;
}
static_assert(EveryRowIsComplete(), "every page has a tab caption and a keyboard order");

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
  return row ? QString::fromUtf8(row->keyboardOrder).split(',') : QStringList();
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
