// Wiring of the registration controls to MailRegistration and AppPathRegistration.
#include "registry/registrationcontroller.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "common/helpers.h"
#include "common/target.h"
#include "common/unattendeddialogs.h"
#include "platform/background.h"

namespace {

// Either button may be null, and a null one is skipped, so a frame with only one of its buttons
// still gets that one updated.
void SetButtons(QPushButton* doButton, QPushButton* undoButton, ButtonStates states) {
  if (doButton) doButton->setEnabled(states.registerEnabled);
  if (undoButton) undoButton->setEnabled(states.unregisterEnabled);
}

bool StaleMailHandler(const OwnDesktopEntry& entry) { return entry.mailHandler; }

// The launcher that "はずす" of the run-path frame removes for a kind.
std::function<bool(const OwnDesktopEntry&)> StaleLauncherOf(ClientKind kind) {
  // No launcher belongs to None, so the test matches nothing and a frame without a chosen client
  // neither enables nor removes anything on account of stale entries.
  if (kind == ClientKind::None) return [](const OwnDesktopEntry&) { return false; };
  // The file name is worked out once and copied into the returned test, which stays valid after
  // this call ends.
  std::string launcher = DesktopLauncherFile(ClientTitle(kind));
  return [launcher](const OwnDesktopEntry& entry) {
    // Mail handler entries are left to the mail frame, so one entry is never picked by both
    // frames.
    return !entry.mailHandler && entry.file == launcher;
  };
}

// A missing combo box counts as None.
ClientKind Selected(QComboBox* box) {
  return box ? ClientKindAt(box->currentIndex()) : ClientKind::None;
}

// Element k of comMail and comApps.
constexpr RegistrationAction kButtonActions[2] = {RegistrationAction::Register,
                                                  RegistrationAction::Unregister};

}  // namespace

// mail_ and apps_ are built on *store_, so store_ has to be initialised before them. Member
// declaration order decides that, not the order of this list.
RegistrationController::RegistrationController(QObject* parent,
                                               std::unique_ptr<RegistryStore> store,
                                               Dialogs& dialogs,
                                               const ClientFolderSource& clientFolder,
                                               const RegistrationControls& controls,
                                               const WinePrefixSource& winePrefix)
    : QObject(parent),
      clientFolder_(clientFolder),
      store_(std::move(store)),
      dialogs_(dialogs),
      controls_(controls),
      mail_(*store_, dialogs, clientFolder, winePrefix),
      apps_(*store_, dialogs, clientFolder, winePrefix) {
  if (controls_.cmbMail)
    connect(controls_.cmbMail, &QComboBox::currentIndexChanged, this, [this] { cmbMail_Click(); });
  if (controls_.cmbApps)
    connect(controls_.cmbApps, &QComboBox::currentIndexChanged, this, [this] { cmbApps_Click(); });
  for (int k = 0; k < 2; ++k) {
    // The handlers capture a copy of the action, since they run long after the loop: index 0
    // registers, index 1 unregisters.
    const RegistrationAction action = kButtonActions[k];
    if (controls_.comMail[k])
      connect(controls_.comMail[k], &QPushButton::clicked, this,
              [this, action] { comMail_Click(action); });
    if (controls_.comApps[k])
      connect(controls_.comApps[k], &QPushButton::clicked, this,
              [this, action] { comApps_Click(action); });
  }
  if (controls_.comUnInstall)
    connect(controls_.comUnInstall, &QPushButton::clicked, this, [this] { comUnInstall_Click(); });
}

RegistrationController::~RegistrationController() = default;

// From here until ApplyBackground, selection changes leave the buttons alone. A null factory
// starts no hold, and RefreshInBackground then reads through store_ directly.
void RegistrationController::HoldUntilBackgroundRefresh(StoreFactory makeStore) {
  makeStore_ = std::move(makeStore);
  holding_ = makeStore_ != nullptr;
}

// Only stores the scan; stale_ is first filled by RefreshInBackground or by an undo.
void RegistrationController::WatchStaleDesktopEntries(StaleDesktopScan scan) {
  scanStale_ = std::move(scan);
}

bool RegistrationController::ScanStaleDesktop() {
  if (!scanStale_) return false;
  return TakeStaleDesktop(scanStale_());
}

bool RegistrationController::TakeStaleDesktop(std::vector<OwnDesktopEntry> found) {
  const bool changed = found.size() != stale_.size() ||
                       !std::equal(found.begin(), found.end(), stale_.begin(),
                                   [](const auto& a, const auto& b) { return a.file == b.file; });
  stale_ = std::move(found);
  if (changed) emit staleDesktopChanged();
  return changed;
}

// Removes the entries that pick accepts and reports whether the list now differs from the last
// scan. With two known entries and one removed, the rescan finds one and returns true; if the
// removal had no effect, the list is the same and the result is false.
bool RegistrationController::RemoveStaleDesktop(
    const std::function<bool(const OwnDesktopEntry&)>& pick) {
  if (!scanStale_) return false;
  // Read afresh: the registry's own undo may have removed entries just now.
  for (const OwnDesktopEntry& entry : scanStale_())
    if (pick(entry)) RemoveOwnDesktopEntry(entry);
  return ScanStaleDesktop();
}

// Answers from the last scan without touching the disk.
bool RegistrationController::HasStale(
    const std::function<bool(const OwnDesktopEntry&)>& pick) const {
  return std::any_of(stale_.begin(), stale_.end(), pick);
}

void RegistrationController::ShowMailButtons(ButtonStates states) {
  // A stale entry is removed by "はずす" whatever the registry says.
  states.unregisterEnabled = states.unregisterEnabled || HasStale(StaleMailHandler);
  SetButtons(controls_.comMail[0], controls_.comMail[1], states);
}

void RegistrationController::ShowAppsButtons(ClientKind kind, ButtonStates states) {
  states.unregisterEnabled = states.unregisterEnabled || HasStale(StaleLauncherOf(kind));
  SetButtons(controls_.comApps[0], controls_.comApps[1], states);
}

void RegistrationController::RefreshInBackground() {
  if (!makeStore_) {
    // Reads a few files only: the page can say at once which entries are stale.
    ScanStaleDesktop();
    holding_ = false;
    cmbMail_Click();
    cmbApps_Click();
    emit buttonsSettled();
    return;
  }
  holding_ = true;
  SetButtons(controls_.comMail[0], controls_.comMail[1], {});
  SetButtons(controls_.comApps[0], controls_.comApps[1], {});
  ClientKind mailKind = Selected(controls_.cmbMail), appsKind = Selected(controls_.cmbApps);
  std::string folder = clientFolder_();
  QPointer<RegistrationController> self(this);
  int generation = generation_;
  StoreFactory makeStore = makeStore_;
  StaleDesktopScan scan = scanStale_;
  RunInBackground([=] {
    // Wine (or a locked store) may take its time: only this thread waits for it. Nothing of
    // the window is touched here, as the window may be gone before the read ends; a read that
    // fails in any way leaves the answer to the window's own read.
    BackgroundRead read;
    try {
      UnattendedDialogs quiet;  // a read asks nothing; the registrations want dialogs
      read.buttons = ReadButtons(makeStore, folder, quiet, mailKind, appsKind);
      read.answered = true;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tavicust: the start-up read of the registrations failed: %s\n",
                   e.what());
    }
    try {
      if (scan) read.stale = scan();
      read.scanned = true;
    } catch (const std::exception& e) {
      read.stale.clear();
      std::fprintf(stderr, "tavicust: the look for stale desktop entries failed: %s\n", e.what());
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [self, mailKind, appsKind, read = std::move(read), generation]() mutable {
          if (self) self->ApplyBackground(mailKind, appsKind, std::move(read), generation);
        },
        Qt::QueuedConnection);
  });
}

RegistrationController::ButtonRead RegistrationController::ReadButtons(
    const StoreFactory& makeStore, const std::string& folder, Dialogs&, ClientKind mailKind,
    ClientKind appsKind) {
  auto store = makeStore(folder);
  store->StartBatch();
  const ClientFolderSource source = [folder] { return folder; };
  ButtonRead read{MailRegistration::ButtonsIn(*store, source, mailKind),
                  AppPathRegistration::ButtonsIn(*store, source, appsKind)};
  store.reset();
  return read;
}

void RegistrationController::ApplyBackground(ClientKind mailKind, ClientKind appsKind,
                                             BackgroundRead read, int generation) {
  holding_ = false;
  const bool current = generation == generation_;
  // An unregistering meanwhile looked at the desktop entries afresh; a failed look shows none.
  if (current && read.scanned) TakeStaleDesktop(std::move(read.stale));
  // A choice or a registration made meanwhile is answered afresh, now without waiting, and so
  // is a read that failed.
  if (read.answered && current && mailKind == Selected(controls_.cmbMail))
    ShowMailButtons(read.buttons.mail);
  else
    cmbMail_Click();
  if (read.answered && current && appsKind == Selected(controls_.cmbApps))
    ShowAppsButtons(appsKind, read.buttons.apps);
  else
    cmbApps_Click();
  emit buttonsSettled();
}

void RegistrationController::cmbMail_Click() {
  // The change is not lost: ApplyBackground notices that the selection differs from the one it was
  // read for.
  if (holding_) return;
  store_->StartBatch();
  ShowMailButtons(mail_.Buttons(Selected(controls_.cmbMail)));
}

void RegistrationController::comMail_Click(RegistrationAction action) {
  // Marks a background read still under way as outdated, since this click may change what it saw.
  ++generation_;
  store_->StartBatch();
  // The registry goes first and the desktop scan after it, so entries the undo itself removed are
  // not handled twice. The removal stands left of the || below so that it runs even when refresh
  // is already true.
  bool refresh = mail_.Click(action, Selected(controls_.cmbMail));
  if (action != RegistrationAction::Register)
    refresh = RemoveStaleDesktop(StaleMailHandler) || refresh;
  if (refresh) cmbMail_Click();
}

void RegistrationController::cmbApps_Click() {
  if (holding_) return;
  store_->StartBatch();
  const ClientKind kind = Selected(controls_.cmbApps);
  ShowAppsButtons(kind, apps_.Buttons(kind));
}

void RegistrationController::comApps_Click(RegistrationAction action) {
  ++generation_;
  store_->StartBatch();
  bool refresh = apps_.Click(action, Selected(controls_.cmbApps));
  if (action != RegistrationAction::Register) {
    // The silent actions name their client themselves: with TaviQ selected, UnregisterTaviSilently
    // still picks Tavi's launcher.
    const ClientKind kind = action == RegistrationAction::UnregisterTaviSilently ? ClientKind::Tavi
                            : action == RegistrationAction::UnregisterTaviQSilently
                                ? ClientKind::TaviQ
                                : Selected(controls_.cmbApps);
    refresh = RemoveStaleDesktop(StaleLauncherOf(kind)) || refresh;
  }
  // During a hold this call does nothing, but the raised generation makes ApplyBackground read the
  // frame again.
  if (refresh) cmbApps_Click();
}

// No question first: the reset undoes every registration the tool can make and goes on
// past a failure, which each call reports itself.
void RegistrationController::comUnInstall_Click() {
  comMail_Click(RegistrationAction::UnregisterTaviSilently);
  comMail_Click(RegistrationAction::UnregisterTaviQSilently);
  comApps_Click(RegistrationAction::UnregisterTaviSilently);
  comApps_Click(RegistrationAction::UnregisterTaviQSilently);
  dialogs_.Message("元に戻しました", MakeTitle("成功"), MsgIcon::Information, MsgButtons::Ok);
}
