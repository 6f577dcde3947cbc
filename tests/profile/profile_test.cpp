// Profile files: reads and writes compared byte for byte on small files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/codepage.h"
#include "profile/ini.h"
#include "profile/privateprofile.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"

namespace {

// Checks how values are read from and written to profile files, by comparing bytes on small files
// in a temporary folder. Tables of cases drive much of it: a case holds the file's bytes, the
// names asked for and the expected result, and one test body runs the whole table. Reads and
// writes go either straight to a path or through a ProfileDocument, which holds edits in memory
// until Commit. The sequence test ties the two ways together by making the same writes through
// both and requiring equal bytes after each step. File contents are CP932 while ReadIni and
// WriteIni work in UTF-8, so Japanese file contents are built with ToCp932.
struct ReadCase {
  // Becomes part of the test's name through the lambda at the end of the table, so it must be
  // unique there and hold only characters Google Test accepts, such as letters and digits.
  const char* name;
  std::string file;  // CP932 bytes; "<none>" for no file
  std::string section, key, def;
  std::string expected;  // UTF-8
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, GivesValueOrDefault) {
  const ReadCase& c = GetParam();
  TempDir dir;
  std::string path = dir.File("Tavi.ini");
  if (c.file != "<none>") WriteBytes(path, c.file);
  EXPECT_EQ(ReadIni(path, c.section, c.key, c.def), c.expected);
}

// Longer than the 127 bytes a value is cut to, so the cut shows both for a stored value and for a
// default.
const std::string k200(200, 'x');

// Repeats a whole string, since std::string's count constructor repeats a single char and "あ"
// takes three bytes in UTF-8. With n at 0 or below the result is empty.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The two zero-byte cases pass their length because a plain literal would end at the zero: "[S]",
// its line end and "a=1" make 8 bytes, the zero, "junk" and the last line end bring it to 15. With
// a byte order mark in front, the first line no longer starts with a bracket, so section S is not
// found and the default comes back. A second section or key of the same name is ignored, hence "d"
// for b in FirstOfTwoSections.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    ::testing::Values(
        ReadCase{"Plain", "[GENERAL]\r\nSaveMsg=1\r\n", "GENERAL", "SaveMsg", "d", "1"},
        ReadCase{"CaseOfNames", "[general]\r\nsavemsg=1\r\n", "GENERAL", "SAVEMSG", "d", "1"},
        ReadCase{"BlanksBeforeEquals", "[General]\r\nVer =10402\r\n", "General", "Ver", "0",
                 "10402"},
        ReadCase{"BlanksAroundKeyAndValue", "[S]\r\n \tk \t= \t v w \t\r\n", "S", "k", "d", "v w"},
        ReadCase{"ArgumentsTrimmed", "[S]\r\nk=1\r\n", " S ", " k ", "d", "1"},
        ReadCase{"EmptyValueIsNotDefault", "[GENERAL]\r\nLvColSize-0=\r\n", "GENERAL",
                 "LvColSize-0", "0", ""},
        ReadCase{"MissingKey", "[S]\r\na=1\r\n", "S", "b", "def", "def"},
        ReadCase{"MissingSection", "[S]\r\na=1\r\n", "T", "a", "def", "def"},
        ReadCase{"MissingFile", "<none>", "S", "a", "def", "def"},
        ReadCase{"DefaultTrailingSpacesDropped", "<none>", "S", "a", "d  ", "d"},
        ReadCase{"OuterQuotesRemoved", "[S]\r\na=\"x y\"\r\n", "S", "a", "", "x y"},
        ReadCase{"OuterApostrophesRemoved", "[S]\r\na='x'\r\n", "S", "a", "", "x"},
        ReadCase{"UnmatchedQuotesKept", "[S]\r\na=\"x'\r\n", "S", "a", "", "\"x'"},
        ReadCase{"CommentIsNoKey", "[S]\r\n;a=1\r\n", "S", "a", "d", "d"},
        ReadCase{"HashIsNoComment", "[S]\r\n#a=1\r\n", "S", "#a", "d", "1"},
        ReadCase{"LineWithoutEquals", "[S]\r\na\r\n", "S", "a", "d", "d"},
        ReadCase{"BeforeFirstSection", "a=1\r\n[S]\r\n", "S", "a", "d", "d"},
        ReadCase{"FirstOfTwoSections", "[S]\r\na=1\r\n[S]\r\nb=2\r\n", "S", "b", "d", "d"},
        ReadCase{"FirstOfTwoKeys", "[S]\r\na=1\r\na=2\r\n", "S", "a", "d", "1"},
        ReadCase{"LfOnly", "[S]\na=1\nb=2\n", "S", "b", "d", "2"},
        ReadCase{"CrOnly", "[S]\ra=1\rb=2", "S", "b", "d", "2"},
        ReadCase{"HeaderEndsAtFirstBracket", "[S] tail]\r\na=1\r\n", "S", "a", "d", "1"},
        ReadCase{"HeaderWithoutBracket", "[S\r\na=1\r\n", "S", "a", "d", "1"},
        ReadCase{"ByteOrderMarkIsPartOfLineOne", "\xEF\xBB\xBF[S]\r\na=1\r\n", "S", "a", "d", "d"},
        ReadCase{"ValueCutAt127", "[S]\r\na=" + k200 + "\r\n", "S", "a", "", k200.substr(0, 127)},
        ReadCase{"DefaultCutAt127", "<none>", "S", "a", k200, k200.substr(0, 127)},
        // 70 double-byte characters: 63 fit into 126 bytes, the 64th would be cut in half.
        ReadCase{"JapaneseCutAtCharacter", "[S]\r\na=" + ToCp932(Repeat("あ", 70)) + "\r\n", "S",
                 "a", "", Repeat("あ", 63)},
        // ア is 83 41 and ヂ is 83 61: folding the trail byte would make them one key.
        ReadCase{"TrailByteNotFolded", ToCp932("[S]\r\nヂ=1\r\n"), "S", "ア", "d", "d"},
        ReadCase{"TrailByteBracketInSection", ToCp932("[ゾーン]\r\na=1\r\n"), "ゾーン", "a", "d",
                 "1"},
        ReadCase{"JapaneseValue", ToCp932("[S]\r\nName=自宅\r\n"), "S", "Name", "", "自宅"},
        // The value is the buffer's text, which ends at the first zero byte.
        ReadCase{"ValueEndsAtZeroByte", std::string("[S]\r\na=1\0junk\r\n", 15), "S", "a", "d",
                 "1"},
        ReadCase{"ZeroByteFirstGivesEmpty", std::string("[S]\r\na=\0x\r\n", 11), "S", "a", "d",
                 ""}),
    [](const auto& test) { return std::string(test.param.name); });

// The field after holds the complete file in CP932, so a change to any byte outside the written
// line fails the case. Section, key and value are given in UTF-8, as callers of WriteIni pass
// them.
struct WriteCase {
  const char* name;
  std::string before;  // "<none>" for no file
  std::string section, key, value;
  std::string after;
  const char* readBack = nullptr;  // what a read gives afterwards when not the value itself
};

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyOneLine) {
  const WriteCase& c = GetParam();
  TempDir dir;
  std::string path = dir.File("Tavi.ini");
  if (c.before != "<none>") WriteBytes(path, c.before);
  ASSERT_TRUE(WriteIni(path, c.section, c.key, c.value));
  EXPECT_EQ(ReadBytes(path), c.after);
  // The default is a text no case writes, so a key that got lost cannot pass for an empty value.
  // EmptyValueKeepsKey relies on this: it must read back as "" and not as "<default>".
  EXPECT_EQ(ReadIni(path, c.section, c.key, "<default>"), c.readBack ? c.readBack : c.value);
}

// A new key goes right after the last key line of its section, so in NewKeyAfterLastKeyLine b=2
// lands before the note and the blank line. A last line without an end gets one first, or the new
// text would run on from "a=1". In the LF-only file the rewritten line comes out with CR LF while
// its neighbours keep their LF. ValueWrittenAsGiven needs readBack: blanks and quotes are stored
// as passed, but a read strips both and gives q.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWrite,
    ::testing::Values(
        WriteCase{"ReplaceKeepsEverythingElse",
                  "; head\r\n[S]\r\na=1\r\nunknown = keep \n\r\n[T]\r\nx=\x82\xFF\x81y", "S", "a",
                  "9", "; head\r\n[S]\r\na=9\r\nunknown = keep \n\r\n[T]\r\nx=\x82\xFF\x81y"},
        WriteCase{"KeySpellingAndSectionCaseKept", "[GENERAL]\r\nSaveMsg=1\r\n", "General",
                  "savemsg", "0", "[GENERAL]\r\nSaveMsg=0\r\n"},
        WriteCase{"BlanksBeforeEqualsKept", "[General]\r\nVer =\r\nTaviDir=\r\n", "General", "Ver",
                  "10402", "[General]\r\nVer =10402\r\nTaviDir=\r\n"},
        WriteCase{"NewKeyAfterLastKeyLine", "[S]\r\na=1\r\n; note\r\n\r\n[T]\r\n", "S", "b", "2",
                  "[S]\r\na=1\r\nb=2\r\n; note\r\n\r\n[T]\r\n"},
        WriteCase{"NewKeyInEmptySection", "[S]\r\n[T]\r\n", "S", "k", "v", "[S]\r\nk=v\r\n[T]\r\n"},
        WriteCase{"NewKeyAfterUnterminatedLastLine", "[S]\r\na=1", "S", "b", "2",
                  "[S]\r\na=1\r\nb=2\r\n"},
        WriteCase{"NewSectionAtEnd", "[S]\r\na=1\r\n", "T", "k", "v",
                  "[S]\r\na=1\r\n[T]\r\nk=v\r\n"},
        WriteCase{"NewSectionAfterMissingLineEnd", "[S]\r\na=1", "T", "k", "v",
                  "[S]\r\na=1\r\n[T]\r\nk=v\r\n"},
        WriteCase{"MissingFileCreated", "<none>", "General", "Ver", "10402",
                  "[General]\r\nVer=10402\r\n"},
        WriteCase{"EmptyValueKeepsKey", "[S]\r\na=1\r\n", "S", "a", "", "[S]\r\na=\r\n"},
        WriteCase{"LfOnlyLinesKeepTheirEnds", "[S]\na=1\nb=2\n", "S", "a", "3",
                  "[S]\na=3\r\nb=2\n"},
        WriteCase{"GeneralLandsInGENERAL", "[GENERAL]\r\nLvColSize-0=0\r\n[MAILBOX-0]\r\n",
                  "General", "LvColSize-1", "80",
                  "[GENERAL]\r\nLvColSize-0=0\r\nLvColSize-1=80\r\n[MAILBOX-0]\r\n"},
        WriteCase{"TrailByteKeyIsAnotherKey", ToCp932("[S]\r\nヂ=1\r\n"), "S", "ア", "2",
                  ToCp932("[S]\r\nヂ=1\r\nア=2\r\n")},
        WriteCase{"JapaneseValueInCp932", "[S]\r\n", "S", "Name", "会社",
                  ToCp932("[S]\r\nName=会社\r\n")},
        WriteCase{"ValueWrittenAsGiven", "[S]\r\n", "S", "k", " \"q\" ", "[S]\r\nk= \"q\" \r\n",
                  "q"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ProfileWriteFailure, ReadOnlyFileIsLeftAlone) {
  TempDir dir;
  std::string path = dir.File("Tavi.ini");
  WriteBytes(path, "[S]\r\na=1\r\n");
  ::chmod(path.c_str(), 0444);
  EXPECT_FALSE(WriteIni(path, "S", "a", "2"));
  // The return value alone would not show a file that was emptied or half written before the
  // failure, so the bytes are compared too.
  EXPECT_EQ(ReadBytes(path), "[S]\r\na=1\r\n");
}

TEST(ProfileWriteFailure, MissingOrUnwritableFolderCreatesNothing) {
  TempDir dir;
  EXPECT_FALSE(WriteIni(dir.File("gone/Tavi.ini"), "S", "a", "1"));
  // The write must not create the missing parent folder on its way to failing.
  EXPECT_FALSE(std::filesystem::exists(dir.File("gone")));
  // A folder nobody can create files in, root included.
  EXPECT_FALSE(WriteIni("/proc/tavicust-test.ini", "S", "a", "1"));
  // A folder its user cannot create files in (root's powers would ignore the mode bits); a
  // file already there would be written in place, a new one cannot be made.
  SharedTempDir shared;
  ASSERT_FALSE(shared.path().empty());
  const std::string ro = shared.File("ro");
  // Made before the callback starts, because its path is handed to RunUnprivileged along with the
  // work to do.
  std::filesystem::create_directory(ro);
  // The callback reports through its text. A chmod that fails gives its own answer, so it cannot
  // be mistaken for a refused write, and the comparison below accepts "refused" alone.
  const std::string answer = RunUnprivileged({ro}, [&] {
    if (::chmod(ro.c_str(), 0555) != 0) return std::string("chmod failed");
    return std::string(WriteIni(ro + "/Tavi.ini", "S", "a", "1") ? "written" : "refused");
  });
  EXPECT_EQ(answer, "refused");
  // A refused write must not leave an empty or temporary file behind either.
  EXPECT_TRUE(std::filesystem::is_empty(ro));
}

TEST(ProfileWriteFile, KeepsModeAndWritesThroughSymlink) {
  TempDir dir;
  std::string target = dir.File("real.ini");
  WriteBytes(target, "[S]\r\na=1\r\n");
  ::chmod(target.c_str(), 0640);
  std::filesystem::create_symlink(target, dir.File("link.ini"));
  ASSERT_TRUE(WriteIni(dir.File("link.ini"), "S", "a", "2"));
  // A writer that renamed a new file over the given path would turn the link into a regular file
  // and leave real.ini with its old value. This check and the next one catch both.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.ini")));
  EXPECT_EQ(ReadBytes(target), "[S]\r\na=2\r\n");
  struct stat st {};
  ::stat(target.c_str(), &st);
  // A file created anew with mode 0666 under the common umask 022 would end up as 0644, so 0640
  // shows that the mode was kept.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // No temporary file is left beside it.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
  // The two entries are real.ini and link.ini; directory_iterator does not list "." and "..".
  EXPECT_EQ(files, 2);
}

TEST(ProfileWriteFile, SeenByTheNextRead) {
  TempDir dir;
  std::string path = dir.File("own.ini");
  for (int i = 0; i < 5; ++i) {
    // The first round creates the file and its section, the other four replace the value. Each
    // read follows at once, so a result remembered from the round before would fail.
    ASSERT_TRUE(WriteIni(path, "General", "Count", std::to_string(i)));
    EXPECT_EQ(ReadIni(path, "General", "Count", ""), std::to_string(i));
  }
  // One Count line is left after five writes: a later write replaces the line and does not add
  // another.
  EXPECT_EQ(ReadBytes(path), "[General]\r\nCount=4\r\n");
}

}  // namespace

namespace {

TEST(ProfileDocument, WritesLandTogetherAtCommit) {
  TempDir dir;
  std::string path = dir.File("Tavi.ini");
  const std::string before = "[GENERAL]\r\nSaveMsg=1\r\n; keep\r\n[MAILBOX-0]\r\nName=a\r\n";
  WriteBytes(path, before);
  {
    ProfileDocument document(path);
    // This write replaces a line, while the next two add keys to sections that already exist. The
    // expected bytes place AutoSave before the "; keep" comment, right after the last key line of
    // GENERAL.
    WriteIni(document, "GENERAL", "SaveMsg", "0");
    WriteIni(document, "GENERAL", "AutoSave", "1");
    WriteIni(document, "MAILBOX-0", "ReplyTo", "返信先");
    // Reads see the pending writes; the file itself is still the old one.
    EXPECT_EQ(ReadIni(document, "GENERAL", "SaveMsg", ""), "0");
    EXPECT_EQ(ReadIni(document, "MAILBOX-0", "ReplyTo", ""), "返信先");
    EXPECT_EQ(ReadBytes(path), before);
    ASSERT_TRUE(document.Commit());
  }
  EXPECT_EQ(ReadBytes(path),
            "[GENERAL]\r\nSaveMsg=0\r\nAutoSave=1\r\n; keep\r\n[MAILBOX-0]\r\nName=a\r\n" +
                ToCp932("ReplyTo=返信先\r\n"));
  // A write of one key goes straight to the file.
  EXPECT_TRUE(WriteIni(path, "GENERAL", "SaveMsg", "1"));
  EXPECT_EQ(ReadIni(path, "GENERAL", "SaveMsg", ""), "1");
}

TEST(ProfileDocument, FailedCommitAndAbandonedDocumentLeaveTheFile) {
  TempDir dir;
  std::string path = dir.File("Tavi.ini");
  WriteBytes(path, "[S]\r\na=1\r\n");
  {
    // The inner scope destroys the document with an edit still pending, which shows that its
    // destructor does not write.
    ProfileDocument document(path);
    WriteIni(document, "S", "a", "2");
  }  // no Commit: nothing is written
  EXPECT_EQ(ReadBytes(path), "[S]\r\na=1\r\n");
  ::chmod(path.c_str(), 0444);
  // Mode 0444 still lets the file be read, so the document loads normally and the trouble appears
  // at Commit.
  ProfileDocument document(path);
  WriteIni(document, "S", "a", "3");
  WriteIni(document, "T", "b", "4");
  EXPECT_FALSE(document.Commit());
  EXPECT_EQ(ReadBytes(path), "[S]\r\na=1\r\n");
  // The edits stay pending: the document still reads them, and a later Commit may succeed.
  EXPECT_EQ(ReadIni(document, "S", "a", ""), "3");
  ::chmod(path.c_str(), 0644);
  // The second try writes both edits made before the failed one: a is replaced in place and
  // section T, which the file did not have, is added at the end.
  ASSERT_TRUE(document.Commit());
  EXPECT_EQ(ReadBytes(path), "[S]\r\na=3\r\n[T]\r\nb=4\r\n");
  // A document of a file in a missing folder fails at Commit and creates nothing.
  ProfileDocument missing(dir.File("gone/Tavi.ini"));
  WriteIni(missing, "S", "a", "1");
  EXPECT_FALSE(missing.Commit());
  EXPECT_FALSE(std::filesystem::exists(dir.File("gone")));
}

TEST(ProfileDocument, CommitWithoutWritesLeavesTheFile) {
  TempDir dir;
  std::string path = dir.File("Tavi.ini");
  // LF line ends and a missing final one are kept on purpose: a Commit that tidied up the file
  // would change these bytes.
  WriteBytes(path, "[S]\na=1");
  ::chmod(path.c_str(), 0444);  // a write would fail
  ProfileDocument document(path);
  EXPECT_EQ(ReadIni(document, "S", "a", ""), "1");
  // With no edit pending, Commit reports success without needing write access.
  EXPECT_TRUE(document.Commit());
  EXPECT_EQ(ReadBytes(path), "[S]\na=1");
}

// Several writes into one document give the same bytes as the same writes done one by one,
// each on the file as the one before left it: the in-memory index never parts from what a
// fresh read of the bytes would find.
struct Step {
  // These are raw CP932 bytes, unlike the UTF-8 names in ReadCase and WriteCase, because they go
  // to the byte functions without conversion. Japanese steps therefore call ToCp932 themselves.
  std::string section, key, value;
};
struct SequenceCase {
  const char* name;
  std::string before;
  std::vector<Step> steps;
};

// Google Test finds this by argument-dependent lookup when it prints a parameter, so it has to
// stay in the namespace of SequenceCase. Without it a failure would show a dump of the object's
// bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class ProfileDocumentSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(ProfileDocumentSequence, MatchesWritesOneByOne) {
  const SequenceCase& c = GetParam();
  TempDir dir;
  const std::string single = dir.File("single.ini"), batched = dir.File("batched.ini");
  WriteBytes(single, c.before);
  WriteBytes(batched, c.before);
  // Created after batched.ini has its contents, so both ways start from the same bytes.
  ProfileDocument document(batched);
  for (const Step& s : c.steps) {
    // The path form works on the file as the previous step left it, which makes single.ini the
    // reference for the document.
    ASSERT_TRUE(WritePrivateProfileBytes(s.section, s.key, s.value, single));
    document.Set(s.section, s.key, s.value);
    // Reads in between see what a read of the file written so far sees.
    EXPECT_EQ(document.Bytes(), ReadBytes(single)) << s.section << "/" << s.key;
    for (const Step& r : c.steps)
      EXPECT_EQ(document.Get(r.section, r.key, "<none>", 1 << 16),
                GetPrivateProfileBytes(r.section, r.key, "<none>", 1 << 16, single))
          << r.section << "/" << r.key;
  }
  ASSERT_TRUE(document.Commit());
  EXPECT_EQ(ReadBytes(batched), ReadBytes(single));
}

// Several cases write text that changes the structure of the file. Key "[X" with value 3 gives the
// line "[X=3", which reads as a header without its bracket, so a later step writes into section
// "X=3". The value "x\r\n[T]\r\ny=2" likewise brings a new section T into being, and the next step
// sets its key y. The document's index has to follow such changes, or the two files part at that
// step.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileDocumentSequence,
    ::testing::Values(
        SequenceCase{"NewKeysInWriteOrder",
                     "[S]\r\na=1\r\n; note\r\n[T]\r\n",
                     {{"S", "b", "2"}, {"S", "c", "3"}, {"s", "B", "4"}, {"T", "x", "5"}}},
        SequenceCase{"NewSectionThenItsKeys",
                     "[S]\r\na=1",
                     {{"N", "k", "1"}, {"n", "l", "2"}, {"S", "b", "3"}, {"N", "k", "4"}}},
        SequenceCase{"DuplicateSectionOnlyFirstCounts",
                     "[S]\r\na=1\r\n[S]\r\nb=2\r\n",
                     {{"S", "b", "3"}, {"S", "a", "4"}, {"S", "b", "5"}}},
        SequenceCase{"KeyWithEqualsSign",
                     "[S]\r\na=1\r\n",
                     {{"S", "a=b", "2"}, {"S", "a", "3"}, {"S", "a=b", "4"}}},
        SequenceCase{"KeyThatIsACommentOrAHeader",
                     "[S]\r\na=1\r\n; tail\r\n[T]\r\nt=1\r\n",
                     {{"S", ";c", "1"},
                      {"S", "d", "2"},
                      {"S", "[X", "3"},
                      {"S", "e", "4"},
                      {"X=3", "f", "5"},
                      {"T", "t", "6"}}},
        SequenceCase{"SectionNameWithBracket",
                     "[a]\r\nk=1\r\n",
                     {{"a]b", "k", "2"}, {"a]b", "k", "3"}, {"a", "k", "4"}}},
        SequenceCase{"LineEndsInsideValuesAndNames",
                     "[S]\r\na=1\r\n",
                     {{"S", "a", "x\r\n[T]\r\ny=2"},
                      {"T", "y", "3"},
                      {"S", "b\nc", "4"},
                      {"S", "c", "5"},
                      {"U\r", "k", "6"}}},
        SequenceCase{"TrailBytesAndCase",
                     ToCp932("[ゾーン]\r\nヂ=1\r\n[GENERAL]\r\nSaveMsg=1\r\n"),
                     {{ToCp932("ゾーン"), ToCp932("ア"), "2"},
                      {"General", "savemsg", "0"},
                      {ToCp932("ゾーン"), ToCp932("ヂ"), "3"},
                      {"general", "New", "x"}}},
        SequenceCase{"LinesBeforeFirstSectionAndLoneEnds",
                     "k=0\n\r[S]\ra=1\rb=2",
                     {{"S", "b", "3"}, {"S", "c", "4"}, {"", "k", "5"}, {"", "k", "6"}}},
        SequenceCase{"EmptyFile", "", {{"S", "a", "1"}, {"S", "b", ""}, {"S", "a", ""}}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

TEST(ProfileValue, UnchangedTextGoesBackWithItsBytes) {
  // Bytes CP932 cannot decode read as replacement characters, and a lone lead byte at the
  // end is dropped from the text; converting such a text back would not give the bytes.
  const std::string odd[] = {"Re\x81\xFF\x80:", "host\x81", "\xE3\x83\xA1\xE3\x83\xBC",
                             "\x80\xA0\xFD", ""};
  for (const std::string& bytes : odd) {
    SCOPED_TRACE(FromCp932(bytes));
    // Built without a path, so the whole round trip happens in memory.
    ProfileDocument document;
    document.Set("S", "k", bytes);
    // Keeps the stored bytes next to the decoded text, so that WriteIniKeeping can later tell
    // whether the text was edited.
    const IniValue loaded = ReadIniValue(document, "S", "k", "");
    EXPECT_EQ(loaded.bytes, bytes);
    EXPECT_EQ(loaded.text, ReadIni(document, "S", "k", ""));
    // The text equals the loaded one, so the original bytes go back as they were, even those the
    // text cannot represent.
    WriteIniKeeping(document, "S", "k", loaded.text, loaded);
    EXPECT_EQ(ReadIniBytes(document, "S", "k", ""), bytes);
    // One added character makes the text differ, and then the whole text is converted. Bytes that
    // did not decode are not recovered in that case, which is why the expected value is ToCp932 of
    // the edited text.
    WriteIniKeeping(document, "S", "k", loaded.text + "x", loaded);
    EXPECT_EQ(ReadIniBytes(document, "S", "k", ""), ToCp932(loaded.text + "x"));
  }
}

}  // namespace
