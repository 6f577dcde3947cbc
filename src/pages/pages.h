// The ten pages of the main window and its bottom bar: each class builds its own controls
// (named and placed as designed) and hands them out as typed members.
#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
struct TargetClient;

namespace pages {

// The tabs of the window; the page table (pagetable.cpp) has one row per tab, which the build
// checks.
inline constexpr int kPageCount = 10;
inline constexpr int kFrameCount = 17;

// Caption of the tab that shows page k; empty for any other page.
QString TabCaption(int page);
// Control names of page k in keyboard order ("comMail(0)" names an array element); empty for
// any other page.
QStringList TabOrderNames(int page);

class Pages;
// What is wrong with the keyboard orders of a built window: each name of a page's order that
// finds no control on that page (or, for the shared head and tail, on the tab host or the
// bottom bar), and each control of a page that takes the Tab key but is missing from the page's
// order. Empty when every order is whole.
QStringList KeyboardOrderFaults(const Pages& set, const QWidget& bar);

// One page: the panel picTable(k) in the page container, with the frames Frame1(n) it holds.
class Page : public QWidget {
 public:
  Page(QWidget* container, int index);
  int index() const { return index_; }
  // This page's frames, in the order they were built.
  const std::vector<QGroupBox*>& frames() const { return frames_; }
  // Brings what the page shows of the client folder up to date; the page switch runs it each
  // time the page comes to the front. Most pages show nothing of it.
  virtual void OnShow(const TargetClient& target);

 protected:
  // Records a frame built on this page.
  QGroupBox* AddFrame(QGroupBox* frame);

 private:
  int index_;
  std::vector<QGroupBox*> frames_;
};

// 0 ファイル
class FilePage : public Page {
 public:
  explicit FilePage(QWidget* container);
  static const char kKeyboardOrder[];
  QListWidget* lstSave;
  QComboBox* cmbLvDefSelectPos;
  QComboBox* cmbLvAutoSort;
  QCheckBox* chkDataFileDir;
  QLineEdit* txtDataFileDir;
  QPushButton* comDataFileDir;
  QCheckBox* chkNewMailSoundFile;
  QLineEdit* txtNewMailSoundFile;
  QPushButton* comNewMailSoundFile;
  QPushButton* comNewMailSoundFile_P;
  QCheckBox* chkExecEndSoundFile;
  QLineEdit* txtExecEndSoundFile;
  QPushButton* comExecEndSoundFile;
  QPushButton* comExecEndSoundFile_P;
};

// 1 表示(1)
class DisplayPage1 : public Page {
 public:
  explicit DisplayPage1(QWidget* container);
  static const char kKeyboardOrder[];
  QLineEdit* txtFontName;
  QPushButton* comFontName;
  QLineEdit* txtFontSize;
  QComboBox* cmbFontCharset;
  QCheckBox* chkLvFontName;
  QLineEdit* txtLvFontName;
  QPushButton* comLvFontName;
  QLineEdit* txtLvFontSize;
  QComboBox* cmbLvFontCharset;
  QCheckBox* chkDateFormat;
  // Element 0 opens the time settings, element 1 the date settings.
  std::array<QPushButton*, 2> comINTL;
  QLineEdit* txtDateFormat;
  QPushButton* comDateFormat;
  QLineEdit* lblDateFormat;
  QCheckBox* chkTimeFormat;
  QLineEdit* txtTimeFormat;
  QPushButton* comTimeFormat;
  QLineEdit* lblTimeFormat;
  QCheckBox* chkTimeZone;
  QLineEdit* txtTimeZone;
  QComboBox* cmbTimezone;
  QPushButton* comTimeZone;
};

// 2 表示(2)
class DisplayPage2 : public Page {
 public:
  explicit DisplayPage2(QWidget* container);
  static const char kKeyboardOrder[];
  QCheckBox* chkTrayIconToggle;
  QCheckBox* chkStartHide;
  QComboBox* cmbLvStyle;
  QListWidget* lstLvStyleEx;
};

// 3 送受信
class SendReceivePage : public Page {
 public:
  explicit SendReceivePage(QWidget* container);
  static const char kKeyboardOrder[];
  QListWidget* lstMail;
  QCheckBox* chkSendHelo;
  QLineEdit* txtSendHelo;
  QCheckBox* chkReSubject;
  QLineEdit* txtReSubject;
  QComboBox* cmbPopBeforeSmtpIsLoginOnly;
  QLineEdit* txtPopBeforeSmtpWait;
  QComboBox* cmbAccount;
  QCheckBox* chkReplyTo;
  QLineEdit* txtReplyTo;
};

// 4 外部(1)
class ExternalPage1 : public Page {
 public:
  explicit ExternalPage1(QWidget* container);
  static const char kKeyboardOrder[];
  QCheckBox* chkViewApp;
  QLineEdit* txtViewApp;
  QPushButton* comViewApp;
  QCheckBox* chkViewAppCmdLine;
  QLineEdit* txtViewAppCmdLine;
  QLineEdit* txtViewFileSuffix;
  QLineEdit* txtViewFileHeader;
  QPushButton* comViewFileHeader;
  QPlainTextEdit* txtViewFileHeaderPre;
  QCheckBox* chkDefViewApp;
  QCheckBox* chkViewAppClose;
};

// 5 外部(2)
class ExternalPage2 : public Page {
 public:
  explicit ExternalPage2(QWidget* container);
  static const char kKeyboardOrder[];
  QCheckBox* chkEditApp;
  QLineEdit* txtEditApp;
  QPushButton* comEditApp;
  QCheckBox* chkEditAppCmdLine;
  QLineEdit* txtEditAppCmdLine;
  QLineEdit* txtEditFileSuffix;
  QCheckBox* chkDefEditApp;
  QCheckBox* chkURLApp;
  QLineEdit* txtURLApp;
  QPushButton* comURLApp;
};

// 6 文字処理
class TextPage : public Page {
 public:
  explicit TextPage(QWidget* container);
  static const char kKeyboardOrder[];
  QLineEdit* txtBura;
  QLineEdit* txtOida;
  QLineEdit* txtsBura;
  QLineEdit* txtsOida;
  QComboBox* cmbHeadCharset;
  QComboBox* cmbBodyCharset;
  QComboBox* cmbHeadEncoding;
  QComboBox* cmbBodyEncoding;
};

// 7 Tavi-Qオリジナル
class TaviQPage : public Page {
 public:
  explicit TaviQPage(QWidget* container);
  static const char kKeyboardOrder[];
  void OnShow(const TargetClient& target) override;
  QGroupBox* evhFrame;  // Frame1(16), enabled while TaviQ is installed
  QListWidget* lstEVH;
};

// The caption of Frame1(7) when both books are found, pointing at chkOldAddress.
inline constexpr const char* kOldAddressCaption = "旧式を処理したい場合はチェック→";

// 8 その他
class OtherPage : public Page {
 public:
  explicit OtherPage(QWidget* container);
  static const char kKeyboardOrder[];
  void OnShow(const TargetClient& target) override;
  // Puts chkOldAddress right behind the caption of its frame, so the caption's arrow points
  // at it.
  void PlaceOldAddressCheck();
  QGroupBox* addressFrame;  // Frame1(7), its caption names the book that is found
  QCheckBox* chkOldAddress;
  QPushButton* comAddtoCsv;
  QPushButton* comCsvtoAdd;
  QComboBox* cmbMail;
  std::array<QPushButton*, 2> comMail;  // register, unregister
  QComboBox* cmbApps;
  std::array<QPushButton*, 2> comApps;  // register, unregister
  QLabel* lblRegTarget;     // where the registrations go: the Wine prefix or the tool's own record
  QLabel* lblStaleDesktop;  // beside it: our desktop entries whose client is gone, else hidden
  QLabel* lblStateFolder;   // below: why no earlier versions can be kept, hidden when they can
  QPushButton* comColumHead;
  QPushButton* comOpenLog;
  QPushButton* comOpenLogOP;
};

// 9 バージョン情報
class VersionPage : public Page {
 public:
  explicit VersionPage(QWidget* container);
  static const char kKeyboardOrder[];
  // The white information panel; the information page fills in its texts at start-up.
  QWidget* picInfo;
  QLabel* imgMeIcon;
  QPlainTextEdit* txtVerinfo;
  QPushButton* cmdOLCheck;
  // The four link rows: the tool's page, the author's e-mail address, the clients' pages.
  std::array<QWidget*, 4> WebInfo;
  std::array<QLabel*, 4> RowPicture;
  std::array<QLineEdit*, 4> txtMyAddress;
  // The two client rows: icon, credit line, supported-version line.
  std::array<QLabel*, 2> Image;    // Image1, Image2
  std::array<QLineEdit*, 2> Text;  // Text2, Text3
  QPlainTextEdit* txtTaviVer;
  QPlainTextEdit* txtTaviQVer;
  QPushButton* comDef;
  QPushButton* comUnInstall;

 private:
  // The constructor's steps, in its order of child creation.
  void BuildInfoPanel();
  void BuildLinkRows();
  void BuildClientRows();
  void BuildCheckButton();  // cmdOLCheck, raised above the panel's other children
  void BuildResetButtons();
};

// The bottom bar picComTable, below the tab strip on every page.
class BottomBar : public QWidget {
 public:
  // Placed at the bottom of window, as wide as the window.
  explicit BottomBar(QWidget* window);
  QComboBox* cmbShell;
  QPushButton* comShell;
  QPushButton* comDir;
  QPushButton* comOK;
  QPushButton* comExit;
};

// The tab strip host TabStrip1, the page container picMainTable and the ten pages in it.
class Pages {
 public:
  Pages() = default;  // no controls yet
  // Built as children of window; page 0 is in front, the others hidden.
  explicit Pages(QWidget* window);

  QWidget* tabHost = nullptr;    // TabStrip1
  QWidget* container = nullptr;  // picMainTable
  FilePage* file = nullptr;
  DisplayPage1* display1 = nullptr;
  DisplayPage2* display2 = nullptr;
  SendReceivePage* sendReceive = nullptr;
  ExternalPage1* external1 = nullptr;
  ExternalPage2* external2 = nullptr;
  TextPage* text = nullptr;
  TaviQPage* taviQ = nullptr;
  OtherPage* other = nullptr;
  VersionPage* version = nullptr;

  // Page k (0 ... 9), or nullptr.
  Page* page(int k) const;
};

}  // namespace pages
