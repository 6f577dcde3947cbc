// tavicust register / unregister / registrations for a client outside any Wine prefix: the
// registrations go to the tool's own record, value for value as the window's buttons write them.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "commands/command_fixture.h"
#include "desktop/desktopentry.h"
#include "registry/registrations.h"
#include "registry/regtest.h"
#include "support/envvar.h"
#include "support/scripted_dialogs.h"

namespace {

class RegisterCommand : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    WriteBytes(client.File("Tavi.exe"), "MZ");
  }
  std::string OwnRecord() const { return config.path() + "/tavicust/registry.sqlite"; }
  StoreSnapshot Record() const {
    SqliteRegistryStore store(OwnRecord());
    return Snapshot(store);
  }
  QJsonObject Json(const QStringList& args) const {
    const ToolRun run = Tool(QStringList(args) << "--json");
    EXPECT_EQ(run.status, 0) << run.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
  }
  // What the window's "する" writes for the same folder into a record of its own, the icon
  // question answered as given.
  StoreSnapshot WindowMailRegistration(std::optional<IconChoice> icon,
                                       bool thenUnregister = false) {
    SqliteRegistryStore store(window.File("registry.sqlite"));
    ScriptedDialogs dialogs;
    dialogs.Answer(icon ? MsgResult::Yes : MsgResult::No);
    if (icon) dialogs.AnswerIcon(icon);
    const std::string folder = Folder();
    MailRegistration mail(store, dialogs, [folder] { return folder; });
    EXPECT_TRUE(mail.Click(RegistrationAction::Register, ClientKind::Tavi));
    if (thenUnregister) {
      EXPECT_TRUE(mail.Click(RegistrationAction::Unregister, ClientKind::Tavi));
    }
    return Snapshot(store);
  }
  // The window's "する" then "はずす" of the run path, in a record of its own.
  StoreSnapshot WindowRunPathRoundTrip() {
    SqliteRegistryStore store(window.File("apps.sqlite"));
    ScriptedDialogs dialogs;
    const std::string folder = Folder();
    AppPathRegistration apps(store, dialogs, [folder] { return folder; });
    EXPECT_TRUE(apps.Click(RegistrationAction::Register, ClientKind::Tavi));
    EXPECT_TRUE(apps.Click(RegistrationAction::Unregister, ClientKind::Tavi));
    return Snapshot(store);
  }
  TempDir window;
};

TEST_F(RegisterCommand, TheListSaysTheOwnRecordServesAndWhy) {
  const QJsonObject answer = Json({"registrations"});
  EXPECT_TRUE(answer["privateRecord"].toBool());
  EXPECT_FALSE(answer["why"].toString().isEmpty());
  EXPECT_TRUE(answer["prefix"].isNull());
  const QJsonObject tavi = answer["states"].toObject()["tavi"].toObject();
  EXPECT_TRUE(tavi["mail"].toObject()["register"].toBool());
  EXPECT_FALSE(tavi["mail"].toObject()["unregister"].toBool());
  // No TaviQ.exe in the folder: its buttons are both off.
  const QJsonObject taviq = answer["states"].toObject()["taviq"].toObject();
  EXPECT_FALSE(taviq["runPath"].toObject()["register"].toBool());
  EXPECT_FALSE(taviq["runPath"].toObject()["unregister"].toBool());
}

TEST_F(RegisterCommand, MailRegistrationWritesTheWindowsValuesAndIsUndoneExactly) {
  const QJsonObject done = Json({"register", "mail", "--no-icon"});
  EXPECT_TRUE(done["changed"].toBool());
  EXPECT_TRUE(done["privateRecord"].toBool());
  const StoreSnapshot registered = Record();
  EXPECT_EQ(registered, WindowMailRegistration(std::nullopt));
  // Once more changes nothing.
  EXPECT_FALSE(Json({"register", "mail"})["changed"].toBool());
  EXPECT_EQ(Record(), registered);
  EXPECT_TRUE(Json({"registrations"})["states"]
                  .toObject()["tavi"]
                  .toObject()["mail"]
                  .toObject()["unregister"]
                  .toBool());

  // Every value is given back as the window's "はずす" gives it back: what the registration
  // added is gone, the keys above it stay as the window leaves them.
  EXPECT_TRUE(Json({"unregister", "mail"})["changed"].toBool());
  const StoreSnapshot after = Record();
  EXPECT_EQ(after, WindowMailRegistration(std::nullopt, true));
  for (const auto& [key, values] : after) {
    EXPECT_TRUE(values.empty()) << key;
  }
  EXPECT_FALSE(Json({"unregister", "mail"})["changed"].toBool());
}

TEST_F(RegisterCommand, TheIconOptionAnswersTheIconQuestion) {
  const std::string icon = client.File("mail.ico");
  WriteBytes(icon, "icon");
  EXPECT_TRUE(
      Json({"register", "mail", "--icon", QString::fromStdString(icon)})["changed"].toBool());
  EXPECT_EQ(Record(), WindowMailRegistration(IconChoice{icon, 0}));
  EXPECT_EQ(Record()["Software\\Clients\\Mail\\Tavi\\Protocols\\mailto\\DefaultIcon"][""],
            Sz(icon + ",0"));
  // A missing icon file or an icon for another registration is refused before anything.
  EXPECT_EQ(Tool({"register", "mail", "--icon", "/nonexistent/x.ico"}).status, 1);
  EXPECT_EQ(Tool({"register", "run-path", "--icon", QString::fromStdString(icon)}).status, 2);
}

TEST_F(RegisterCommand, RunPathOfTheChosenClient) {
  EXPECT_TRUE(Json({"register", "run-path", "--client", "tavi"})["changed"].toBool());
  const std::string key = std::string(kAppPathsKey) + "\\Tavi.exe";
  EXPECT_EQ(Record()[key][""], Sz(Folder() + "Tavi.exe"));
  EXPECT_EQ(Record()[key]["Path"], Sz(client.path()));
  // TaviQ is not in the folder: nothing to register.
  const ToolRun taviq = Tool({"register", "run-path", "--client", "taviq"});
  EXPECT_EQ(taviq.status, 1);
  EXPECT_NE(taviq.err.find("TaviQ.exe"), std::string::npos) << taviq.err;
  EXPECT_TRUE(Json({"unregister", "run-path"})["changed"].toBool());
  EXPECT_EQ(Record(), WindowRunPathRoundTrip());
  EXPECT_EQ(Record().count(key), 0u);
}

TEST_F(RegisterCommand, AStaleLauncherIsListedAndTheUndoOfItsKindRemovesIt) {
  // A launcher of ours whose prefix is gone, left by a registration never undone.
  {
    const EnvVar dataHome("XDG_DATA_HOME", data.path());
    ASSERT_TRUE(AddDesktopLauncher({"TaviQ", data.File("gone-prefix"), "C:\\Tavi\\TaviQ.exe"}));
  }
  const std::string launcher = data.path() + "/applications/" + DesktopLauncherFile("TaviQ");
  ASSERT_TRUE(std::filesystem::exists(launcher));
  const QJsonObject listed = Json({"registrations"});
  // As on the page: the stale entry enables TaviQ's "はずす" of the run path, nothing else.
  const QJsonObject taviq = listed["states"].toObject()["taviq"].toObject();
  EXPECT_TRUE(taviq["runPath"].toObject()["unregister"].toBool());
  EXPECT_FALSE(taviq["mail"].toObject()["unregister"].toBool());
  const QJsonArray stale = listed["staleDesktopEntries"].toArray();
  ASSERT_EQ(stale.size(), 1);
  EXPECT_EQ(stale[0].toObject()["file"].toString().toStdString(), DesktopLauncherFile("TaviQ"));
  EXPECT_FALSE(stale[0].toObject()["mailHandler"].toBool());
  // The mail undo leaves it; the run path's undo of TaviQ takes it away.
  EXPECT_FALSE(Json({"unregister", "mail"})["changed"].toBool());
  EXPECT_TRUE(std::filesystem::exists(launcher));
  EXPECT_TRUE(Json({"unregister", "run-path", "--client", "taviq"})["changed"].toBool());
  EXPECT_FALSE(std::filesystem::exists(launcher));
  EXPECT_TRUE(Json({"registrations"})["staleDesktopEntries"].toArray().isEmpty());
}

TEST_F(RegisterCommand, WrongWordsAreUsageErrors) {
  for (const QStringList& args : {QStringList{"register"}, QStringList{"register", "desktop"},
                                  QStringList{"register", "mail", "--client", "other"},
                                  QStringList{"unregister"}, QStringList{"registrations", "mail"}})
    EXPECT_EQ(Tool(args).status, 2) << args.join(' ').toStdString();
}

}  // namespace
