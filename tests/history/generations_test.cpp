// Generations of the client's files: kept before a replacement, limited, restored byte for byte.
#include "history/generations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/atomicfile.h"
#include "platform/ownfolder.h"
#include "support/tempdir.h"

namespace {

// Checks with real files in a temporary client folder how earlier bytes of a file are kept,
// listed, limited and restored. The fixture's Replace follows the order the generations need: Take
// while the old bytes are still there, then the atomic write, then Keep with the bytes written.
// KeptBytes reads the kept copies back, newest first. Both build a new FileGenerations from the
// path, so a kept copy has to be found again on disk and not in the object that made it.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Resolves links, since state folders are named after the real path and a temporary folder may
// itself be reached through a link. A path that cannot be resolved gives "".
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? resolved : "";
}

class Generations : public ::testing::Test {
 protected:
  std::string File() const { return client.File("Tavi.ini"); }
  // One replacement of the file as the tool makes it: the generation, the write, the keep.
  bool Replace(const std::string& next) {
    const FileGenerations g(File());
    PendingGeneration previous = g.Take(next, GenerationAction::Save);
    if (!WriteFileAtomic(File(), next)) return false;
    previous.Keep(next);
    return true;
  }
  std::vector<std::string> KeptBytes() const {
    std::vector<std::string> out;
    for (const Generation& g : FileGenerations(File()).List()) out.push_back(ReadBytes(g.path));
    return out;
  }
  TempDir client;
};

TEST_F(Generations, AReplacementKeepsThePreviousBytesWithTheFilesMode) {
  WriteBytes(File(), "[GENERAL]\r\nA=1\r\n");
  ::chmod(File().c_str(), 0640);
  ASSERT_TRUE(Replace("[GENERAL]\r\nA=2\r\n"));

  const FileGenerations g(File());
  const std::vector<Generation> list = g.List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(ReadBytes(list[0].path), "[GENERAL]\r\nA=1\r\n");
  // 11 bytes for "[GENERAL]" with its CR LF and 5 for "A=1" with its own make 16.
  EXPECT_EQ(list[0].size, 16u);
  EXPECT_EQ(list[0].mode, 0640u);
  EXPECT_EQ(ModeOf(list[0].path), 0640u);
  // Compared within a minute either way, so that a slow run does not fail on an exact time.
  EXPECT_LE(std::abs(static_cast<long>(std::time(nullptr) - list[0].time)), 60L);

  // One folder per client folder, private, named by a hash of its real path and its last part,
  // with a note that names the client folder.
  const std::string real = RealPath(client.path());
  EXPECT_EQ(g.ClientStateFolder(), UserStateFolder() + "/tavicust/" + ClientStateFolderName(real));
  EXPECT_EQ(ReadBytes(g.ClientStateFolder() + "/client.txt"), real + "\n");
  EXPECT_EQ(ModeOf(g.ClientStateFolder()), 0700u);
  EXPECT_EQ(ModeOf(g.Folder()), 0700u);
  EXPECT_EQ(g.Folder(), g.ClientStateFolder() + "/Tavi.ini");
}

TEST_F(Generations, AWriteOfTheSameBytesOrAFailedOneKeepsNothing) {
  WriteBytes(File(), "same\r\n");
  ASSERT_TRUE(Replace("same\r\n"));
  EXPECT_TRUE(KeptBytes().empty());

  // Taken without knowing the new bytes (the import's way): dropped when they prove equal.
  {
    PendingGeneration p = FileGenerations(File()).Take(GenerationAction::Import);
    EXPECT_TRUE(p.Holds());
    p.Keep("same\r\n");
  }
  EXPECT_TRUE(KeptBytes().empty());

  // The write failed: the pending generation goes with its object.
  { PendingGeneration p = FileGenerations(File()).Take("other", GenerationAction::Save); }
  EXPECT_TRUE(KeptBytes().empty());

  // No file yet: nothing to keep.
  EXPECT_FALSE(
      FileGenerations(client.File("Address.lst")).Take("x", GenerationAction::Save).Holds());
}

TEST_F(Generations, TheTwentyFirstRemovesTheOldest) {
  WriteBytes(File(), "v0");
  // With a limit of 20 this writes v1 to v20. Each write keeps the bytes before it, so v0 to v19
  // are kept and v20 is in the file: the list is full, but nothing has been dropped yet.
  for (int i = 1; i <= static_cast<int>(kGenerationLimit); ++i)
    ASSERT_TRUE(Replace("v" + std::to_string(i)));
  std::vector<std::string> kept = KeptBytes();
  ASSERT_EQ(kept.size(), kGenerationLimit);
  EXPECT_EQ(kept.front(), "v19");
  EXPECT_EQ(kept.back(), "v0");

  // Keeps v20 as the newest and pushes out v0, so the count stays at the limit and v1 becomes the
  // oldest.
  ASSERT_TRUE(Replace("v21"));
  kept = KeptBytes();
  ASSERT_EQ(kept.size(), kGenerationLimit);
  EXPECT_EQ(kept.front(), "v20");
  EXPECT_EQ(kept.back(), "v1");
  const auto list = FileGenerations(File()).List();
  // All these replacements can fall within one second, so the order is checked by sequence number,
  // which must fall strictly, without duplicates.
  for (std::size_t i = 1; i < list.size(); ++i) EXPECT_GT(list[i - 1].sequence, list[i].sequence);
}

TEST_F(Generations, RestoreBringsTheBytesBackAndCanItselfBeUndone) {
  // The length is 16 bytes of plain lines and 6 of a line that is not valid UTF-8, so a restore
  // that decoded text on its way would be noticed.
  const std::string original("[GENERAL]\r\nA=1\r\n\x82\xa0=\xff\r\n", 22);
  WriteBytes(File(), original);
  ::chmod(File().c_str(), 0600);
  ASSERT_TRUE(Replace("[GENERAL]\r\nA=2\r\n"));
  ::chmod(File().c_str(), 0644);  // the file's own mode stays at a restore

  const FileGenerations g(File());
  ASSERT_TRUE(g.Restore(g.List().at(0)));
  EXPECT_EQ(ReadBytes(File()), original);
  EXPECT_EQ(ModeOf(File()), 0644u);

  // The bytes the restore replaced are the newest generation now.
  std::vector<std::string> kept = KeptBytes();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0], "[GENERAL]\r\nA=2\r\n");
  ASSERT_TRUE(g.Restore(g.List().at(0)));
  EXPECT_EQ(ReadBytes(File()), "[GENERAL]\r\nA=2\r\n");
  // Newest first the list is now original, A=2, original. So at(1) below holds the A=2 bytes that
  // are already in the file.
  EXPECT_EQ(KeptBytes().size(), 3u);

  // Restoring what the file already holds keeps nothing more.
  ASSERT_TRUE(g.Restore(g.List().at(1)));
  EXPECT_EQ(ReadBytes(File()), "[GENERAL]\r\nA=2\r\n");
  EXPECT_EQ(KeptBytes().size(), 3u);
}

TEST_F(Generations, AFileThatIsGoneComesBackWithTheModeItHad) {
  WriteBytes(File(), "kept");
  ::chmod(File().c_str(), 0604);
  ASSERT_TRUE(Replace("next"));
  ASSERT_EQ(::unlink(File().c_str()), 0);
  const FileGenerations g(File());
  ASSERT_TRUE(g.Restore(g.List().at(0)));
  EXPECT_EQ(ReadBytes(File()), "kept");
  // No file was left to take a mode from, and 0604 is not what common umasks give a new file, so
  // it has to come from the generation.
  EXPECT_EQ(ModeOf(File()), 0604u);
  // With no current bytes to replace, the restore adds nothing to the one generation Replace made.
  EXPECT_EQ(KeptBytes().size(), 1u);
}

TEST_F(Generations, ARestoreThatCannotWriteLeavesFileAndGenerationsAlone) {
  WriteBytes(File(), "old");
  ASSERT_TRUE(Replace("new"));
  ::chmod(File().c_str(), 0444);  // refused, as Windows refuses a read-only file
  const FileGenerations g(File());
  // On POSIX a rename over a file needs write permission for the folder and not for the file, so
  // mode 0444 alone would not stop a replacement made that way. The refusal has to be deliberate.
  EXPECT_FALSE(g.Restore(g.List().at(0)));
  EXPECT_EQ(ReadBytes(File()), "new");
  EXPECT_EQ(KeptBytes(), std::vector<std::string>{"old"});
  // A copy of a listed generation whose path leads nowhere. The file is made writable again before
  // the second try, so that only the unreadable generation can make it fail.
  Generation gone = g.List().at(0);
  gone.path += ".missing";
  ::chmod(File().c_str(), 0644);
  EXPECT_FALSE(g.Restore(gone));
  EXPECT_EQ(ReadBytes(File()), "new");
}

TEST_F(Generations, OneStateFolderPerRealClientFolder) {
  const std::string real = RealPath(client.path());
  TempDir links;
  const std::string link = links.File("via-link");
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  EXPECT_EQ(FileGenerations(link + "/Tavi.ini").ClientStateFolder(),
            FileGenerations(File()).ClientStateFolder());
  EXPECT_EQ(FileGenerations(client.File("Address.lst")).ClientStateFolder(),
            FileGenerations(File()).ClientStateFolder());
  // The same file name in another folder must not share the state, while a link to the folder and
  // a second file in it, checked above, must.
  EXPECT_NE(FileGenerations(links.File("Tavi.ini")).ClientStateFolder(),
            FileGenerations(File()).ClientStateFolder());

  struct Case {
    std::string folder, tail;
  };
  // The tail is the last part of the path, with a space, a line feed, a semicolon and each invalid
  // byte turned into "_". It is cut at 32 bytes but not inside a character: 10 x's and 7 kana of 3
  // bytes are 31, and the eighth would make 34. The root has no last part and gets a fixed word.
  const Case cases[] = {
      {"/home/u/.wine/drive_c/Program Files/Tavi", "Tavi"},
      {"/home/u/メール クライアント", "メール_クライアント"},
      {"/srv/a\nb;c", "a_b_c"},
      {"/srv/\xff\xfe", "__"},
      {"/srv/" + std::string(40, 'x'), std::string(32, 'x')},
      {"/srv/" + std::string(10, 'x') + "あいうえおかきく",
       std::string(10, 'x') + "あいうえおかき"},
      {"/", "root"},
  };
  for (const Case& c : cases) {
    const std::string name = ClientStateFolderName(c.folder);
    SCOPED_TRACE(c.folder);
    // 16 lower-case hex digits and a dash come before the tail, so "a_b_c" makes a name of 22
    // bytes. The first character outside the hex digits must be that dash, at index 16.
    ASSERT_EQ(name.size(), 17 + c.tail.size());
    EXPECT_EQ(name.substr(16), "-" + c.tail);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), 16u);
  }
  // The tails are equal here, so the difference must come from the hash of the whole path.
  EXPECT_NE(ClientStateFolderName("/a/Tavi"), ClientStateFolderName("/b/Tavi"));
}

TEST_F(Generations, AStateFolderThatIsNotAFolderOfTheUsersKeepsNothing) {
  WriteBytes(File(), "old");
  const FileGenerations g(File());
  // Someone put a link where the client's folder of generations goes.
  TempDir elsewhere;
  OwnStateFolder();
  ASSERT_EQ(::symlink(elsewhere.path().c_str(), g.ClientStateFolder().c_str()), 0);
  // The replacement succeeds although its generation cannot be kept: losing the history does not
  // block the write.
  ASSERT_TRUE(Replace("new"));
  EXPECT_EQ(ReadBytes(File()), "new");
  EXPECT_TRUE(g.List().empty());
  // Nothing may be written through the link either.
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
  ::unlink(g.ClientStateFolder().c_str());
}

// The action that made a generation is part of its name; names of the earlier form, without
// it, are still generations, of no recorded action.
TEST_F(Generations, EachGenerationRecordsTheActionThatMadeIt) {
  WriteBytes(File(), "v0");
  OwnStateFolder();
  const FileGenerations g(File());
  ASSERT_TRUE(Replace("v1"));  // makes the folders
  ASSERT_EQ(::unlink(g.List().at(0).path.c_str()), 0);
  const std::string old = g.Folder() + "/000001-20240101T000000Z";
  WriteBytes(old, "from before");
  struct Case {
    GenerationAction action;
    const char* caption;
  };
  const Case cases[] = {{GenerationAction::Save, "保存"},
                        {GenerationAction::Reset, "標準に戻す"},
                        {GenerationAction::Repair, "カラム修復"},
                        {GenerationAction::Import, "インポート"},
                        {GenerationAction::Restore, "復元"}};
  int n = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const std::string next = "v" + std::to_string(n++);
    PendingGeneration p = g.Take(next, c.action);
    ASSERT_TRUE(p.Holds());
    EXPECT_TRUE(p.Problem().empty());
    ASSERT_TRUE(WriteFileAtomic(File(), next));
    p.Keep(next);
    const Generation newest = g.List().at(0);
    EXPECT_EQ(newest.action, c.action);
    EXPECT_STREQ(GenerationActionCaption(newest.action), c.caption);
  }
  const std::vector<Generation> list = g.List();
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list.back().path, old);
  EXPECT_EQ(list.back().action, GenerationAction::None);
  EXPECT_STREQ(GenerationActionCaption(GenerationAction::None), "");
  // Names of another form are no generations of ours.
  for (const char* name : {"000009-20240101T000000Z-abcdefgh-deleted", "000009-20240101T000000Z-ab",
                           "000009-20240101T000000Zx", "0000000000009-20240101T000000Z"})
    WriteBytes(g.Folder() + "/" + name, "other");
  EXPECT_EQ(g.List().size(), 6u);
}

// A client's state folder that others may read, as an older version or a hand made it, is
// closed to them before anything is kept in it.
TEST_F(Generations, AStateFolderOthersMayReadIsClosedToThem) {
  WriteBytes(File(), "old");
  const FileGenerations g(File());
  ASSERT_TRUE(Replace("new"));
  ASSERT_EQ(::chmod(g.ClientStateFolder().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(g.Folder().c_str(), 0750), 0);
  ASSERT_TRUE(Replace("newer"));
  EXPECT_EQ(ModeOf(g.ClientStateFolder()), 0700u);
  EXPECT_EQ(ModeOf(g.Folder()), 0700u);
  EXPECT_EQ(KeptBytes(), (std::vector<std::string>{"new", "old"}));
}

}  // namespace
