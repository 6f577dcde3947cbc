// frmMain: start-up, the own settings file, the target client and the running-client guard.
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/helpers.h"
#include "dialogs/windowhelpers.h"
#include "editors/editorscontroller.h"
#include "editors/timezonelist.h"
#include "history/generations.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/ownfolder.h"
#include "platform/process.h"
#include "platform/singleinstance.h"
#include "platform/text.h"
#include "platform/x11windows.h"
#include "profile/ini.h"
#include "registry/registrationcontroller.h"
#include "settings/settingseditor.h"
#include "shell/frmmain.h"
#include "shell/infopage.h"
#include "wine/discovery.h"
#include "wine/runningclient.h"
#include "wine/wineprefix.h"

namespace {

constexpr int kVersion = 10402;

// The thirteen lines of a fresh own settings file.
std::string FreshOwnSettings() {
  static const char* kLines[] = {"[General]",
                                 "Ver =",
                                 "TaviDir=",
                                 "OpenExe=",
                                 "cmbMail =",
                                 "cmbApps =",
                                 "cmbShell =",
                                 "FontSize =",
                                 ";文字化けが起こる場合は、下のフォントを使用してみてください",
                                 "FontName =",
                                 "Host=",
                                 "Port=",
                                 ";FontName= \"MS Pゴシック\""};
  std::string text;
  for (const char* line : kLines) text += std::string(line) + "\r\n";
  return ToCp932(text);
}

int NumberOr(const std::string& text, int fallback) { return ToNumber(text).value_or(fallback); }

// The installations found in the user's Wine prefixes, as the folder dialog lists them: the
// programs each holds and its prefix ("~/.wine" for one in the home folder, the one
// $WINEPREFIX names marked so); the tree opens in the prefix's drive_c. A prefix Wine has not
// set up takes no registrations, which its rows say.
std::vector<OfferedFolder> OfferedInstallations(const std::vector<ClientInstallation>& found,
                                                const DiscoveryPlaces& places) {
  const std::string& home = places.home;
  std::error_code ec;
  const std::string environmentPrefix =
      places.winePrefix.empty() ? "" : std::filesystem::canonical(places.winePrefix, ec).string();
  std::vector<OfferedFolder> offered;
  for (const ClientInstallation& i : found) {
    OfferedFolder o;
    o.folder = i.folder;
    o.kind = i.tavi && i.taviQ ? "Tavi, TaviQ" : i.taviQ ? "TaviQ" : "Tavi";
    o.place = i.prefix;
    if (!home.empty() && home != "/" && o.place.starts_with(AddBackslash(home)))
      o.place = "~" + o.place.substr(home.size());
    if (!environmentPrefix.empty() && i.prefix == environmentPrefix) o.place += " ($WINEPREFIX)";
    if (!i.prefixSetUp) o.remark = "system.reg がないため登録はできません";
    o.openIn = i.prefix + "/drive_c";
    offered.push_back(std::move(o));
  }
  return offered;
}

}  // namespace

StartupResult frmMain::Startup() {
  SuppressOwnSave = false;
  if (!AdmitSingleInstance()) return StartupResult::SecondInstance;
  // Files whose in-place rewrite was killed get their previous bytes back before anything
  // reads them; the instance lock keeps a second start from doing the same at once.
  RecoverInterruptedRewrites();
  if (!CheckDefinitionFile()) return GiveUpStartup();

  // The own settings file is read once; nothing writes it before the close.
  const ProfileDocument own(OwnIniPath);
  ReadOwnSettings(own);
  if (!TakeClientFolder(own)) return GiveUpStartup();
  if (Target.ClientFolder.empty()) {  // another instance edits the folder
    SuppressOwnSave = true;
    return StartupResult::SecondInstance;
  }
  RestoreClientChoices(own);
  if (!RenewOwnSettingsFile(own)) return GiveUpStartup();

  CheckClientRunning();

  LayoutWindow();
  FillFixedLists();
  PrepareInputControls();
  settings_->LoadSettings(false);
  info_->Fill();
  ShowFirstPage();
  return StartupResult::Ready;
}

StartupResult frmMain::GiveUpStartup() {
  SuppressOwnSave = true;
  close();
  return StartupResult::GaveUp;
}

bool frmMain::AdmitSingleInstance() {
  OwnIniPath = AddBackslash(OwnFilesFolder(context_.exeFolder)) + context_.exeName + ".ini";
  instanceLock_ = std::make_unique<InstanceLockFile>(OwnIniPath);
  if (instanceLock_->Acquired()) return true;
  dialogs().Message("すでに起動してます", MakeTitle("二重起動"), MsgIcon::Error, MsgButtons::Ok);
  SuppressOwnSave = true;
  // The running instance's window comes to the front once the message is closed.
  WindowLookup screen;
  screen.ActivateWindow(
      screen.FindWindowOfProcess(instanceLock_->HolderProcessId(), "カスタマイズ対象 "));
  return false;
}

bool frmMain::CheckDefinitionFile() {
  DefinitionFilePath = AddBackslash(context_.exeFolder) + "TaviCust.opt";
  // Temporary files left by writes that were killed; a running write holds its file locked,
  // so only leftovers go.
  RemoveStaleTemporaryFiles(OwnIniPath.substr(0, OwnIniPath.rfind('/')));
  if (FileExists(DefinitionFilePath)) {
    std::string ver = ReadIni(DefinitionFilePath, "General", "Ver", "");
    if (NumberOr(ver, -1) != kVersion || !IsNumber(ver)) {
      dialogs().Message(
          ExpandEscapes(
              "定義ファイルが当バージョン用ではありません。\\n当ソフトと同封されている「*."
              "opt」ファイルを一度上書きし、再度立ち上げてください。"),
          MakeTitle("設定ファイル"), MsgIcon::Error, MsgButtons::Ok);
      return false;
    }
    return true;
  }
  dialogs().Message(
      ExpandEscapes("当ソフト用の定義ファイル\\n" + ReplaceAll(DefinitionFilePath, "\\", "\\\\") +
                    "\\nが見つかりません。\\n動作に必要ですので、当ソフトと同封されている「*."
                    "opt」ファイルを同じフォルダに入れてください。"),
      MakeTitle("設定ファイル"), MsgIcon::Error, MsgButtons::Ok);
  return false;
}

void frmMain::ReadOwnSettings(const ProfileDocument& own) {
  Own.OpenExe = ReadIni(own, "General", "OpenExe", "NotePad.exe");
  std::string fontName = ReadIni(own, "General", "FontName", "ＭＳ Ｐゴシック");
  std::string fontSize = ReadIni(own, "General", "FontSize", "9");
  if (!IsNumber(fontSize)) fontSize = '9';
  ApplyUiFont(fontName, fontSize);
  Own.Host = ReadIni(own, "General", "Host", "");
  Own.Port = NumberOr(ReadIni(own, "General", "Port", ""), -1);
  Own.FolderDialogWidth =
      std::max(0, NumberOr(ReadIni(own, "General", "FolderDialogWidth", ""), 0));
}

bool frmMain::TakeClientFolder(const ProfileDocument& own) {
  auto existing = [](std::string folder) {
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return FileExists(folder) ? folder : std::string();
  };
  const std::string stored = existing(ReadIni(own, "General", "TaviDir", ""));
  std::string folder = stored;
  std::string browseFrom;
  bool givenWithoutIni = false;
  if (!context_.clientFolder.empty()) {
    // A folder named on the command line replaces the stored one; without a Tavi.ini it
    // is only where the folder dialog opens.
    folder = existing(context_.clientFolder);
    if (!FileExists(AddBackslash(context_.clientFolder) + "Tavi.ini")) {
      browseFrom = folder;
      folder.clear();
      givenWithoutIni = true;
    }
  }
  if (folder.empty()) {
    folder = SelectClientFolder(browseFrom);
    // Cancelling the choice that a wrong command-line folder asked for keeps the stored one.
    if (folder.empty() && givenWithoutIni) folder = stored;
    if (folder.empty()) {
      dialogs().Message("当ソフトはTavi(Q)を持っていることを前提としたソフトウェアです。",
                        MakeTitle("Error"), MsgIcon::Error, MsgButtons::Ok);
      return false;
    }
  }
  SetClientFolder(folder);
  return true;
}

void frmMain::RestoreClientChoices(const ProfileDocument& own) {
  for (auto [key, box] :
       {std::pair{"cmbMail", pages.other->cmbMail}, std::pair{"cmbApps", pages.other->cmbApps},
        std::pair{"cmbShell", bar->cmbShell}}) {
    SetListIndex(box, NumberOr(ReadIni(own, "General", key, ""), -1));
  }
}

bool frmMain::RenewOwnSettingsFile(const ProfileDocument& own) {
  std::string v = ReadIni(own, "General", "Ver", "0");
  auto ver = ToNumber(v);
  if (!ver || *ver >= kVersion) return true;
  bool upgrade = *ver != 0 || (v == "0" && FileExists(OwnIniPath));
  std::string question = upgrade
                             ? "当ソフト用の古い設定ファイルです。\r\n最新用に変更していいですか？"
                             : "初回起動です。設定ファイルを作成しますか？";
  if (dialogs().Message(question, MakeTitle("設定ファイル"), MsgIcon::Information,
                        MsgButtons::YesNo) != MsgResult::Yes)
    return false;
  // A file that cannot be created leaves start-up going; the close writes fail alike.
  WriteFileAtomic(OwnIniPath, FreshOwnSettings());
  return true;
}

void frmMain::FillFixedLists() { settings_->FillSettingLists(); }

void frmMain::CompleteDeferredParts() {
  // The zone database costs start-up time and memory that a window whose page 表示(1) is never
  // opened does not need. The list holds no loaded value: the offset is txtTimeZone's.
  if (zoneListBuilt_) return;
  zoneListBuilt_ = true;
  if (!editors_->BuildTimeZoneList(LookUpZoneIds()))
    dialogs().Message(
        ExpandEscapes(
            "タイムゾーン一覧の取得に失敗しました。\\n機能上問題有りませんが、出来れば作者"
            "に連絡をお願いします。"),
        kAppTitle, MsgIcon::Information, MsgButtons::Ok);
}

void frmMain::PrepareInputControls() {
  // comINTL(1) shows the picture of comINTL(0).
  pages::DisplayPage1& display1 = *pages.display1;
  display1.comINTL[1]->setIcon(display1.comINTL[0]->icon());
  display1.comINTL[1]->setIconSize(display1.comINTL[0]->iconSize());
}

void frmMain::ShowFirstPage() {
  QPalette pal = pages.container->palette();
  pal.setColor(QPalette::Window, palette().color(QPalette::Button));
  pages.container->setPalette(pal);
  pages.container->setAutoFillBackground(true);

  // The handlers a user's change of these controls runs, run once for the loaded state.
  settings_->chkReplyTo_Click();
  ShowPage();
  // The keyboard starts where page 0's keyboard order starts: on the tab strip.
  pages.tabHost->setFocus(Qt::OtherFocusReason);
  // The registry's answer may come after the window is shown (Wine starting, a locked
  // store): the registration buttons wait for it, the window does not.
  registration_->RefreshInBackground();
}

void frmMain::RefreshForClientFolder() {
  // The registration buttons and the launch button depend on the programs in the folder; the
  // page shown tells what its folder holds (TaviQ's frame, the address book).
  registration_->RefreshInBackground();
  cmbShell_Click();
  ShowPage();
}

void frmMain::SaveOwnSettings() {
  // The keys reach the file together, in one atomic replacement: a close cut short leaves
  // the old file or the new one, never a mix.
  ProfileDocument own(OwnIniPath);
  auto write = [&own](const char* key, const std::string& value) {
    WriteIni(own, "General", key, value);
  };
  auto index = [](const QComboBox* box) { return std::to_string(box->currentIndex()); };
  write("Ver", std::to_string(kVersion));
  write("TaviDir", Target.ClientFolder);
  write("cmbMail", index(pages.other->cmbMail));
  write("cmbApps", index(pages.other->cmbApps));
  write("cmbShell", index(bar->cmbShell));
  write("OpenExe", Own.OpenExe);
  write("Host", Own.Host);
  write("Port", Own.Port > 0 ? std::to_string(Own.Port) : "");
  // Only once the user has resized the folder dialog: a file that never had it stays as it was.
  if (Own.FolderDialogWidth > 0) write("FolderDialogWidth", std::to_string(Own.FolderDialogWidth));
  // The window is closing: no message can be answered any more, so the reason goes to stderr.
  WriteError error;
  if (!own.Commit(&error)) std::fprintf(stderr, "tavicust: %s\n", WriteFailureLine(error).c_str());
}

void frmMain::SetClientFolder(const std::string& folder) {
  // One instance per client folder too, whichever own settings each runs with: the other one
  // keeps the folder, and this one the folder it had (none at start-up, which then ends).
  const std::string lockPath = FileGenerations(AddBackslash(folder) + "Tavi.ini").ClientLockPath();
  auto lock = lockPath == clientLockPath_ && clientLock_ ? std::move(clientLock_)
                                                         : InstanceLockFile::AtPath(lockPath);
  if (!lock->Acquired()) {
    dialogs().Message("すでに起動してます", MakeTitle("二重起動"), MsgIcon::Error, MsgButtons::Ok);
    WindowLookup screen;
    screen.ActivateWindow(screen.FindWindowOfProcess(lock->HolderProcessId(), "カスタマイズ対象 "));
    return;
  }
  clientLock_ = std::move(lock);
  clientLockPath_ = lockPath;
  Target.ClientFolder = AddBackslash(folder);
  Target.ClientIniPath = Target.ClientFolder + "Tavi.ini";
  RemoveStaleTemporaryFiles(Target.ClientFolder);
  caption_ = "カスタマイズ対象 " + Target.ClientIniPath;
  TakeAddressBooks();
  ShowPendingMarks();
  ShowRegistrationTarget();
  ShowStateFolderProblem();
}

std::string frmMain::SelectClientFolder(const std::string& startFolder) {
  FolderDialogRequest r;
  r.caption = MakeTitle("フォルダ選択");
  r.prompt =
      "Tavi(Q)"
      "のインストールディレクトリを選択してください。\r\n一度も起動してないと選択出来ない場合が"
      "あります。\r\n";
  r.startFolder = startFolder;
  r.extraWidth = 0;
  r.extraHeight = 100;
  r.requiredFile = "Tavi.ini";
  // Why a folder named on the command line was not opened, said once, in the dialog it led to.
  r.note = std::exchange(context_.clientFolderNote, {});
  r.width = Own.FolderDialogWidth;
  r.widthChanged = [this](int width) { Own.FolderDialogWidth = width; };
  // The search runs while the dialog is up; its rows appear when it ends.
  const DiscoveryPlaces places = DiscoveryPlaces::FromEnvironment();
  QFuture<std::vector<ClientInstallation>> search = FindClientInstallationsInBackground(places);
  r.offered = search.then([places](const std::vector<ClientInstallation>& found) {
    return OfferedInstallations(found, places);
  });
  std::string chosen = dialogs().BrowseFolder(r);
  // Nobody waits for the rest of the walk once the dialog is answered.
  search.cancel();
  return chosen;
}

bool frmMain::IsTaviQInstalled() const { return FileExists(Target.ClientFolder + "TaviQ.exe"); }

bool frmMain::CheckClientRunning() {
  const ClientKind running = RunningClientOf(Target.ClientFolder);
  if (running == ClientKind::None) return false;
  const std::string n = ClientTitle(running);
  dialogs().Message(
      ExpandEscapes(n + "が起動しています。\\n" + n +
                    "を起動した状態では、設定を保存出来ないようにしてあります。\\n一旦" + n +
                    "を終了してください。"),
      MakeTitle("プロセス"), MsgIcon::Error, MsgButtons::Ok);
  return true;
}

void frmMain::cmbShell_Click() {
  const ClientKind kind = ClientKindAt(bar->cmbShell->currentIndex());
  if (kind == ClientKind::None) return;
  bar->comShell->setEnabled(FileExists(Target.ClientFolder + ClientExeName(kind)));
}

void frmMain::comShell_Click() {
  const ClientKind kind = ClientKindAt(bar->cmbShell->currentIndex());
  if (kind == ClientKind::None) return;
  std::string exe = Target.ClientFolder + ClientExeName(kind);
  if (!FileExists(exe)) return;
  if (IsNativeProgram(exe)) {
    StartProgram(exe);
    return;
  }
  // A Windows client runs through wine in its prefix, with code page 932; a prefix Wine has
  // not set up is left alone rather than created.
  std::string prefix = WinePrefixOf(Target.ClientFolder);
  std::string wine = WineLoader();
  if (WinePrefixUsable(prefix) && !wine.empty()) StartProgram(wine, {exe}, WineEnvironment(prefix));
}
