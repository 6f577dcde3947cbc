// tavicust history list / restore: the generations the commands and the window keep, and the
// guarded restore that itself keeps one.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "commands/command_fixture.h"

namespace {

using HistoryCommand = CommandTest;

QJsonArray Listed(const ToolRun& run) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(run.out))
      .object()["generations"]
      .toArray();
}

TEST_F(HistoryCommand, ListShowsEachGenerationWithItsActionAndTheKeysThatDiffer) {
  ASSERT_EQ(Tool({"settings", "set", "SendHelo=a.example", "SaveMsg=0"}).status, 0);
  ASSERT_EQ(Tool({"settings", "set", "SendHelo=b.example"}).status, 0);
  const QJsonArray rows = Listed(Tool({"history", "list", "--json"}));
  ASSERT_EQ(rows.size(), 2);
  // Newest first: the file before the second set, then the demo as it was.
  EXPECT_EQ(rows[0].toObject()["id"].toString(), "Tavi.ini:2");
  EXPECT_EQ(rows[0].toObject()["action"].toString(), "保存");
  EXPECT_EQ(rows[0].toObject()["changedKeys"].toArray(), QJsonArray{"SendHelo"});
  EXPECT_EQ(rows[1].toObject()["id"].toString(), "Tavi.ini:1");
  EXPECT_EQ(rows[1].toObject()["changedKeys"].toArray(), (QJsonArray{"SaveMsg", "SendHelo"}));
  EXPECT_TRUE(Listed(Tool({"history", "list", "--file", "book", "--json"})).isEmpty());
  EXPECT_EQ(Tool({"history", "list", "--file", "neither"}).status, 2);
}

TEST_F(HistoryCommand, ARestoreNeedsItsConfirmationPutsTheBytesBackAndIsUndoneTheSameWay) {
  ASSERT_EQ(Tool({"settings", "set", "SendHelo=a.example"}).status, 0);
  const std::string changed = ReadBytes(Ini());
  // Without a terminal only --yes confirms; nothing changes meanwhile.
  EXPECT_EQ(Tool({"history", "restore", "Tavi.ini:1"}).status, 4);
  EXPECT_EQ(ReadBytes(Ini()), changed);
  EXPECT_EQ(Tool({"history", "restore", "Tavi.ini:9", "--yes"}).status, 1);
  const ToolRun run = Tool({"history", "restore", "Tavi.ini:1", "--yes", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBytes(Ini()), DemoIni());
  // The restore kept what it replaced, so it is undone by restoring that.
  const QJsonArray rows = Listed(Tool({"history", "list", "--json"}));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].toObject()["action"].toString(), "復元");
  ASSERT_EQ(Tool({"history", "restore", rows[0].toObject()["id"].toString(), "--yes"}).status, 0);
  EXPECT_EQ(ReadBytes(Ini()), changed);
}

TEST_F(HistoryCommand, ARunningClientRefusesTheRestore) {
  ASSERT_EQ(Tool({"settings", "set", "SendHelo=a.example"}).status, 0);
  const std::string changed = ReadBytes(Ini());
  ToolRun run;
  {
    ClientProcess running(client, "TaviQ.exe");
    ASSERT_TRUE(running.Started());
    run = Tool({"history", "restore", "Tavi.ini:1", "--yes"});
  }
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_NE(run.err.find("TaviQ is running"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(Ini()), changed);
}

}  // namespace
