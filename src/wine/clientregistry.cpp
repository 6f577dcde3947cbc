// Backend choice for the client's registry.
#include "wine/clientregistry.h"

#include <unistd.h>

#include "platform/process.h"
#include "wine/wineprefix.h"
#include "wine/wineregistry.h"
#include "wine/wineregistryfile.h"

bool WineRegistryAvailable(const std::string& prefix, const std::string& helper) {
  return !helper.empty() && ::access(helper.c_str(), R_OK) == 0 && !WineLoader().empty() &&
         WinePrefixUsable(prefix);
}

std::unique_ptr<RegistryStore> StartupRegistryStore(const std::string& folder,
                                                    const ClientRegistryOptions& options) {
  std::string prefix = WinePrefixOf(folder);
  // A running wineserver may hold changes it has not saved yet: it is asked instead.
  if (WineRegistryAvailable(prefix, options.wineHelper) && !WineServerRunning(prefix)) {
    if (auto files = WineRegistryFileStore::Open(prefix)) return files;
  }
  return std::make_unique<ClientRegistry>([folder] { return folder; }, options);
}

ClientRegistry::ClientRegistry(std::function<std::string()> clientFolder,
                               ClientRegistryOptions options)
    : clientFolder_(std::move(clientFolder)), options_(std::move(options)) {}

ClientRegistry::~ClientRegistry() = default;

void ClientRegistry::Choose() {
  std::string prefix = WinePrefixOf(clientFolder_ ? clientFolder_() : std::string());
  if (!WineRegistryAvailable(prefix, options_.wineHelper)) prefix.clear();
  if (backend_ && prefix == winePrefix_) return;
  winePrefix_ = prefix;
  if (prefix.empty())
    backend_ = std::make_unique<SqliteRegistryStore>(options_.sqlitePath);
  else
    backend_ = std::make_unique<WineRegistryStore>(prefix, options_.wineHelper);
}

RegistryStore& ClientRegistry::Backend() {
  if (!backend_) Choose();
  return *backend_;
}

std::string ClientRegistry::WinePrefix() {
  Backend();
  return winePrefix_;
}

std::optional<std::string> ClientRegistry::RegistryPath(const std::string& path) {
  std::string prefix = WinePrefix();
  if (prefix.empty()) return path;
  return WindowsPathIn(prefix, path);
}

void ClientRegistry::StartBatch() {
  // Between actions no handle is open, so the backend may change with the client folder.
  Choose();
  backend_->StartBatch();
}

std::int32_t ClientRegistry::OpenKeyEx(HKEY root, std::string_view subKey, std::uint32_t access,
                                       HKEY* result) {
  return Backend().OpenKeyEx(root, subKey, access, result);
}
std::int32_t ClientRegistry::CreateKeyEx(HKEY root, std::string_view subKey, std::uint32_t options,
                                         std::uint32_t access, HKEY* result,
                                         std::uint32_t* disposition) {
  return Backend().CreateKeyEx(root, subKey, options, access, result, disposition);
}
std::int32_t ClientRegistry::QueryValueEx(HKEY key, std::string_view name, std::int32_t* type,
                                          unsigned char* data, std::uint32_t* size) {
  return Backend().QueryValueEx(key, name, type, data, size);
}
std::int32_t ClientRegistry::SetValueEx(HKEY key, std::string_view name, std::int32_t type,
                                        const unsigned char* data, std::uint32_t size) {
  return Backend().SetValueEx(key, name, type, data, size);
}
std::int32_t ClientRegistry::EnumKey(HKEY key, std::uint32_t index, char* name,
                                     std::uint32_t nameSize) {
  return Backend().EnumKey(key, index, name, nameSize);
}
std::int32_t ClientRegistry::EnumValue(HKEY key, std::uint32_t index, std::string* name,
                                       std::int32_t* type, std::string* data) {
  return Backend().EnumValue(key, index, name, type, data);
}
std::int32_t ClientRegistry::DeleteKey(HKEY key, std::string_view subKey) {
  return Backend().DeleteKey(key, subKey);
}
std::int32_t ClientRegistry::CloseKey(HKEY key) { return Backend().CloseKey(key); }
