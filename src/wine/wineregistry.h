// The registry store of a Wine prefix: our Win32 helper run through wine carries out each call
// with the ANSI registry API.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "registry/registrystore.h"

class QProcess;

// The helper is started at the first call and answers one line per call. A helper that
// cannot be started, ends, or does not answer within the time limit is stopped; that call and
// every later one until StartBatch() fail with ERROR_REGISTRY_IO_FAILED, so nothing waits on
// it twice and no write is taken for done that was not.
class WineRegistryStore : public RegistryStore {
 public:
  struct Limits {
    int firstAnswerMs = 20000;  // wine's own start-up, a cold wineserver included
    int answerMs = 3000;        // every later answer
  };
  WineRegistryStore(std::string prefix, std::string helperPath, Limits limits);
  WineRegistryStore(std::string prefix, std::string helperPath)
      : WineRegistryStore(std::move(prefix), std::move(helperPath), Limits{}) {}
  ~WineRegistryStore() override;
  WineRegistryStore(const WineRegistryStore&) = delete;
  WineRegistryStore& operator=(const WineRegistryStore&) = delete;

  const std::string& prefix() const { return prefix_; }
  // Process id of the running helper (wine's process), 0 when none runs.
  long long HelperProcessId() const;

  std::int32_t OpenKeyEx(HKEY root, std::string_view subKey, std::uint32_t access,
                         HKEY* result) override;
  std::int32_t CreateKeyEx(HKEY root, std::string_view subKey, std::uint32_t options,
                           std::uint32_t access, HKEY* result, std::uint32_t* disposition) override;
  std::int32_t QueryValueEx(HKEY key, std::string_view name, std::int32_t* type,
                            unsigned char* data, std::uint32_t* size) override;
  std::int32_t SetValueEx(HKEY key, std::string_view name, std::int32_t type,
                          const unsigned char* data, std::uint32_t size) override;
  std::int32_t EnumKey(HKEY key, std::uint32_t index, char* name, std::uint32_t nameSize) override;
  std::int32_t EnumValue(HKEY key, std::uint32_t index, std::string* name, std::int32_t* type,
                         std::string* data) override;
  std::int32_t DeleteKey(HKEY key, std::string_view subKey) override;
  std::int32_t DeleteValue(HKEY key, std::string_view name) override;
  std::int32_t CloseKey(HKEY key) override;
  void StartBatch() override;

 private:
  // Sends one request; the answer's fields, or false (and the helper stopped) when none came.
  bool Ask(const std::string& request, std::vector<std::string>* answer);
  // One request to the running helper and its answer line, within the time limit.
  bool Exchange(const std::string& request, std::vector<std::string>* answer);
  bool Start();
  void Stop();

  std::string prefix_;
  std::string helperPath_;
  Limits limits_;
  std::unique_ptr<QProcess> helper_;
  std::string pending_;
  bool answered_ = false;
  bool down_ = false;
};

// Bytes as lower-case hex, "-" for none: the helper's field form.
std::string HexField(std::string_view bytes);
// The bytes of a hex field; false when it is malformed.
bool FromHexField(std::string_view field, std::string* bytes);
