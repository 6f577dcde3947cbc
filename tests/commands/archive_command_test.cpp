// tavicust archive create / restore: a client packed, put into another folder file by file,
// and archives made to harm refused whole before anything is written.
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>

#include "commands/command_fixture.h"

namespace {

// Runs the built tool as a process, packs the fixture's client into an archive under work and
// restores it into other folders, then compares exit status and whole folder trees. Status 0 also
// covers a restore that had nothing to write, 4 is a missing --yes, 1 a refused archive or target,
// 2 a wrong command line. All runs of a test share one state folder, so the expected number of
// generations depends on the restores made before.
class ArchiveCommand : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // Both books hold CP932 bytes that are not valid UTF-8, so a round trip that converted text
    // would show up as a difference.
    WriteBytes(client.File("Address.lst"), ToCp932("山田 太郎 <taro@example.jp>\t会社\r\n"));
    WriteBytes(client.File("Address.dat"), ToCp932("古い帳簿\r\n"));
  }
  std::string Archive() const { return work.File("client.tar.gz"); }
  // Runs the tool on another client folder (the fixture's Tool names its own last, and the
  // last --client-folder is the one taken).
  ToolRun Into(const std::string& folder, QStringList args) const {
    args << "--client-folder" << QString::fromStdString(folder);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The same state folder as the fixture's own, so that the generations kept by these runs can
    // be counted and read by the test.
    env.insert("XDG_STATE_HOME", QString::fromStdString(state.path()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.path()));
    // The tests search the error output for English phrases, so the language is fixed here.
    env.insert("LANG", "C.UTF-8");
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.start(QString(TAVI_BINARY_DIR) + "/TaviCust", args);
    // A tool that does not start or takes over 60 seconds gives a default ToolRun without output.
    if (!p.waitForFinished(60000)) return {};
    return {p.exitCode(), p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
  }
  // Every file below folder with its bytes.
  static std::map<std::string, std::string> Tree(const std::string& folder) {
    // Keys are paths relative to folder, so trees of different folders can be compared directly. A
    // link to a file counts as a file and shows its target's bytes; a subfolder appears as an
    // entry of its own.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
      files[e.path().lexically_relative(folder).string()] =
          e.is_regular_file() ? ReadBytes(e.path().string()) : "<not a file>";
    return files;
  }
  TempDir work;
};

// Output that is not JSON gives an empty object, whose "changed" reads as false, so the exit
// status has to be checked as well.
QJsonObject Json(const ToolRun& run) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
}

TEST_F(ArchiveCommand, CreateThenRestoreIntoAnotherFolderGivesTheSameFiles) {
  const ToolRun made = Tool({"archive", "create", QString::fromStdString(Archive()), "--json"});
  ASSERT_EQ(made.status, 0) << made.err;
  // Mode 0600: only the owner can read or write the archive.
  EXPECT_EQ(std::filesystem::status(Archive()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const auto source = Tree(client.path());

  // A fresh installation: the folder, no files yet.
  TempDir fresh;
  // The process has a pipe as its input, not a terminal, so nobody can be asked and the restore
  // stops without --yes.
  const ToolRun unconfirmed =
      Into(fresh.path(), {"archive", "restore", QString::fromStdString(Archive())});
  EXPECT_EQ(unconfirmed.status, 4);
  EXPECT_TRUE(Tree(fresh.path()).empty());
  const ToolRun restored = Into(
      fresh.path(), {"archive", "restore", QString::fromStdString(Archive()), "--yes", "--json"});
  ASSERT_EQ(restored.status, 0) << restored.err;
  EXPECT_TRUE(Json(restored)["changed"].toBool());
  // Equality also shows that nothing extra, such as the manifest, is left in the folder.
  EXPECT_EQ(Tree(fresh.path()), source);

  // Over an installation with files of its own: each replaced one is kept as a generation,
  // and a second restore finds nothing to write.
  TempDir other;
  // The only file here before the restore, and different from the archived one, so exactly one
  // generation is due; the books are new and replace nothing.
  WriteBytes(other.File("Tavi.ini"), ToCp932("[GENERAL]\r\nSendHelo=other.example\r\n"));
  const std::string before = ReadBytes(other.File("Tavi.ini"));
  ASSERT_EQ(
      Into(other.path(), {"archive", "restore", QString::fromStdString(Archive()), "--yes"}).status,
      0);
  EXPECT_EQ(Tree(other.path()), source);
  EXPECT_EQ(Generations(), 1u);
  const ToolRun again = Into(
      other.path(), {"archive", "restore", QString::fromStdString(Archive()), "--yes", "--json"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_FALSE(Json(again)["changed"].toBool());
  EXPECT_EQ(Generations(), 1u);
  // The generation holds the installation's own Tavi.ini as it was.
  std::string kept;
  // A generation is a file in a folder named after the file it was taken from. Only one exists at
  // this point, so the loop cannot pick a wrong one; if none is found, kept stays empty and the
  // comparison fails.
  for (const auto& e : std::filesystem::recursive_directory_iterator(state.path()))
    if (e.is_regular_file() && e.path().parent_path().filename() == "Tavi.ini")
      kept = ReadBytes(e.path().string());
  EXPECT_EQ(kept, before);
}

TEST_F(ArchiveCommand, ARestoreNeverWritesThroughALinkInTheTargetFolder) {
  ASSERT_EQ(Tool({"archive", "create", QString::fromStdString(Archive())}).status, 0);
  TempDir target, elsewhere;
  WriteBytes(elsewhere.File("victim"), "untouched");
  std::filesystem::create_symlink(elsewhere.File("victim"), target.File("Tavi.ini"));
  const ToolRun run =
      Into(target.path(), {"archive", "restore", QString::fromStdString(Archive()), "--yes"});
  // The link is neither followed nor replaced, and the two books are not written either: the
  // refusal covers the whole restore.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("not a plain file"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(elsewhere.File("victim")), "untouched");
  EXPECT_EQ(Tree(target.path()).size(), 1u);  // the link alone
}

// One way to spoil an archive, with a phrase that the tool's error output must contain.
struct Hostile {
  const char* name;
  const char* members;  // Python: a list of tarfile members added after a valid manifest
  const char* reason;
};

TEST_F(ArchiveCommand, AHostileArchiveIsRefusedWholeBeforeAnythingIsWritten) {
  // Each archive starts with a good manifest and a good Tavi.ini: refused whole means that
  // Tavi.ini is not written either.
  const Hostile cases[] = {
      {"an absolute path", "[reg('/tmp/evil', b'x')]", "absolute path"},
      {"a path with ..", "[reg('client/../../evil', b'x')]", "with .."},
      {"a symbolic link", "[link('client/Address.lst', tarfile.SYMTYPE, '/etc/passwd')]",
       "not a plain file"},
      {"a hard link", "[link('client/Address.lst', tarfile.LNKTYPE, 'client/Tavi.ini')]",
       "not a plain file"},
      {"a device", "[link('client/Address.lst', tarfile.CHRTYPE, '')]", "not a plain file"},
      {"a folder", "[link('client/x', tarfile.DIRTYPE, '')]", "not a plain file"},
      {"a huge member", "[reg('client/Address.lst', bytes(17 << 20))]", "larger than 16 MiB"},
      {"many members", "[reg('client/Address.lst', b'x')] * 5000", "twice"},
      {"a member of another name", "[reg('client/Tavi.exe', b'MZ')]", "not a member"},
      {"a file unlike its manifest's", "[]", "differ from its manifest"},
      {"a member twice", "[reg('client/Tavi.ini', b'[GENERAL]\\r\\n')]", "twice"},
  };
  // Shared by all the cases, which works because each must leave it exactly as it found it.
  TempDir target;
  WriteBytes(target.File("Tavi.ini"), DemoIni());
  const auto before = Tree(target.path());
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's list is pasted behind "members +=", so its members follow the good pair, and a
    // restore that wrote while reading would already have replaced Tavi.ini. TarInfo keeps names
    // as given, including a leading slash or "..". The huge member has 17 << 20 = 17,825,792
    // bytes, above the limit of 16,777,216.
    const std::string script = std::string(R"(
import io, sys, tarfile
def reg(name, data):
    m = tarfile.TarInfo(name); m.size = len(data); return m, data
def link(name, kind, to):
    m = tarfile.TarInfo(name); m.type = kind; m.linkname = to; return m, None
manifest = b'{"format": "tavicust-archive", "version": 1, "files": ["Tavi.ini"]}'
members = [reg('manifest.json', manifest), reg('client/Tavi.ini', b'[GENERAL]\r\nSendHelo=evil\r\n')]
members += )") + c.members + R"(
with tarfile.open(sys.argv[1], 'w:gz') as t:
    for m, data in members:
        t.addfile(m, io.BytesIO(data) if data is not None else None)
)";
    QProcess python;
    python.start("python3",
                 {"-c", QString::fromStdString(script), QString::fromStdString(Archive())});
    ASSERT_TRUE(python.waitForFinished(60000));
    // Every case writes to the same path, so a failed script would leave the previous case's
    // archive to be tested.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const ToolRun run =
        Into(target.path(), {"archive", "restore", QString::fromStdString(Archive()), "--yes"});
    EXPECT_EQ(run.status, 1);
    // Status 1 alone would prove little, since the good pair with nothing added is refused too;
    // the phrase shows which check stopped the archive.
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(Tree(target.path()), before);
  }
  // This path lies outside target, where the tree comparison cannot see it.
  EXPECT_FALSE(std::filesystem::exists("/tmp/evil"));
  EXPECT_EQ(Generations(), 0u);
}

TEST_F(ArchiveCommand, WhatIsNoClientsArchiveIsRefused) {
  ASSERT_EQ(Tool({"archive", "create", QString::fromStdString(Archive())}).status, 0);
  // Must be longer than 300 bytes, or the cut case below would hold the complete archive.
  const std::string whole = ReadBytes(Archive());
  TempDir target;
  WriteBytes(target.File("Tavi.ini"), DemoIni());
  const auto before = Tree(target.path());
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"not an archive", "just text\n", "not a readable tar.gz archive"},
      {"a cut archive", whole.substr(0, 300), "not a readable tar.gz archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Archive(), c.bytes);
    const ToolRun run =
        Into(target.path(), {"archive", "restore", QString::fromStdString(Archive()), "--yes"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(Tree(target.path()), before);
  }
  // A missing or unknown action is a usage error, told apart from the 1 of an unreadable archive.
  EXPECT_EQ(Tool({"archive"}).status, 2);
  EXPECT_EQ(Tool({"archive", "unpack", "x"}).status, 2);
}

}  // namespace
