// Mail registrations cut short by a kill after each change they make to the store, then the
// user's next clicks in a new run: the mail handler from before the first registration must
// come back. Shared by the SQLite store's tests and the Wine store's.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/helpers.h"
#include "registry/registrations.h"
#include "registry/registrylayer.h"
#include "registry/regtest.h"
#include "support/scripted_dialogs.h"

// What a DyingStore throws where the process would have been killed.
struct StoreDied {};

// A store that ends the way a killed process does: its first `lifetime` changes (a key
// created, a value set, a value or a key deleted) reach the real store, the next one ends the run.
// Each change is one transaction of the real store, so what is left is exactly a prefix of
// the changes. A lifetime of -1 never ends; `changes` then counts what a whole click makes.
class DyingStore : public ForwardingStore {
 public:
  DyingStore(RegistryStore& inner, int lifetime) : ForwardingStore(inner), lifetime_(lifetime) {}
  int changes = 0;

  std::int32_t CreateKeyEx(HKEY root, std::string_view subKey, std::uint32_t options,
                           std::uint32_t access, HKEY* result,
                           std::uint32_t* disposition) override {
    Live();
    std::uint32_t made = 0;
    std::int32_t rc = ForwardingStore::CreateKeyEx(root, subKey, options, access, result, &made);
    if (rc == ERROR_SUCCESS && made == REG_CREATED_NEW_KEY) ++changes;
    if (disposition) *disposition = made;
    return rc;
  }
  std::int32_t SetValueEx(HKEY key, std::string_view name, std::int32_t type,
                          const unsigned char* data, std::uint32_t size) override {
    Live();
    return Counted(ForwardingStore::SetValueEx(key, name, type, data, size));
  }
  std::int32_t DeleteKey(HKEY key, std::string_view subKey) override {
    Live();
    return Counted(ForwardingStore::DeleteKey(key, subKey));
  }
  std::int32_t DeleteValue(HKEY key, std::string_view name) override {
    Live();
    return Counted(ForwardingStore::DeleteValue(key, name));
  }

 private:
  void Live() const {
    if (lifetime_ >= 0 && changes >= lifetime_) throw StoreDied{};
  }
  std::int32_t Counted(std::int32_t rc) {
    if (rc == ERROR_SUCCESS) ++changes;
    return rc;
  }
  int lifetime_;
};

namespace killmatrix {

// One click of the user: する for Tavi or TaviQ, はずす, or "レジストリを元に戻す".
enum class Act { RegisterTavi, RegisterTaviQ, Unregister, Reset };

inline const char* ActName(Act act) {
  switch (act) {
    case Act::RegisterTavi:
      return "する Tavi";
    case Act::RegisterTaviQ:
      return "する TaviQ";
    case Act::Unregister:
      return "はずす";
    case Act::Reset:
      return "元に戻す";
  }
  return "?";
}

// Runs one click as the window does (under Wine, with a prefix, the desktop is told too) (the reset
// is the four silent undo calls, each its own batch); the texts of the error boxes it showed are
// added to errors.
inline void Perform(RegistryStore& store, const std::string& folder, const std::string& winePrefix,
                    Act act, std::vector<std::string>* errors) {
  ScriptedDialogs dialogs;
  auto source = [folder] { return folder; };
  auto prefix = [winePrefix] { return winePrefix; };
  MailRegistration mail(store, dialogs, source, prefix);
  AppPathRegistration apps(store, dialogs, source, prefix);
  auto batch = [&store](auto&& click) {
    store.StartBatch();
    click();
  };
  switch (act) {
    case Act::RegisterTavi:
    case Act::RegisterTaviQ:
      dialogs.Answer(MsgResult::No);
      batch([&] {
        mail.Click(RegistrationAction::Register,
                   act == Act::RegisterTavi ? ClientKind::Tavi : ClientKind::TaviQ);
      });
      break;
    case Act::Unregister:
      batch([&] { mail.Click(RegistrationAction::Unregister, ClientKind::Tavi); });
      break;
    case Act::Reset:
      for (auto action : {RegistrationAction::UnregisterTaviSilently,
                          RegistrationAction::UnregisterTaviQSilently})
        batch([&] { mail.Click(action, ClientKind::None); });
      for (auto action : {RegistrationAction::UnregisterTaviSilently,
                          RegistrationAction::UnregisterTaviQSilently})
        batch([&] { apps.Click(action, ClientKind::None); });
      break;
  }
  for (const auto& call : dialogs.Messages())
    if (call.title == MakeTitle("エラー") || call.title == MakeTitle("Error"))
      errors->push_back(call.text);
}

// The click a kill cuts short, and the clicks that bring the store to it.
struct Phase {
  const char* name;
  std::vector<Act> before;
  Act cut;
  bool undoes;  // an unregistration: はずす must stay usable while the client key is there
};

inline const std::vector<Phase>& Phases() {
  static const std::vector<Phase> phases{
      {"first registration", {}, Act::RegisterTavi, false},
      {"second registration", {Act::RegisterTavi}, Act::RegisterTaviQ, false},
      {"unregistration", {Act::RegisterTavi}, Act::Unregister, true},
      {"unregistration of the second",
       {Act::RegisterTavi, Act::RegisterTaviQ},
       Act::Unregister,
       true},
      {"reset", {Act::RegisterTaviQ}, Act::Reset, true},
  };
  return phases;
}

// What the user may click next, in a new run; each ends in an undo.
inline const std::vector<std::vector<Act>>& FollowUps() {
  static const std::vector<std::vector<Act>> followUps{
      {Act::Unregister},
      {Act::Reset},
      {Act::RegisterTavi, Act::Unregister},
      {Act::RegisterTaviQ, Act::Unregister},
      {Act::RegisterTaviQ, Act::Reset},
      {Act::RegisterTavi, Act::RegisterTaviQ, Act::Unregister},
      {Act::Unregister, Act::RegisterTaviQ, Act::Unregister},
  };
  return followUps;
}

// The store the tests run on, and what "the state before" means there.
struct World {
  std::string folder;      // the client folder the registrations name
  std::string winePrefix;  // its prefix when the store is the prefix's registry
  // A new run's store over what the last run left.
  std::function<std::unique_ptr<RegistryStore>()> open;
  // Puts the store back into the state before the first registration.
  std::function<void(RegistryStore&)> reset;
  // Checks the state after the last click against the state before; where says how it came.
  std::function<void(RegistryStore&, const std::string& where)> check;
  // Optional: keeps the store's present state and returns what brings it back, so that a
  // state is reached once and not again by its clicks for every run that starts from it.
  std::function<std::function<void()>()> keep;
};

inline std::string Describe(const Phase& phase, int killedAfter, const std::vector<Act>& next) {
  std::string where =
      std::string(phase.name) + " killed after change " + std::to_string(killedAfter) + ", then";
  for (Act act : next) where += std::string(" ") + ActName(act);
  return where;
}

// A state a run starts from, made again by its clicks unless the world can keep it.
class Start {
 public:
  Start(World& world, std::function<void(RegistryStore&)> make)
      : world_(world), make_(std::move(make)) {
    if (!world_.keep) return;
    Make();
    back_ = world_.keep();
  }
  void Reach() {
    if (back_)
      back_();
    else
      Make();
  }

 private:
  void Make() {
    auto store = world_.open();
    make_(*store);
  }
  World& world_;
  std::function<void(RegistryStore&)> make_;
  std::function<void()> back_;
};

// The store as the phase's clicks leave it, before the click that is cut short.
inline void Prepare(World& world, const Phase& phase, RegistryStore& store) {
  world.reset(store);
  std::vector<std::string> errors;
  for (Act act : phase.before) Perform(store, world.folder, world.winePrefix, act, &errors);
  ASSERT_TRUE(errors.empty()) << phase.name << ": " << errors.front();
}

// How many changes the click makes from the state when it is not cut short.
inline int ChangesOf(World& world, Start& from, Act act) {
  from.Reach();
  auto store = world.open();
  DyingStore counting(*store, -1);
  std::vector<std::string> errors;
  Perform(counting, world.folder, world.winePrefix, act, &errors);
  EXPECT_TRUE(errors.empty()) << ActName(act);
  return counting.changes;
}

// The click from the state, killed after the given number of changes.
inline void Kill(World& world, Start& from, Act act, int killedAfter) {
  from.Reach();
  auto store = world.open();
  DyingStore dying(*store, killedAfter);
  std::vector<std::string> errors;
  EXPECT_THROW(Perform(dying, world.folder, world.winePrefix, act, &errors), StoreDied)
      << ActName(act) << " " << killedAfter;
}

// The kind whose registration the phase's click undoes; none when it registers.
inline std::optional<ClientKind> Undone(const Phase& phase) {
  if (!phase.undoes) return std::nullopt;
  return phase.before.back() == Act::RegisterTavi ? ClientKind::Tavi : ClientKind::TaviQ;
}

// The clicks after the kill, in a new run, and the state they end in.
inline void FollowUp(World& world, const std::string& where, std::optional<ClientKind> undone,
                     const std::vector<Act>& next) {
  auto store = world.open();
  if (undone) {
    // An unregistration cut short leaves "はずす" usable to finish it.
    ScriptedDialogs dialogs;
    MailRegistration mail(*store, dialogs, [&world] { return world.folder; });
    store->StartBatch();
    EXPECT_EQ(mail.Buttons(*undone).unregisterEnabled,
              KeyExists(*store, HKEY_LOCAL_MACHINE, kMailClientKey))
        << where;
  }
  std::vector<std::string> errors;
  for (Act act : next) Perform(*store, world.folder, world.winePrefix, act, &errors);
  EXPECT_TRUE(errors.empty()) << where << ": " << (errors.empty() ? "" : errors.front());
  store->StartBatch();
  EXPECT_FALSE(KeyExists(*store, HKEY_LOCAL_MACHINE, kMailClientKey)) << where;
  world.check(*store, where);
}

// Every phase killed after each of the kill points chosen of the changes it makes, each
// followed by every follow-up given.
inline void RunMatrix(World& world, const std::function<std::vector<int>(int changes)>& killPoints,
                      const std::vector<std::vector<Act>>& followUps) {
  for (const auto& phase : Phases()) {
    Start prepared(world, [&](RegistryStore& store) { Prepare(world, phase, store); });
    int changes = ChangesOf(world, prepared, phase.cut);
    ASSERT_GT(changes, 0) << phase.name;
    for (int k : killPoints(changes)) {
      Start killed(world, [&](RegistryStore&) { Kill(world, prepared, phase.cut, k); });
      for (const auto& next : followUps) {
        killed.Reach();
        FollowUp(world, Describe(phase, k, next), Undone(phase), next);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// The phase killed after each of the first kill points, then the second click killed after
// each change it makes in turn, then the last clicks in a third run.
inline void RunTwoKills(World& world, const Phase& phase, const std::vector<int>& firstKills,
                        Act second, const std::vector<Act>& last) {
  Start prepared(world, [&](RegistryStore& store) { Prepare(world, phase, store); });
  for (int k1 : firstKills) {
    Start killed(world, [&](RegistryStore&) { Kill(world, prepared, phase.cut, k1); });
    int changes = ChangesOf(world, killed, second);
    for (int k2 = 0; k2 < changes; ++k2) {
      Kill(world, killed, second, k2);
      std::string where =
          Describe(phase, k1, {second}) + " killed after change " + std::to_string(k2) + ", then";
      for (Act act : last) where += std::string(" ") + ActName(act);
      FollowUp(world, where, std::nullopt, last);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

inline std::vector<int> EveryChange(int changes) {
  std::vector<int> points;
  for (int k = 0; k < changes; ++k) points.push_back(k);
  return points;
}

// The keys a mail registration touches, with all below them.
inline StoreSnapshot MailKeys(RegistryStore& reg) {
  StoreSnapshot out;
  for (const char* path : {kMailKey, kMailtoKey}) {
    HKEY key = 0;
    if (reg.OpenKeyEx(HKEY_LOCAL_MACHINE, path, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) continue;
    SnapshotKey(reg, key, path, out);
    reg.CloseKey(key);
  }
  return out;
}

// A mail program and mailto handler with every value a registration replaces.
struct HandlerValue {
  std::string key, name;
  StoredValue value;
};
inline std::vector<HandlerValue> FullPreviousHandler(const std::string& mailtoKey) {
  return {
      {kMailKey, "", {REG_SZ, "Outlook Express"}},
      {mailtoKey, "", {REG_SZ, "URL:MailTo Protocol"}},
      {mailtoKey, "EditFlags", {REG_DWORD, std::string("\x00\x00\x20\x00", 4)}},
      {mailtoKey, "URL Protocol", {REG_SZ, ""}},
      {mailtoKey + "\\shell\\open\\command",
       "",
       {REG_EXPAND_SZ, "\"C:\\Program Files\\Outlook Express\\msimn.exe\" /mailurl:%1"}},
      {mailtoKey + "\\DefaultIcon", "", {REG_SZ, "msimn.exe,-2"}},
      {std::string(kMailKey) + "\\Outlook Express", "", {REG_SZ, "Outlook Express"}},
  };
}

inline void PutHandler(RegistryStore& reg, const std::vector<HandlerValue>& values) {
  for (const auto& v : values)
    ASSERT_TRUE(WriteValue(reg, HKEY_LOCAL_MACHINE, v.key, v.name, v.value.data, v.value.type))
        << v.key << " " << v.name;
}

}  // namespace killmatrix
