// Backend choice for the client's registry.
#include "wine/clientregistry.h"

#include <unistd.h>

#include "platform/process.h"
#include "wine/wineprefix.h"
#include "wine/wineregistry.h"
#include "wine/wineregistryfile.h"

// Decides whether a client folder's registrations go to its Wine prefix's registry or to a SQLite
// store, and forwards registry calls to the store chosen. The checks run in the order loader,
// prefix, helper, and the first that fails gives the reason. RegistryTargetOf() turns this into a
// target, Choose() builds the backend for it, and Backend() makes the first choice on demand.
// StartBatch() chooses again and may replace the backend, so no key may stay open across it.
// StartupRegistryStore() can instead hand out a store that reads the prefix's registry files.
PrivateStoreReason WineRegistryUnavailable(const std::string& prefix, const std::string& helper) {
  if (WineLoader().empty()) return PrivateStoreReason::NoWine;
  if (!WinePrefixUsable(prefix)) return PrivateStoreReason::NoPrefix;
  if (helper.empty() || ::access(helper.c_str(), R_OK) != 0) return PrivateStoreReason::NoHelper;
  return PrivateStoreReason::None;
}

RegistryTarget RegistryTargetOf(const std::string& clientFolder,
                                const ClientRegistryOptions& options) {
  RegistryTarget target{WinePrefixOf(clientFolder), PrivateStoreReason::None};
  // The Wine registry switched off (no helper configured) is not looked for.
  target.reason = options.wineHelper.empty()
                      ? PrivateStoreReason::NoHelper
                      : WineRegistryUnavailable(target.winePrefix, options.wineHelper);
  // Choose() and RegistryPath() take an empty prefix to mean SQLite, so a prefix that cannot be
  // served must not stay in the target.
  if (target.reason != PrivateStoreReason::None) target.winePrefix.clear();
  return target;
}

std::unique_ptr<RegistryReader> StartupRegistryStore(const std::string& folder,
                                                     const ClientRegistryOptions& options) {
  std::string prefix = WinePrefixOf(folder);
  // A running wineserver may hold changes it has not saved yet: it is asked instead.
  if (!options.wineHelper.empty() &&
      WineRegistryUnavailable(prefix, options.wineHelper) == PrivateStoreReason::None &&
      !WineServerRunning(prefix)) {
    if (auto files = WineRegistryFileStore::Open(prefix)) return files;
  }
  return std::make_unique<ClientRegistry>([folder] { return folder; }, options);
}

ClientRegistry::ClientRegistry(std::function<std::string()> clientFolder,
                               ClientRegistryOptions options)
    : clientFolder_(std::move(clientFolder)), options_(std::move(options)) {}

ClientRegistry::~ClientRegistry() = default;

void ClientRegistry::Choose() {
  // Calling an empty std::function would throw, so a missing one counts as an empty folder path.
  RegistryTarget target =
      RegistryTargetOf(clientFolder_ ? clientFolder_() : std::string(), options_);
  // With the prefix unchanged, or "" both times, the backend is kept. The reason can still differ,
  // for instance NoPrefix becoming NoHelper while SQLite serves both times.
  if (backend_ && target.winePrefix == target_.winePrefix) {
    target_.reason = target.reason;
    return;
  }
  target_ = target;
  if (target_.winePrefix.empty())
    backend_ = std::make_unique<SqliteRegistryStore>(options_.sqlitePath);
  else
    backend_ = std::make_unique<WineRegistryStore>(target_.winePrefix, options_.wineHelper);
}

RegistryStore& ClientRegistry::Backend() {
  // Chooses only when there is no backend yet; a later change of client folder takes effect at the
  // next StartBatch().
  if (!backend_) Choose();
  return *backend_;
}

std::string ClientRegistry::WinePrefix() {
  // Called for its side effect: target_ describes a backend only after a choice has been made.
  Backend();
  return target_.winePrefix;
}

PrivateStoreReason ClientRegistry::PrivateReason() {
  Backend();
  return target_.reason;
}

std::optional<std::string> ClientRegistry::RegistryPath(const std::string& path) {
  std::string prefix = WinePrefix();
  if (prefix.empty()) return path;
  return WindowsPathIn(prefix, path);
}

void ClientRegistry::StartBatch() {
  // Between actions no handle is open, so the backend may change with the client folder.
  Choose();
  // Choose() leaves backend_ set on both of its paths, so it can be used directly here.
  backend_->StartBatch();
}
