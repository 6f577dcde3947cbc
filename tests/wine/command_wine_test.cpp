// tavicust register / unregister / registrations on the test's Wine prefix: the registry as
// Wine's own `reg export` shows it before and after, given back byte for byte by the undo.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <filesystem>

#include "desktop/desktopentry.h"
#include "platform/text.h"
#include "support/tempdir.h"
#include "wine/wineenv.h"

namespace fs = std::filesystem;

namespace {

// Each test runs the built command-line tool as a child process on a Wine prefix and checks two
// views of the result: the JSON the tool prints, and the registry keys read back through Wine's
// own reg command. The fixture lays out a client folder inside the prefix for each test and
// deletes it afterwards. The registration tests follow one order: note the starting state,
// register, inspect, unregister, compare with the start.
struct CommandRun {
  // Stays -1 when a run times out, so Json's check for 0 fails.
  int status = -1;
  std::string out, err;
};

class WineCommandTest : public ::testing::Test {
 protected:
  // Wine programs see this folder as C:\Program Files\Tavi Command. The trailing slash lets file
  // names be appended directly.
  std::string folder = TestPrefix() + "/drive_c/Program Files/Tavi Command/";
  TempDir elsewhere;

  void SetUp() override {
    // Done here as well as in TearDown, so a test does not depend on an earlier one having reached
    // its clean-up.
    RestoreFreshMailKeys();
    fs::create_directories(folder);
    WriteBytes(folder + "Tavi.ini", "[GENERAL]\r\nSaveMsg=1\r\n");
    for (const char* exe : {"Tavi.exe", "TaviQ.exe"})
      fs::copy_file(StandInClientPath(), folder + exe, fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    fs::remove_all(folder);
    RestoreFreshMailKeys();
  }
  // The built tool, its helper beside it, run on the prefix of WINEPREFIX.
  CommandRun Tool(QStringList args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Replaces only LANG; the rest of the environment, WINEPREFIX included, passes through.
    env.insert("LANG", "C.UTF-8");
    p.setProcessEnvironment(env);
    args << "--client-folder" << QString::fromStdString(folder) << "--json";
    p.start(QString(TAVI_BINARY_DIR) + "/TaviCust", args);
    // After two minutes the empty result is returned, and QProcess's destructor kills the tool if
    // it still runs.
    if (!p.waitForFinished(120000)) return {};
    return {p.exitCode(), p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
  }
  QJsonObject Json(const QStringList& args) {
    const CommandRun run = Tool(args);
    // A failure is recorded but the test goes on; output that is not JSON gives an empty object,
    // whose flags read as false.
    EXPECT_EQ(run.status, 0) << run.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
  }
  // A key as `wine reg export` writes it, the file's bytes unchanged.
  std::string ExportBytes(const std::string& key) {
    const std::string file = elsewhere.File("export.reg");
    // Without this, a failed export would hand back the previous key's file.
    fs::remove(file);
    // Wine's default Z: drive is the Unix root, so an absolute Unix path works behind it.
    RunInPrefix("wine", {"reg", "export", key, "Z:" + file});
    return ReadBytes(file);
  }
  static bool KeyExists(const std::string& key) {
    int code = -1;
    RunInPrefix("wine", {"reg", "query", key}, &code);
    return code == 0;
  }
  // The same as UTF-8 (the file is UTF-16).
  std::string Export(const std::string& key) {
    const std::string bytes = ExportBytes(key);
    // The length is in 16-bit units, hence half the bytes: 200 bytes are 100 units.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()),
                              static_cast<qsizetype>(bytes.size() / 2))
        .toStdString();
  }
};

const std::string kMail = "HKLM\\Software\\Clients\\Mail";
const std::string kMailto = "HKLM\\Software\\Classes\\mailto";
const std::string kAppPath =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\TaviQ.exe";

TEST_F(WineCommandTest, TheListNamesThePrefix) {
  const QJsonObject answer = Json({"registrations"});
  EXPECT_EQ(answer["prefix"].toString().toStdString(), TestPrefix());
  EXPECT_FALSE(answer["privateRecord"].toBool());
  EXPECT_TRUE(
      answer["states"].toObject()["taviq"].toObject()["mail"].toObject()["register"].toBool());
}

TEST_F(WineCommandTest, MailRegistrationReachesWinesRegistryAndIsUndoneByteForByte) {
  const std::string before = ExportBytes(kMail) + ExportBytes(kMailto);
  ASSERT_FALSE(before.empty());
  const QJsonObject done = Json({"register", "mail", "--client", "taviq", "--no-icon"});
  EXPECT_TRUE(done["changed"].toBool());
  EXPECT_FALSE(done["privateRecord"].toBool());
  const std::string client = Export(kMail + "\\Tavi");
  EXPECT_NE(client.find("\"ExeName\"=\"TaviQ.exe\"\r\n"), std::string::npos) << client;
  // Export files escape quotes and double backslashes; the stored value is "C:\Program Files\Tavi
  // Command\TaviQ.exe" %1, quoted because the path has spaces.
  EXPECT_NE(client.find("@=\"\\\"C:\\\\Program Files\\\\Tavi Command\\\\TaviQ.exe\\\" %1\""),
            std::string::npos)
      << client;
  EXPECT_NE(Export(kMailto).find("@=\"URL:MailTo Protocol\"\r\n"), std::string::npos);
  // Linux programs reach the client through the desktop's mailto handler.
  const std::string handler = DesktopApplicationsFolder() + "/" + kMailHandlerEntry;
  EXPECT_TRUE(fs::exists(handler));
  EXPECT_TRUE(Json({"registrations"})["states"]
                  .toObject()["taviq"]
                  .toObject()["mail"]
                  .toObject()["unregister"]
                  .toBool());

  EXPECT_TRUE(Json({"unregister", "mail"})["changed"].toBool());
  // Exports include subkeys, so a leftover Tavi key would show up here.
  EXPECT_EQ(ExportBytes(kMail) + ExportBytes(kMailto), before);
  EXPECT_FALSE(fs::exists(handler));
}

TEST_F(WineCommandTest, RunPathRegistrationAndItsUndo) {
  EXPECT_FALSE(KeyExists(kAppPath));
  EXPECT_TRUE(Json({"register", "run-path", "--client", "taviq"})["changed"].toBool());
  const std::string key = Export(kAppPath);
  EXPECT_NE(key.find("@=\"C:\\\\Program Files\\\\Tavi Command\\\\TaviQ.exe\""), std::string::npos)
      << key;
  // The folder is expected without the trailing slash that --client-folder was given.
  EXPECT_NE(key.find("\"Path\"=\"C:\\\\Program Files\\\\Tavi Command\""), std::string::npos) << key;
  EXPECT_TRUE(Json({"unregister", "run-path", "--client", "taviq"})["changed"].toBool());
  EXPECT_FALSE(KeyExists(kAppPath));
}

}  // namespace
