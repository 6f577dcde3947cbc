// frmVerCheck: the modal dialog that fetches the published version file and shows whether a newer
// version exists.
#pragma once
#include <QDialog>
#include <cstdint>
#include <string>

#include "common/dialogs.h"
#include "common/target.h"
#include "versioncheck/versionexchange.h"
#include "versioncheck/wsk.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// Our own published version file.
inline constexpr const char* VersionFileUrl = "http://www.tavicust.example/file/softsdata.ini";
inline constexpr const char* kVersionCheckAgent = "Zek Version Check";
inline constexpr int kVersionCheckTimeoutMs = 30000;

class frmVerCheck : public QDialog {
  Q_OBJECT
 public:
  // own: the proxy Host/Port, read and changed here. versionUrl and timeoutMs exist so that
  // tests can point the check at a loopback server and wait less; the tool uses the defaults.
  frmVerCheck(Dialogs& dialogs, OwnSettings& own, std::string toolVersion,
              QWidget* parent = nullptr, std::string versionUrl = VersionFileUrl,
              int timeoutMs = kVersionCheckTimeoutMs);
  ~frmVerCheck() override;

  void done(int result) override;

  // The dialog's own steps.
  void WSK_Events(int socket, std::int32_t lParam);
  void ParseVersionResponse(const std::string& response);
  void FinishCheck(bool error);
  void AddLog(const std::string& text);
  // The failure marker on Cancel.
  std::string InputText(const std::string& prompt, const std::string& title,
                        const std::string& defaultText);

  // Handlers.
  void comCheck_Click();
  void comStop_Click();
  void comSetup_Click();
  void comClose_Click();
  void chkLog_Click();
  void txtInfo_Click(int index);
  void Timer1_Timer();
  void tmrTimeout_Timer();

  const std::string& ResponseText() const { return exchange_.Response(); }
  const WskSocketLayer& SocketLayer() const { return wsk_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The constructor's steps, in its order.
  void BuildCheckFrame();  // Label1 behind the frame framCheck with the four txtInfo boxes
  void BuildButtonsAndLog();
  void BuildTimersAndSocketWindow();
  void ConnectHandlers();
  void LoadForm();

  void SetInfo(int index, const std::string& text);

  Dialogs& dialogs_;
  OwnSettings& own_;
  const std::string toolVersion_;
  const std::string versionUrl_;
  const int timeoutMs_;
  // A member, so it goes before the child widgets do and its notification window (picSockIn)
  // outlives it.
  WskSocketLayer wsk_;
  VersionExchange exchange_;

  QGroupBox* framCheck = nullptr;
  QLineEdit* txtInfo0 = nullptr;
  QPlainTextEdit* txtInfo1 = nullptr;
  QLineEdit* txtInfo2 = nullptr;
  QLineEdit* txtInfo3 = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* comCheck = nullptr;
  QPushButton* comStop = nullptr;
  QPushButton* comSetup = nullptr;
  QPushButton* comClose = nullptr;
  QCheckBox* chkLog = nullptr;
  QListWidget* lstLog = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* tmrTimeout = nullptr;
  QWidget* picSockIn = nullptr;
};
