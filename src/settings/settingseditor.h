// The settings editor: lists, load and save of Tavi.ini, accounts, interlocks, fonts, column
// repair.
#pragma once
#include <QObject>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/dialogs.h"
#include "common/target.h"
#include "settings/catalogue.h"

class QWidget;
class QCheckBox;
class QComboBox;
class QListWidget;

// What the editor needs from the main window, which it cannot include.
struct SettingsHost {
  std::function<bool()> CheckClientRunning;  // true after showing its message
  std::function<std::string(const std::string&)> SelectClientFolder;  // "" when cancelled
  std::function<void(const std::string&)> SetClientFolder;
  std::function<TargetClient()> Target;
  std::function<std::string()> DefinitionFilePath;
  Dialogs* dialogs = nullptr;
};

// Shown when Tavi.ini could not be written by a save, a reset or the column repair.
inline constexpr const char* kWriteFailedText = "設定の書き込みに失敗しました";

class SettingsEditor : public QObject {
  Q_OBJECT
 public:
  // pages: the widget holding every page control (found by objectName). The editor connects
  // the controls' signals at once; FillSettingLists and LoadSettings are start-up's to call.
  SettingsEditor(QWidget* pages, SettingsHost host, QObject* parent = nullptr);

  void FillSettingLists();
  void LoadSettings(bool reset);
  // Writes every catalogued key, the accounts' Reply-To and the column widths. False when
  // any write failed; the pages keep their values either way.
  bool SaveSettings();
  std::pair<std::int32_t, std::int32_t> GetListViewStyles() const;  // (LvStyle, LvStyleEx)
  void SetListViewStyles(std::int32_t lvStyle, std::int32_t lvStyleEx);
  void RunAllInterlocks();

  void comOK_Click();
  void comDir_Click();
  void comDef_Click();
  void comColumHead_Click();
  void comFontName_Click();
  void comLvFontName_Click();
  void cmbAccount_Click();
  void chkReplyTo_Click();
  void txtReplyTo_Change();

  const std::vector<std::string>& AccountReplyTo() const { return accountReplyTo_; }

 private:
  struct Bound {
    QWidget* control = nullptr;  // check box, check list, text box or combo box
    QWidget* textBox = nullptr;  // OptionalText
    QCheckBox* alsoRequires = nullptr;
  };
  void Connect();
  void ApplyValue(std::size_t row, const std::string& value);
  std::string SavedValue(std::size_t row) const;
  void LoadListViewStyles(const std::string& file, const std::string& section);
  void LoadAccounts(bool reset);
  void EmptyAccounts();
  bool SaveAccounts();
  bool RepairZeroColumnWidths();
  void RunInterlock(const Interlock& row);
  void ChooseFontFor(const char* nameBox, const char* sizeBox);
  void ReportWriteFailure();
  bool CheckRunning();
  template <class T>
  T* Find(std::string_view name) const;

  QWidget* pages_;
  SettingsHost host_;
  std::array<Bound, kCatalogueSize> bound_{};
  // The text each key held at the last load, kept for lists that still show no entry.
  std::array<std::string, kCatalogueSize> lastLoaded_{};
  std::vector<std::string> accountReplyTo_;
  QComboBox* cmbAccount_ = nullptr;
  QCheckBox* chkReplyTo_ = nullptr;
  QWidget* txtReplyTo_ = nullptr;
  QComboBox* cmbLvStyle_ = nullptr;
  QListWidget* lstLvStyleEx_ = nullptr;
};
