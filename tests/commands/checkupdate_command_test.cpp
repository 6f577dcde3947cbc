// tavicust check-update against nginx on loopback, reached as the proxy of the own settings:
// the request the version dialog sends, and its answers as an exit status and JSON.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <filesystem>
#include <fstream>

#include "platform/codepage.h"
#include "support/tempdir.h"
#include "versioncheck/servers.h"

namespace {

// nginx whose published version file the test chooses.
class PublishingNginx : public NginxServer {
 public:
  std::string File() const { return dir_.path() + "/www/file/softsdata.ini"; }
};

struct CheckRun {
  int status = -1;
  std::string out, err;
};

class CheckUpdateCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(nginx.Launch(), "");
    // A copy of the tool keeps its own settings beside it, as a portable copy does.
    tool = dir.File("TaviCust");
    std::filesystem::copy_file(std::string(TAVI_BINARY_DIR) + "/TaviCust", tool);
    std::ofstream(dir.File("TaviCust.ini"), std::ios::binary)
        << "[General]\r\nHost=127.0.0.1\r\nPort=" << nginx.port() << "\r\n";
  }
  void Publish(const std::string& ver) {
    std::ofstream(nginx.File(), std::ios::binary)
        << "[Tavi Cust]\r\nver=" << ver << "\r\ndate=2027/01/03\r\n"
        << ToCp932("comment=新版です。\\n更新してください。") << "\r\n"
        << "dlpage=http://www.tavicust.example/download.html\r\n";
  }
  CheckRun Check() {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LANG", "C.UTF-8");
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(tool), {"check-update", "--json"});
    if (!p.waitForFinished(60000)) return {};
    return {p.exitCode(), p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
  }
  static QJsonObject Answer(const CheckRun& run) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
  }

  PublishingNginx nginx;
  TempDir dir;
  std::string tool;
};

TEST_F(CheckUpdateCommand, TheShippedFileIsThisVersionAndTheRequestIsTheDialogs) {
  const CheckRun run = Check();
  ASSERT_EQ(run.status, 0) << run.err;
  const QJsonObject answer = Answer(run);
  EXPECT_EQ(answer["newer"], QJsonValue(false));
  EXPECT_EQ(answer["version"].toString(), answer["current"].toString());
  // The proxy gets the whole address, with the dialog's agent and the server's name.
  EXPECT_NE(nginx.AccessLog().find("GET http://www.tavicust.example/file/softsdata.ini "
                                   "HTTP/1.0|Zek Version Check|www.tavicust.example|"),
            std::string::npos)
      << nginx.AccessLog();
}

TEST_F(CheckUpdateCommand, AnotherPublishedVersionIsTheNewerOne) {
  Publish("01.05.00");
  const CheckRun run = Check();
  ASSERT_EQ(run.status, 0) << run.err;
  const QJsonObject answer = Answer(run);
  EXPECT_EQ(answer["newer"], QJsonValue(true));
  EXPECT_EQ(answer["version"].toString(), "01.05.00");
  EXPECT_EQ(answer["date"].toString(), "2027/01/03");
  EXPECT_EQ(answer["comment"].toString(), QString::fromUtf8("新版です。\r\n更新してください。"));
  EXPECT_EQ(answer["page"].toString(), "http://www.tavicust.example/download.html");
}

TEST_F(CheckUpdateCommand, AMissingFileIsAFailureWithTheDialogsText) {
  std::filesystem::remove(nginx.File());
  const CheckRun run = Check();
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(Answer(run)["error"].toString().isEmpty());
  EXPECT_FALSE(Answer(run).contains("newer"));
}

}  // namespace
