// Mail program, mailto and run-path registrations byte for byte, their undo, failures and messages.
#include "registry/registrations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/helpers.h"
#include "desktop/desktopentry.h"
#include "registry/registrylayer.h"
#include "registry/regtest.h"
#include "support/envvar.h"
#include "support/losttemporary.h"
#include "support/scripted_dialogs.h"
#include "support/tempdir.h"

namespace {

// Drives the mail client registration and the run-path registration against a registry store in a
// temporary folder, with scripted dialogs in place of a user. A typical test puts the starting
// keys in place, queues dialog answers, clicks an action, then compares the return value, the
// recorded dialogs and a snapshot of the store with literal expectations. The fixture's
// registrations share its store, its dialogs and its folder string, so what one click leaves
// behind is seen by the next. The number and order of store writes count too: some tests fail or
// end the run at a numbered write, so an added write shifts their numbers.
constexpr HKEY HKLM = HKEY_LOCAL_MACHINE;
// The explicit length keeps the zero bytes; built from the literal alone, the string would end
// after its first byte.
const std::string kFlags("\x02\x00\x00\x00", 4);
const std::string kQuestion = "アイコンを指定しますか？\r\n「いいえ」でTavi(Q)のアイコンを使用";
// A list value of the backup key: each entry zero-terminated, then one more zero.
StoredValue List(const std::vector<std::string>& entries) {
  // List({"Name"}) gives the bytes of Name and two zeros; List({}) gives a single zero, which is
  // how an empty list is expected in the store.
  std::string bytes;
  for (const auto& e : entries) bytes += e + '\0';
  return {REG_MULTI_SZ, bytes + '\0'};
}
const std::string kWriteFailed =
    "レジストリの書き込みに失敗しました。\r\n権限がないなどの可能性があります";

// The members are built in the order they are declared and depend on it: the store path needs the
// folder, the store needs the path, and both registrations hold on to the store and the dialogs.
// Moving one up would hand an unbuilt member to another.
class RegistrationTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string storePath = dir.File("registry.sqlite");
  // Ends in a slash because the tests form the executables' paths by plain concatenation, as in
  // folder + "Tavi.exe".
  std::string folder = dir.path() + "/Mail/";
  FaultStore reg{storePath};
  ScriptedDialogs dialogs;
  // The callback reads the folder when it is called, not when the registration is built, so a test
  // can assign a new folder and have the next click or button query use it.
  MailRegistration mail{reg, dialogs, [this] { return folder; }};
  AppPathRegistration apps{reg, dialogs, [this] { return folder; }};

  // Two-byte files are enough: the button states look for the executables in the folder, and the
  // tests that need one missing remove it themselves.
  void SetUp() override {
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    WriteBytes(folder + "Tavi.exe", "MZ");
    WriteBytes(folder + "TaviQ.exe", "MZ");
  }
  // Runs after a test that stopped at a failed ASSERT as well, so a registry handle left open on a
  // failure or cancel path is noticed in each test of this fixture.
  void TearDown() override { EXPECT_EQ(reg.inner.OpenHandleCount(), 0u); }

  void Put(const std::string& key, const std::string& name, std::int32_t type,
           const std::string& data) {
    // A failed ASSERT leaves only this helper, not the test that called it; the key and name in
    // the message tell which preparation step went wrong.
    ASSERT_TRUE(WriteValue(reg, HKLM, key, name, data, type)) << key << " " << name;
  }
  // A system with another mail program and mailto handler in place.
  void PreviousHandler(bool withEditFlags) {
    Put(kMailKey, "", REG_SZ, "Outlook Express");
    Put(kMailtoKey, "", REG_SZ, "URL:MailTo Protocol");
    // A REG_DWORD, while registering writes "EditFlags" as REG_BINARY. Undo therefore has to bring
    // back the type as well as the bytes for the snapshots to match.
    if (withEditFlags) Put(kMailtoKey, "EditFlags", REG_DWORD, std::string("\x00\x00\x20\x00", 4));
    Put(kMailtoKey, "URL Protocol", REG_SZ, "");
    // REG_EXPAND_SZ differs on purpose from the REG_SZ that registering writes to the same place,
    // so a backup that kept only the text would be found out.
    Put(std::string(kMailtoKey) + "\\shell\\open\\command", "", REG_EXPAND_SZ,
        "\"C:\\Program Files\\Outlook Express\\msimn.exe\" /mailurl:%1");
    Put(std::string(kMailtoKey) + "\\DefaultIcon", "", REG_SZ, "msimn.exe,-2");
    // The other program's own client key lies next to the one being registered. Registering and
    // undoing must leave it alone, which the comparisons of whole snapshots cover.
    Put("Software\\Clients\\Mail\\Outlook Express", "", REG_SZ, "Outlook Express");
  }
  bool Register(ClientKind kind, MsgResult iconAnswer = MsgResult::No) {
    // The answer has to be queued before the click, because the click asks for it at once. With
    // Yes the icon dialog needs an answer too, so the tests that choose Yes call Click themselves.
    dialogs.Answer(iconAnswer);
    return mail.Click(RegistrationAction::Register, kind);
  }
};

TEST_F(RegistrationTest, RegisteringTaviWritesTheFourteenValues) {
  ASSERT_TRUE(Register(ClientKind::Tavi));
  const std::string exe = folder + "Tavi.exe";
  const std::string command = "\"" + exe + "\" %1";
  const std::string icon = exe + ",0";
  const std::string client = kMailClientKey;
  const std::string mailto = kMailtoKey;
  // The fourteen are one value in the Mail key, two in the client key, one client command, five
  // under Protocols\mailto and five under the mailto key. The three backup values come on top.
  // Entries with an empty map are parent keys made on the way down; since the whole store is
  // compared, a stray key or value fails the test as well.
  StoreSnapshot expected{
      {"", {}},
      {"Software", {}},
      {"Software\\Clients", {}},
      {"Software\\Clients\\Mail", {{"", Sz("Tavi")}}},
      {client, {{"", Sz("Tavi")}, {"ExeName", Sz("Tavi.exe")}}},
      {client + "\\shell", {}},
      {client + "\\shell\\open", {}},
      {client + "\\shell\\open\\command", {{"", Sz(command)}}},
      {client + "\\Protocols", {}},
      {client + "\\Protocols\\mailto",
       {{"", Sz("URL:MailTo Protocol")},
        {"EditFlags", {REG_BINARY, kFlags}},
        {"URL Protocol", Sz("")}}},
      {client + "\\Protocols\\mailto\\DefaultIcon", {{"", Sz(icon)}}},
      {client + "\\Protocols\\mailto\\shell", {}},
      {client + "\\Protocols\\mailto\\shell\\open", {}},
      {client + "\\Protocols\\mailto\\shell\\open\\command", {{"", Sz(command)}}},
      {"Software\\CLASSES", {}},
      {mailto,
       {{"", Sz("URL:MailTo Protocol")},
        {"EditFlags", {REG_BINARY, kFlags}},
        {"URL Protocol", Sz("")}}},
      {mailto + "\\DefaultIcon", {{"", Sz(icon)}}},
      {mailto + "\\shell", {}},
      {mailto + "\\shell\\open", {}},
      {mailto + "\\shell\\open\\command", {{"", Sz(command)}}},
      // Nothing was there to save: the backup key lists every value and key as missing.
      {kMailBackupKey,
       {{kBackupAbsentKeys,
         List({"Software\\Clients", kMailKey, mailto, mailto + "\\shell", mailto + "\\shell\\open",
               mailto + "\\shell\\open\\command", mailto + "\\DefaultIcon"})},
        {kBackupAbsentValues,
         List({"Name", "@", "EditFlags", "URL Protocol", "command", "DefaultIcon"})},
        {kBackupMarker, Sz("1")}}},
  };
  StoreSnapshot actual = Snapshot(reg);
  EXPECT_EQ(actual, expected);
  // Compares raw bytes against a literal that does not go through Sz: the quotes belong to the
  // command, and one terminating zero is stored as part of the data.
  EXPECT_EQ(Hex(actual[client + "\\shell\\open\\command"][""].data),
            Hex("\"" + folder + "Tavi.exe\" %1" + '\0'));

  // An ASSERT, because the lines below index the vector and would read past its end if a dialog
  // were missing.
  ASSERT_EQ(dialogs.calls.size(), 2u);
  EXPECT_EQ(dialogs.calls[0].text, kQuestion);
  EXPECT_EQ(dialogs.calls[0].title, MakeTitle("アイコン指定"));
  EXPECT_EQ(dialogs.calls[0].icon, MsgIcon::None);
  EXPECT_EQ(dialogs.calls[0].buttons, MsgButtons::YesNoCancel);
  EXPECT_EQ(dialogs.calls[0].defaultButton, MsgDefault::Button1);
  EXPECT_EQ(dialogs.calls[1].text, "完了");
  EXPECT_EQ(dialogs.calls[1].title, MakeTitle("成功"));
  EXPECT_EQ(dialogs.calls[1].icon, MsgIcon::Information);
  EXPECT_EQ(dialogs.calls[1].buttons, MsgButtons::Ok);
}

TEST_F(RegistrationTest, ChosenIconIsWrittenAsFileCommaIndex) {
  dialogs.Answer(MsgResult::Yes);
  // Answers the second dialog. The index goes behind the comma, so file mail.ico and index 3
  // become "/usr/share/icons/mail.ico,3".
  dialogs.AnswerIcon(IconChoice{"/usr/share/icons/mail.ico", 3});
  ASSERT_TRUE(mail.Click(RegistrationAction::Register, ClientKind::TaviQ));
  // Question, icon dialog and the closing message, in that order; the icon dialog is the extra
  // call compared with answering No.
  ASSERT_EQ(dialogs.calls.size(), 3u);
  EXPECT_EQ(dialogs.calls[1].kind, "PickIcon");
  // The icon dialog starts on the executable of the client being registered, here TaviQ, at index
  // 0.
  EXPECT_EQ(dialogs.calls[1].icon_in.file, folder + "TaviQ.exe");
  EXPECT_EQ(dialogs.calls[1].icon_in.index, 0);
  StoreSnapshot snap = Snapshot(reg);
  // The same text has to reach both icon keys, the system's mailto key and the client's own copy
  // of it under Protocols.
  EXPECT_EQ(snap[std::string(kMailtoKey) + "\\DefaultIcon"][""], Sz("/usr/share/icons/mail.ico,3"));
  EXPECT_EQ(snap[std::string(kMailClientKey) + "\\Protocols\\mailto\\DefaultIcon"][""],
            Sz("/usr/share/icons/mail.ico,3"));
  EXPECT_EQ(snap[kMailClientKey]["ExeName"], Sz("TaviQ.exe"));
}

TEST_F(RegistrationTest, CancelInTheQuestionOrTheIconDialogWritesAndShowsNothingMore) {
  PreviousHandler(true);
  StoreSnapshot before = Snapshot(reg);
  EXPECT_FALSE(Register(ClientKind::Tavi, MsgResult::Cancel));
  // One call only: after Cancel in the question neither the icon dialog nor a closing message may
  // follow.
  EXPECT_EQ(dialogs.calls.size(), 1u);
  dialogs.Clear();
  dialogs.Answer(MsgResult::Yes);
  // An empty optional stands for Cancel in the icon dialog, which is reached only after Yes.
  dialogs.AnswerIcon(std::nullopt);
  EXPECT_FALSE(mail.Click(RegistrationAction::Register, ClientKind::Tavi));
  EXPECT_EQ(dialogs.calls.size(), 2u);
  // The snapshot taken before has no backup key, so equality also proves that both dialogs are
  // answered before the backup is begun.
  EXPECT_EQ(Snapshot(reg), before);
}

TEST_F(RegistrationTest, BackupHoldsTheStateBeforeTheFirstRegistrationOnly) {
  PreviousHandler(true);
  ASSERT_TRUE(Register(ClientKind::Tavi));
  StoreSnapshot afterFirst = Snapshot(reg);
  const auto backup = afterFirst[kMailBackupKey];
  // With a predecessor for everything there are six copies, two lists holding just their closing
  // zero, and the marker. The mailto key's default value is copied under the empty name; in the
  // list of missing values it appears as "@", since an empty entry there would look like the end
  // of the list.
  EXPECT_EQ(backup,
            (std::map<std::string, StoredValue>{
                {"Name", Sz("Outlook Express")},
                {"", Sz("URL:MailTo Protocol")},
                {"EditFlags", {REG_DWORD, std::string("\x00\x00\x20\x00", 4)}},
                {"URL Protocol", Sz("")},
                {"command",
                 {REG_EXPAND_SZ, "\"C:\\Program Files\\Outlook Express\\msimn.exe\" /mailurl:%1"}},
                {"DefaultIcon", Sz("msimn.exe,-2")},
                {kBackupAbsentKeys, List({})},
                {kBackupAbsentValues, List({})},
                {kBackupMarker, Sz("1")},
            }));
  ASSERT_TRUE(Register(ClientKind::TaviQ));
  // A backup taken again here would hold Tavi's own values, and undoing would then restore Tavi
  // instead of Outlook Express.
  EXPECT_EQ(Snapshot(reg)[kMailBackupKey], backup);
}

TEST_F(RegistrationTest, ABackupCutShortByAKillIsTakenAgainByTheNextRegistration) {
  PreviousHandler(true);
  StoreSnapshot before = Snapshot(reg);
  // Stops after the first list, after both lists and one copy, and after all six copies with just
  // the marker outstanding. EXPECT_EXIT runs its statement in a child process, so the callback,
  // the write counter and the queued answer set there never reach this process, while the writes
  // to the store file stay.
  for (int killAt : {1, 3, 8}) {
    // The process dies after killAt of the backup's writes (its two lists, then the six
    // copies): the client key exists, the backup lacks its marker, and nothing of the
    // registration has been written.
    EXPECT_EXIT(
        {
          reg.setCalls = 0;
          reg.afterSet = [killAt](int n) {
            // Ends the child at once, with no destructors run, as a kill would. The code 7 tells
            // this end from other exits.
            if (n == killAt) _exit(7);
          };
          Register(ClientKind::Tavi);
        },
        ::testing::ExitedWithCode(7), "")
        << killAt;
    // The client key is there although no registration took place, so its existence alone must not
    // be read as proof of a finished backup.
    ASSERT_TRUE(KeyExists(reg, HKLM, kMailClientKey));
    ASSERT_TRUE(Register(ClientKind::TaviQ)) << killAt;
    StoreSnapshot snap = Snapshot(reg);
    // Two lists, six copies and the marker make nine, whatever part of them the ended run had
    // written.
    EXPECT_EQ(snap[kMailBackupKey].size(), 9u) << killAt;
    EXPECT_EQ(snap[kMailBackupKey]["Name"], Sz("Outlook Express")) << killAt;
    dialogs.Clear();
    ASSERT_TRUE(mail.Click(RegistrationAction::Unregister, ClientKind::TaviQ));
    // Besides checking the undo, this puts the store back to its starting state, which the next
    // round relies on.
    EXPECT_EQ(Snapshot(reg), before) << killAt;
  }
}

TEST_F(RegistrationTest, AnEarlierRegistrationWithoutMarkerKeepsItsBackup) {
  PreviousHandler(true);
  StoreSnapshot before = Snapshot(reg);
  ASSERT_TRUE(Register(ClientKind::Tavi));
  // A registration written before the marker existed: complete, with "ExeName", and a
  // backup of the six copies alone.
  StoreSnapshot snap = Snapshot(reg);
  auto backup = snap[kMailBackupKey];
  // What is written back below is the six copies and the two empty lists, without the marker.
  backup.erase(kBackupMarker);
  // The key has to go first: writing the values over the existing ones would leave the marker in
  // place.
  ASSERT_TRUE(DeleteKey(reg, HKLM, kMailBackupKey));
  for (const auto& [name, value] : backup)
    ASSERT_TRUE(WriteValue(reg, HKLM, kMailBackupKey, name, value.data, value.type));
  ASSERT_TRUE(Register(ClientKind::TaviQ));
  // By now the registry holds Tavi's values, so a new backup would lose the real predecessor.
  // Equality also shows that no marker is added later. The difference from the interrupted backup
  // is that "ExeName" is present here.
  EXPECT_EQ(Snapshot(reg)[kMailBackupKey], backup);
  dialogs.Clear();
  ASSERT_TRUE(mail.Click(RegistrationAction::Unregister, ClientKind::TaviQ));
  EXPECT_EQ(Snapshot(reg), before);
}

TEST_F(RegistrationTest, TaviThenTaviQThenUnregisterGivesBackTheStateBefore) {
  PreviousHandler(true);
  StoreSnapshot before = Snapshot(reg);
  ASSERT_TRUE(Register(ClientKind::Tavi));
  // Both clients are registered in the same client key, so TaviQ replaces Tavi there and a single
  // undo has to reach back past both.
  ASSERT_TRUE(Register(ClientKind::TaviQ));
  dialogs.Clear();
  ASSERT_TRUE(mail.Click(RegistrationAction::Unregister, ClientKind::TaviQ));
  EXPECT_EQ(Snapshot(reg), before);
  // Unregistering asks nothing first; its only dialog is the closing message.
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, "完了");
}

TEST_F(RegistrationTest, UndoRemovesTheValuesAndKeysThatHadNoPredecessor) {
  // No "EditFlags" in the old mailto key, no DefaultIcon and no command key, and no default
  // mail program at all; and a store that held nothing at all.
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty store" : "mailto key alone");
    // Clears what the round before left over, so that each round starts from exactly the keys it
    // puts in itself.
    DeleteKeyTree(reg, HKLM, "Software");
    if (!empty) Put(kMailtoKey, "", REG_SZ, "URL:MailTo Protocol");
    StoreSnapshot before = Snapshot(reg);
    ASSERT_TRUE(Register(ClientKind::Tavi));
    ASSERT_TRUE(Register(ClientKind::TaviQ));
    // Names Tavi although TaviQ was registered last; the undo works from the shared client key and
    // its backup, so the result is the same.
    ASSERT_TRUE(mail.Click(RegistrationAction::Unregister, ClientKind::Tavi));
    StoreSnapshot after = Snapshot(reg);
    // The store's own parents of every key stay, as the registry always has them.
    if (empty) {
      // These two parents do not appear in the backup's list of missing keys, which begins at
      // Software\Clients, so undo leaves them behind. They must be empty, and are taken out of the
      // snapshot before it is compared.
      for (const char* k : {"Software", "Software\\CLASSES"}) {
        ASSERT_TRUE(after.count(k)) << k;
        EXPECT_TRUE(after[k].empty()) << k;
        after.erase(k);
      }
    }
    EXPECT_EQ(after, before);
  }
}

TEST_F(RegistrationTest, ABackupWithoutListsLeavesWhatHadNoPredecessor) {
  // A backup written before the lists existed: what it has no copy of keeps the value
  // registering wrote.
  Put(kMailtoKey, "", REG_SZ, "URL:MailTo Protocol");
  ASSERT_TRUE(Register(ClientKind::Tavi));
  // Without the lists, undo cannot tell "was missing before" from "was never recorded", and has to
  // leave such values alone.
  ASSERT_TRUE(DeleteValue(reg, HKLM, kMailBackupKey, kBackupAbsentKeys));
  ASSERT_TRUE(DeleteValue(reg, HKLM, kMailBackupKey, kBackupAbsentValues));
  ASSERT_TRUE(mail.Click(RegistrationAction::Unregister, ClientKind::Tavi));
  StoreSnapshot snap = Snapshot(reg);
  EXPECT_EQ(snap[kMailtoKey]["EditFlags"], (StoredValue{REG_BINARY, kFlags}));
  // The Mail key had no default value, so there is neither a copy nor a note that it was missing,
  // and Tavi remains entered.
  EXPECT_EQ(snap[kMailKey][""], Sz("Tavi"));
  EXPECT_EQ(snap[kMailtoKey][""], Sz("URL:MailTo Protocol"));
  EXPECT_TRUE(snap.count(std::string(kMailtoKey) + "\\DefaultIcon"));
  // The client key goes in any case, as it belongs to the registration itself and needs no entry
  // in the backup.
  EXPECT_FALSE(snap.count(kMailClientKey));
}

TEST_F(RegistrationTest, FailingWriteStopsWithItsMessageAndKeepsEarlierWrites) {
  PreviousHandler(true);
  StoreSnapshot before = Snapshot(reg);
  // Two lists, six backup copies and the marker, then the registration's writes: the ninth
  // fails.
  reg.setCalls = 0;
  // Write 18 is nine for the backup plus nine. The first eight registration writes are the Mail
  // default, the two client values, the client's command, the three values of Protocols\mailto and
  // its command; the ninth is its DefaultIcon.
  reg.failSetNumber = 9 + 9;
  EXPECT_FALSE(Register(ClientKind::Tavi));
  ASSERT_EQ(dialogs.calls.size(), 2u);
  EXPECT_EQ(dialogs.calls[1].text, kWriteFailed);
  EXPECT_EQ(dialogs.calls[1].title, MakeTitle("エラー"));
  EXPECT_EQ(dialogs.calls[1].icon, MsgIcon::Error);
  EXPECT_EQ(dialogs.calls[1].buttons, MsgButtons::Ok);
  // The counter includes the failing call, so 18 means that nothing more was tried after it.
  EXPECT_EQ(reg.setCalls, 9 + 9);

  StoreSnapshot snap = Snapshot(reg);
  const std::string client = kMailClientKey;
  // Nothing is rolled back: the values written before the failure stay, and Tavi is already
  // entered as the default mail program.
  EXPECT_EQ(snap[kMailKey][""], Sz("Tavi"));
  EXPECT_EQ(snap[client]["ExeName"], Sz("Tavi.exe"));
  EXPECT_EQ(snap[client + "\\Protocols\\mailto\\shell\\open\\command"][""].type, REG_SZ);
  // The failing write had created its key already, but set no value in it.
  EXPECT_TRUE(snap[client + "\\Protocols\\mailto\\DefaultIcon"].empty());
  // The backup was finished before the first registration write, so the state before is still on
  // record after the failure.
  EXPECT_EQ(snap[kMailBackupKey].size(), 9u);
  // The mailto key itself was not reached.
  for (const auto& [key, values] : before) {
    // Finding the mailto key's path at position 0 means that the key starts with it, which takes
    // in the mailto key and its subkeys.
    if (key.rfind(kMailtoKey, 0) == 0) {
      EXPECT_EQ(snap[key], values) << key;
    }
  }
}

TEST_F(RegistrationTest, StoreMadeReadOnlyMidwayStopsAtTheNextWrite) {
  // After the backup's two lists and its marker (nothing to copy) and four registration
  // writes the store file loses its write permission.
  reg.afterSet = [this](int n) {
    // Three backup writes and four of the registration make seven; with a previous handler in
    // place the backup alone would take nine.
    if (n == 7) {
      ASSERT_EQ(chmod(storePath.c_str(), 0444), 0);
    }
  };
  EXPECT_FALSE(Register(ClientKind::Tavi));
  // The callback has done its work, and the file needs its write permission back before the
  // snapshot, because a store marked read-only refuses to be opened.
  reg.afterSet = nullptr;
  ASSERT_EQ(chmod(storePath.c_str(), 0644), 0);
  ASSERT_EQ(dialogs.calls.size(), 2u);
  EXPECT_EQ(dialogs.calls[1].text, kWriteFailed);
  // A failing value write would have been counted as the eighth. The run stops earlier, when the
  // next key cannot be opened or created, which is also why there is no Protocols key.
  EXPECT_EQ(reg.setCalls, 7);
  StoreSnapshot snap = Snapshot(reg);
  const std::string client = kMailClientKey;
  EXPECT_EQ(snap[kMailKey][""], Sz("Tavi"));
  EXPECT_EQ(snap[client][""], Sz("Tavi"));
  EXPECT_EQ(snap[client]["ExeName"], Sz("Tavi.exe"));
  EXPECT_EQ(snap[client + "\\shell\\open\\command"][""], Sz("\"" + folder + "Tavi.exe\" %1"));
  EXPECT_FALSE(snap.count(client + "\\Protocols"));
  EXPECT_FALSE(snap.count(kMailtoKey));
}

TEST_F(RegistrationTest, StoreWithoutAccessFailsAtTheFirstWrite) {
  WriteBytes(storePath, "");  // an empty file becomes a store at the first open
  // Opens the store while the file can still be written, so that what follows meets a real but
  // read-only store and not an empty file.
  ASSERT_TRUE(KeyExists(reg, HKLM, ""));
  ASSERT_EQ(chmod(storePath.c_str(), 0444), 0);
  EXPECT_FALSE(Register(ClientKind::Tavi));
  ASSERT_EQ(dialogs.calls.size(), 2u);
  EXPECT_EQ(dialogs.calls[1].text, kWriteFailed);
  ASSERT_EQ(chmod(storePath.c_str(), 0644), 0);
  // Just the root is left: neither the backup nor the client key was begun.
  EXPECT_EQ(Snapshot(reg).size(), 1u);
}

TEST_F(RegistrationTest, UnregisteringWithNothingRegisteredChangesNothing) {
  PreviousHandler(false);
  StoreSnapshot before = Snapshot(reg);
  // With no client key there is nothing to undo, and this counts as success. The previous handler
  // must not be touched, as there is no backup to restore it from.
  EXPECT_TRUE(mail.Click(RegistrationAction::Unregister, ClientKind::Tavi));
  EXPECT_EQ(Snapshot(reg), before);
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, "完了");
}

TEST_F(RegistrationTest, ClientKeyThatCannotBeDeletedIsReportedInsteadOfDone) {
  PreviousHandler(true);
  ASSERT_TRUE(Register(ClientKind::Tavi));
  dialogs.Clear();
  // Set after registering, so that only the undo meets the failure.
  reg.failDeletes = true;
  EXPECT_FALSE(mail.Click(RegistrationAction::Unregister, ClientKind::Tavi));
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, kWriteFailed);
  EXPECT_EQ(dialogs.calls[0].title, MakeTitle("エラー"));
  // The remaining client key shows that the registration is not fully undone, in agreement with
  // the error and the false result.
  EXPECT_TRUE(KeyExists(reg, HKLM, kMailClientKey));
}

TEST_F(RegistrationTest, ResetCallsUndoWhicheverClientSilently) {
  PreviousHandler(true);
  StoreSnapshot before = Snapshot(reg);
  ASSERT_TRUE(Register(ClientKind::TaviQ));
  dialogs.Clear();
  // The action names Tavi while TaviQ is registered. For mail this makes no difference, because
  // both use one client key; the run paths further down behave otherwise.
  EXPECT_TRUE(mail.Click(RegistrationAction::UnregisterTaviSilently, ClientKind::None));
  EXPECT_EQ(Snapshot(reg), before);
  // Now nothing is registered any more, and the repeated undo still succeeds without a change or a
  // message.
  EXPECT_TRUE(mail.Click(RegistrationAction::UnregisterTaviQSilently, ClientKind::None));
  EXPECT_EQ(Snapshot(reg), before);
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(RegistrationTest, MailButtonsFollowExeNameAndTheExecutable) {
  // The first state is for registering, the second for unregistering. With no client chosen both
  // are off.
  EXPECT_EQ(mail.Buttons(ClientKind::None), (ButtonStates{false, false}));
  EXPECT_EQ(mail.Buttons(ClientKind::Tavi), (ButtonStates{true, false}));
  struct Case {
    std::string exeName;
    ButtonStates tavi, taviQ;
  };
  // A value with its terminating zero, ten bytes for "TaviQ.exe", counts the same as one without
  // it. The comparison heeds letter case: "tavi.exe" matches neither client, so both can still be
  // registered.
  const Case cases[] = {
      {"Tavi.exe", {false, true}, {true, false}},
      {"TaviQ.exe", {true, false}, {false, true}},
      {std::string("TaviQ.exe\0", 10), {true, false}, {false, true}},
      {"tavi.exe", {true, false}, {true, false}},
      {"", {true, false}, {true, false}},
  };
  for (const auto& c : cases) {
    Put(kMailClientKey, "ExeName", REG_SZ, c.exeName);
    EXPECT_EQ(mail.Buttons(ClientKind::Tavi), c.tavi) << c.exeName;
    EXPECT_EQ(mail.Buttons(ClientKind::TaviQ), c.taviQ) << c.exeName;
  }
  Put(kMailClientKey, "ExeName", REG_SZ, "Tavi.exe");
  ASSERT_EQ(unlink((folder + "TaviQ.exe").c_str()), 0);
  // Without its executable TaviQ cannot be registered, and as Tavi is the one entered, there is
  // nothing of TaviQ to undo either.
  EXPECT_EQ(mail.Buttons(ClientKind::TaviQ), (ButtonStates{false, false}));
  folder = dir.path() + "/Elsewhere/";
  // The new folder holds no Tavi.exe, yet unregistering stays possible: it depends on "ExeName"
  // alone and not on the file.
  EXPECT_EQ(mail.Buttons(ClientKind::Tavi), (ButtonStates{false, true}));
}

// ---------------------------------------------------------------------------

TEST(ParentPath, CutsAtTheLastSlash) {
  struct Case {
    const char *in, *out;
  };
  // A path without a slash comes back whole, not empty, while a file directly under the root gives
  // an empty string. A closing slash is cut like any other, so "/a/b/" loses only that.
  const Case cases[] = {
      {"/home/user/Mail/TaviQ.exe", "/home/user/Mail"},
      {"/Tavi.exe", ""},
      {"Tavi.exe", "Tavi.exe"},
      {"", ""},
      {"/a/b/", "/a/b"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParentPath(c.in), c.out) << c.in;
}

TEST_F(RegistrationTest, RunPathOfTaviQHoldsThePathAndItsFolder) {
  EXPECT_TRUE(apps.Click(RegistrationAction::Register, ClientKind::TaviQ));
  const std::string key = std::string(kAppPathsKey) + "\\TaviQ.exe";
  StoreSnapshot snap = Snapshot(reg);
  // "Path" is the executable's folder without the closing slash, so the expected text is the
  // fixture's folder less its last character.
  EXPECT_EQ(snap[key], (std::map<std::string, StoredValue>{
                           {"", Sz(folder + "TaviQ.exe")},
                           {"Path", Sz(folder.substr(0, folder.size() - 1))},
                       }));
  EXPECT_FALSE(snap.count(std::string(kAppPathsKey) + "\\Tavi.exe"));
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, "完了");
  EXPECT_EQ(dialogs.calls[0].title, MakeTitle("成功"));
  EXPECT_EQ(dialogs.calls[0].icon, MsgIcon::Information);
}

TEST_F(RegistrationTest, RunPathOfAClientAtTheRootHasAnEmptyFolder) {
  // The path becomes "/Tavi.exe", and cutting it at its only slash leaves nothing for "Path"; the
  // value is still written, as an empty text.
  folder = "/";
  EXPECT_TRUE(apps.Click(RegistrationAction::Register, ClientKind::Tavi));
  StoreSnapshot snap = Snapshot(reg);
  EXPECT_EQ(snap[std::string(kAppPathsKey) + "\\Tavi.exe"],
            (std::map<std::string, StoredValue>{{"", Sz("/Tavi.exe")}, {"Path", Sz("")}}));
}

TEST_F(RegistrationTest, RunPathsOfBothClientsLiveSideBySide) {
  EXPECT_EQ(apps.Buttons(ClientKind::Tavi), (ButtonStates{true, false}));
  ASSERT_TRUE(apps.Click(RegistrationAction::Register, ClientKind::Tavi));
  EXPECT_EQ(apps.Buttons(ClientKind::Tavi), (ButtonStates{false, true}));
  // Each client has its own key here, named after its executable, so registering Tavi leaves
  // TaviQ's buttons as they were.
  EXPECT_EQ(apps.Buttons(ClientKind::TaviQ), (ButtonStates{true, false}));
  ASSERT_TRUE(apps.Click(RegistrationAction::Register, ClientKind::TaviQ));
  EXPECT_EQ(apps.Buttons(ClientKind::TaviQ), (ButtonStates{false, true}));
  ASSERT_TRUE(apps.Click(RegistrationAction::Unregister, ClientKind::Tavi));
  EXPECT_EQ(apps.Buttons(ClientKind::Tavi), (ButtonStates{true, false}));
  EXPECT_TRUE(KeyExists(reg, HKLM, std::string(kAppPathsKey) + "\\TaviQ.exe"));
  EXPECT_EQ(apps.Buttons(ClientKind::None), (ButtonStates{false, false}));
  ASSERT_EQ(unlink((folder + "Tavi.exe").c_str()), 0);
  // Tavi is neither registered nor present as a file, so both buttons are off.
  EXPECT_EQ(apps.Buttons(ClientKind::Tavi), (ButtonStates{false, false}));
}

TEST_F(RegistrationTest, RunPathFailuresShowTheErrorBox) {
  const std::string key = std::string(kAppPathsKey) + "\\Tavi.exe";
  // "Path" fails: the default value written before it stays.
  reg.setCalls = 0;
  // The default value is write 1 and "Path" is write 2.
  reg.failSetNumber = 2;
  EXPECT_FALSE(apps.Click(RegistrationAction::Register, ClientKind::Tavi));
  StoreSnapshot snap = Snapshot(reg);
  EXPECT_EQ(snap[key], (std::map<std::string, StoredValue>{{"", Sz(folder + "Tavi.exe")}}));
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, kWriteFailed);
  // The run-path registration has its own title, the English word, where the mail registration's
  // error box says エラー.
  EXPECT_EQ(dialogs.calls[0].title, MakeTitle("Error"));
  EXPECT_EQ(dialogs.calls[0].icon, MsgIcon::Error);

  // A key with a subkey cannot be deleted, even silently.
  dialogs.Clear();
  // Writing this value creates the subkey; the store refuses to delete a key that still has one.
  Put(key + "\\Extra", "", REG_SZ, "");
  EXPECT_FALSE(apps.Click(RegistrationAction::UnregisterTaviSilently, ClientKind::None));
  // Silent drops only the closing message of a success; a failure still shows its error box.
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, kWriteFailed);
  EXPECT_TRUE(KeyExists(reg, HKLM, key));
}

TEST_F(RegistrationTest, UnregisteringAMissingRunPathSucceeds) {
  StoreSnapshot before = Snapshot(reg);
  EXPECT_TRUE(apps.Click(RegistrationAction::Unregister, ClientKind::TaviQ));
  EXPECT_TRUE(apps.Click(RegistrationAction::UnregisterTaviQSilently, ClientKind::None));
  EXPECT_EQ(Snapshot(reg), before);
  // Two clicks but one message: it comes from the first, as the second is the silent kind.
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, "完了");
}

TEST_F(RegistrationTest, TheResetsCallsUndoTheKindTheyNameWhicheverIsSelected) {
  ASSERT_TRUE(apps.Click(RegistrationAction::Register, ClientKind::Tavi));
  ASSERT_TRUE(apps.Click(RegistrationAction::Register, ClientKind::TaviQ));
  dialogs.Clear();
  const std::string tavi = std::string(kAppPathsKey) + "\\Tavi.exe";
  const std::string taviQ = std::string(kAppPathsKey) + "\\TaviQ.exe";
  // Tavi is selected but the action names TaviQ, and the action decides. Following the selection
  // would remove the wrong client's key.
  EXPECT_TRUE(apps.Click(RegistrationAction::UnregisterTaviQSilently, ClientKind::Tavi));
  EXPECT_TRUE(KeyExists(reg, HKLM, tavi));
  EXPECT_FALSE(KeyExists(reg, HKLM, taviQ));
  EXPECT_TRUE(apps.Click(RegistrationAction::UnregisterTaviSilently, ClientKind::TaviQ));
  EXPECT_FALSE(KeyExists(reg, HKLM, tavi));
  EXPECT_TRUE(dialogs.calls.empty());
}

}  // namespace

// Under Wine the desktop's mailto default is part of the registration: a mimeapps.list that is
// there but cannot be read stops it with a message before anything is written, and stays.
TEST_F(RegistrationTest, AnUnreadableDesktopDefaultsFileStopsTheRegistration) {
  // Both variables point into the test's folder, so the desktop files read and written here are
  // not those of the user running the tests.
  EnvVar config{"XDG_CONFIG_HOME", dir.File("config")};
  EnvVar data{"XDG_DATA_HOME", dir.File("data")};
  // This folder has to exist first, because mkdir makes one level only and the list lies directly
  // inside.
  ASSERT_EQ(mkdir(dir.File("config").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(MimeAppsListPath().c_str(), 0700), 0);  // a folder where the file should be
  // The fourth argument, a callback returning a prefix path, is what brings the desktop files into
  // play; the fixture's own registrations are built without it.
  MailRegistration wine{reg, dialogs, [this] { return folder; }, [] { return "/tmp/prefix"; }};
  dialogs.Answer(MsgResult::No);
  EXPECT_FALSE(wine.Click(RegistrationAction::Register, ClientKind::Tavi));
  const auto messages = dialogs.Messages();
  // The icon question still comes first, then the error; no closing message follows.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].text, std::string(kMimeAppsUnreadable) + "\r\n" + MimeAppsListPath() +
                                  "\r\n通常のファイルではありません");
  EXPECT_EQ(messages[1].icon, MsgIcon::Error);
  EXPECT_FALSE(KeyExists(reg, HKLM, kMailClientKey));
  EXPECT_TRUE(std::filesystem::is_directory(MimeAppsListPath()));
}

// A desktop file of the registration that cannot be written (here another program takes its
// temporary file) keeps the registry's message and adds the file and why, on the message's
// own line ends.
TEST_F(RegistrationTest, ADesktopFileThatCannotBeWrittenIsNamedInTheMessage) {
  EnvVar config{"XDG_CONFIG_HOME", dir.File("config")};
  EnvVar data{"XDG_DATA_HOME", dir.File("data")};
  MailRegistration wine{reg, dialogs, [this] { return folder; }, [] { return "/tmp/prefix"; }};
  AppPathRegistration wineApps{reg, dialogs, [this] { return folder; },
                               [] { return "/tmp/prefix"; }};
  // The first entry belongs to the mail registration and the second to the run path, as the two
  // messages below show.
  const std::vector<OwnDesktopEntry> entries = OwnDesktopEntries();
  // One answer serves both clicks, since the run-path registration asks no question.
  dialogs.Answer(MsgResult::No);
  {
    // The loss of temporary files is limited to this block, which holds both clicks.
    LoseTemporaryFiles careless;
    EXPECT_FALSE(wine.Click(RegistrationAction::Register, ClientKind::Tavi));
    EXPECT_FALSE(wineApps.Click(RegistrationAction::Register, ClientKind::Tavi));
  }
  const auto messages = dialogs.Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[1].text, kWriteFailed + "\r\n" + entries[0].script +
                                  ": ファイルがほかのプログラムに使われています");
  EXPECT_EQ(messages[2].text, kWriteFailed + "\r\n" + entries[1].script +
                                  ": ファイルがほかのプログラムに使われています");
  // A failed write must not leave a partial script under the final name.
  EXPECT_FALSE(std::filesystem::exists(entries[0].script));
  EXPECT_FALSE(std::filesystem::exists(entries[1].script));
}
