// The ten keyboard-order lists, kept as the comma-separated texts the tool has always stored.
#include "pages/taborder.h"

#include <QString>
#include <iterator>

namespace pages {
namespace {

// Turns a page number into the list of control names that the keyboard visits on that page. The
// page number is the index into this table, so moving or inserting an entry gives other pages the
// wrong list. Adjacent literals join into one string, so a piece that continues on the next line
// must end with its comma inside the quotes, or two names fuse into one. Each list starts at
// TabStrip1 and ends with the same five names, cmbShell to comExit, which a change to that shared
// tail has to repeat in every entry.
const char* const kTabOrders[] = {
    // 0 ファイル
    "TabStrip1,lstSave,cmbLvDefSelectPos,cmbLvAutoSort,chkDataFileDir,txtDataFileDir,"
    "comDataFileDir,chkNewMailSoundFile,txtNewMailSoundFile,comNewMailSoundFile,"
    "comNewMailSoundFile_P,chkExecEndSoundFile,txtExecEndSoundFile,comExecEndSoundFile,"
    "comExecEndSoundFile_P,cmbShell,comShell,comDir,comOK,comExit",
    // 1 表示(1)
    "TabStrip1,txtFontName,comFontName,txtFontSize,cmbFontCharset,chkLvFontName,txtLvFontName,"
    "comLvFontName,txtLvFontSize,cmbLvFontCharset,chkDateFormat,comINTL(1),txtDateFormat,"
    "comDateFormat,chkTimeFormat,comINTL(0),txtTimeFormat,comTimeFormat,chkTimeZone,txtTimeZone,"
    "cmbTimezone,comTimeZone,cmbShell,comShell,comDir,comOK,comExit",
    // 2 表示(2)
    "TabStrip1,chkTrayIconToggle,chkStartHide,cmbLvStyle,lstLvStyleEx,cmbShell,comShell,comDir,"
    "comOK,comExit",
    // 3 送受信
    "TabStrip1,lstMail,chkSendHelo,txtSendHelo,chkReSubject,txtReSubject,"
    "cmbPopBeforeSmtpIsLoginOnly,txtPopBeforeSmtpWait,cmbAccount,chkReplyTo,txtReplyTo,cmbShell,"
    "comShell,comDir,comOK,comExit",
    // 4 外部(1)
    "TabStrip1,chkViewApp,txtViewApp,comViewApp,chkViewAppCmdLine,txtViewAppCmdLine,"
    "txtViewFileSuffix,txtViewFileHeader,comViewFileHeader,chkDefViewApp,chkViewAppClose,cmbShell,"
    "comShell,comDir,comOK,comExit",
    // 5 外部(2)
    "TabStrip1,chkEditApp,txtEditApp,comEditApp,chkEditAppCmdLine,txtEditAppCmdLine,"
    "txtEditFileSuffix,chkDefEditApp,chkURLApp,txtURLApp,comURLApp,cmbShell,comShell,comDir,comOK,"
    "comExit",
    // 6 文字処理
    "TabStrip1,txtBura,txtOida,txtsBura,txtsOida,cmbHeadCharset,cmbBodyCharset,cmbHeadEncoding,"
    "cmbBodyEncoding,cmbShell,comShell,comDir,comOK,comExit",
    // 7 Tavi-Qオリジナル
    "TabStrip1,lstEVH,cmbShell,comShell,comDir,comOK,comExit",
    // 8 その他
    "TabStrip1,chkOldAddress,comCsvtoAdd,comAddtoCsv,cmbMail,comMail(0),comMail(1),cmbApps,"
    "comApps(0),comApps(1),comColumHead,comOpenLog,comOpenLogOP,cmbShell,comShell,comDir,comOK,"
    "comExit",
    // 9 バージョン情報
    "TabStrip1,txtMyAddress(0),txtMyAddress(1),txtMyAddress(2),txtMyAddress(3),cmdOLCheck,comDef,"
    "comUnInstall,cmbShell,comShell,comDir,comOK,comExit",
};

}  // namespace

QStringList TabOrderNames(int page) {
  // The bound follows the table's length: with ten entries 9 is the last page accepted, while -1
  // and 10 give an empty list.
  if (page < 0 || page >= static_cast<int>(std::size(kTabOrders))) return {};
  // The split trims nothing, so a space after a comma would become part of a name. Page 7 gives
  // seven names.
  return QString::fromUtf8(kTabOrders[page]).split(',');
}

}  // namespace pages
