// The registry a client installation sees: its Wine prefix's when Wine can serve it, else the
// tool's SQLite store.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "registry/registrystore.h"

struct ClientRegistryOptions {
  std::string sqlitePath;  // the SQLite store; empty: DefaultRegistryStorePath()
  std::string wineHelper;  // the Win32 helper program; empty: no Wine registry
};

// Where the registrations of a client folder go: the Wine prefix whose registry serves them,
// or, when none can, "" and why the tool's own store serves instead.
struct RegistryTarget {
  std::string winePrefix;
  PrivateStoreReason reason = PrivateStoreReason::None;
  bool operator==(const RegistryTarget&) const = default;
};
// Asks nothing of Wine: only what is on disk and on PATH. Without a helper configured the Wine
// registry is not used at all and the reason is NoHelper.
RegistryTarget RegistryTargetOf(const std::string& clientFolder,
                                const ClientRegistryOptions& options);

// Chooses its backend from the client folder when it is first used and at every StartBatch():
// the Wine store of the folder's prefix when wine is on PATH, the helper exists and the prefix
// has been set up by Wine (system.reg); otherwise the SQLite store, which is opened only when
// first used. Nothing here creates a prefix.
class ClientRegistry : public ForwardingRegistryStore {
 public:
  ClientRegistry(std::function<std::string()> clientFolder, ClientRegistryOptions options);
  ~ClientRegistry() override;

  // The backend chosen for the present client folder (chosen now when none is yet).
  RegistryStore& Backend();
  // The prefix of the Wine backend, "" when the SQLite store serves.
  std::string WinePrefix();
  // How a registry value names a file path: its Windows form in the prefix under Wine (none
  // when no drive of the prefix holds it), the path itself in the SQLite store.
  std::optional<std::string> RegistryPath(const std::string& path) override;
  // Why the SQLite store serves the present client folder; None under Wine.
  PrivateStoreReason PrivateReason() override;

  void StartBatch() override;

 protected:
  RegistryStore& Target() override { return Backend(); }

 private:
  void Choose();

  std::function<std::string()> clientFolder_;
  ClientRegistryOptions options_;
  std::unique_ptr<RegistryStore> backend_;
  RegistryTarget target_;  // of backend_
};

// Why the tool cannot use the Wine registry of the prefix with this helper; None when it can.
PrivateStoreReason WineRegistryUnavailable(const std::string& prefix, const std::string& helper);

// The store for the start-up read of the registration buttons of the client folder: under
// Wine, while no wineserver runs for the prefix, the prefix's registry files read directly
// (starting Wine would take seconds); a ClientRegistry otherwise, and when the files cannot be
// read. Registrations always go through a ClientRegistry.
std::unique_ptr<RegistryReader> StartupRegistryStore(const std::string& folder,
                                                     const ClientRegistryOptions& options);
