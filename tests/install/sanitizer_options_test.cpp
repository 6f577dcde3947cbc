// The leak checker's options with a suppressions file in any folder: ./test's options for the
// sanitizer runs, and the copy that a run as another user gets, both reach the sanitizers
// intact when the path holds blanks, colons, commas, quotes or non-ASCII characters.
// The child that shows it leaks one block on purpose, which the suppressions file names: in a
// sanitizer build it ends well only when the file was found and read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>

#include "support/envvar.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;

namespace {

const std::string kSuppressions = std::string(TAVI_SOURCE_DIR) + "/scripts/lsan.supp";

// The shipped suppressions and the child's leak.
std::string SuppressionsWithTheLeak() { return ReadBytes(kSuppressions) + "leak:LeakOnPurpose\n"; }

using Options = std::vector<SanitizerOption>;

// The suppressions file named by the options, "" when there is none or they do not parse.
std::string SuppressionsOf(const std::string& text) {
  const std::optional<Options> options = ParseSanitizerOptions(text);
  if (!options) return "<does not parse>";
  for (const SanitizerOption& option : *options)
    if (option.name == "suppressions") return option.value;
  return "";
}

// The options tavi_lsan_options of scripts/setup.sh gives ./test for a suppressions file.
std::string ShellOptions(const std::string& file, const std::string& spare) {
  QProcess shell;
  shell.start("bash",
              {"-c", "source \"$1/scripts/setup.sh\" && tavi_lsan_options \"$2\" \"$3\"", "bash",
               TAVI_SOURCE_DIR, QString::fromStdString(file), QString::fromStdString(spare)});
  if (!shell.waitForFinished(10000) || shell.exitCode() != 0) return "<shell failed>";
  return shell.readAllStandardOutput().toStdString();
}

struct ChildRun {
  int exitCode = -1;
  std::string err;
};

// The leaking child run with these leak options.
ChildRun RunLeakingChild(const std::string& leakOptions) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0");
  env.insert("LSAN_OPTIONS", QString::fromStdString(leakOptions));
  QProcess child;
  child.setProcessEnvironment(env);
  child.start(TAVI_LEAKING_CHILD, QStringList());
  ChildRun r;
  if (!child.waitForFinished(60000)) {
    child.kill();
    child.waitForFinished();
    return r;
  }
  r.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
  r.err = child.readAllStandardError().toStdString();
  return r;
}

}  // namespace

TEST(SanitizerOptions, ParseAndFormatAsTheSanitizersReadThem) {
  struct Case {
    const char* text;
    std::optional<Options> parsed;
    const char* formatted;  // FormatSanitizerOptions of parsed
  } cases[] = {
      {"suppressions=/src/lsan.supp:print_suppressions=0",
       Options{{"suppressions", "/src/lsan.supp"}, {"print_suppressions", "0"}},
       "suppressions=/src/lsan.supp:print_suppressions=0"},
      {"suppressions='/tmp/a b/ü/lsan.supp':print_suppressions=0",
       Options{{"suppressions", "/tmp/a b/ü/lsan.supp"}, {"print_suppressions", "0"}},
       "suppressions='/tmp/a b/ü/lsan.supp':print_suppressions=0"},
      {"verbosity=1, suppressions=\"/it's a/l.supp\"\tx=",
       Options{{"verbosity", "1"}, {"suppressions", "/it's a/l.supp"}, {"x", ""}},
       "verbosity=1:suppressions=\"/it's a/l.supp\":x="},
      // A quote inside a value is part of it; only a leading one opens a quoted value.
      {"suppressions=/it's/l.supp", Options{{"suppressions", "/it's/l.supp"}},
       "suppressions=/it's/l.supp"},
      {"a='x,y:z'", Options{{"a", "x,y:z"}}, "a='x,y:z'"},
      {"  ", Options{}, ""},
      {"suppressions", std::nullopt, ""},
      {"suppressions=/tmp/a b/lsan.supp", std::nullopt, ""},
      {"suppressions='/tmp/open", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Options> parsed = ParseSanitizerOptions(c.text);
    EXPECT_EQ(parsed, c.parsed);
    if (parsed) {
      EXPECT_EQ(FormatSanitizerOptions(*parsed), c.formatted);
    }
  }
  // A value with both quote characters has no form.
  EXPECT_EQ(FormatSanitizerOptions({{"suppressions", "/it's \"q\"/l.supp"}}), std::nullopt);
}

// ./test's options and the copy for another user, with the file in folders whose names the
// unquoted options would cut; the child ends without a word from the sanitizers.
TEST(SanitizerOptions, ASuppressionsFileInAnyFolderReachesTheSanitizers) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string spare = dir.File("spare");
  fs::create_directories(spare);
  for (const std::string folder : {"a b/ü", "c,d:e", "it's", "it's \"q\""}) {
    SCOPED_TRACE(folder);
    fs::create_directories(dir.File(folder));
    const std::string file = dir.File(folder + "/lsan.supp");
    WriteBytes(file, SuppressionsWithTheLeak());
    const std::string shell = ShellOptions(file, spare);
    const bool bothQuotes = folder.find('"') != std::string::npos;
    const std::string named = SuppressionsOf(shell);
    EXPECT_EQ(named, bothQuotes ? spare + "/lsan.supp" : file) << shell;
    EXPECT_EQ(ReadBytes(named), SuppressionsWithTheLeak());

    SharedTempDir other;
    ASSERT_FALSE(other.path().empty());
    std::optional<std::string> forOther;
    {
      EnvVar lsan("LSAN_OPTIONS", shell);
      forOther = LeakOptionsForOtherUser(other.path());
    }
    ASSERT_TRUE(forOther);
    EXPECT_EQ(ParseSanitizerOptions(*forOther),
              (Options{{"suppressions", other.File("lsan.supp")}, {"print_suppressions", "0"}}));
    // The other user can read the copy, wherever the tests' own files are.
    EXPECT_EQ(RunUnprivileged({}, [&] { return ReadBytes(other.File("lsan.supp")); }),
              SuppressionsWithTheLeak());

    for (const std::string& options : {shell, *forOther}) {
      SCOPED_TRACE(options);
      const ChildRun r = RunLeakingChild(options);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    }
  }
}

TEST(SanitizerOptions, WithoutASuppressionsFileTheOptionsStayAsTheyAre) {
  SharedTempDir other;
  ASSERT_FALSE(other.path().empty());
  for (const char* options : {"", "detect_leaks=0:verbosity=0"}) {
    EnvVar lsan("LSAN_OPTIONS", options);
    EXPECT_EQ(LeakOptionsForOtherUser(other.path()), options);
  }
  {
    EnvVar lsan("LSAN_OPTIONS", nullptr);
    EXPECT_EQ(LeakOptionsForOtherUser(other.path()), "");
  }
  for (const char* options : {"suppressions='/no/such/lsan.supp'", "suppressions='/open"}) {
    EnvVar lsan("LSAN_OPTIONS", options);
    EXPECT_EQ(LeakOptionsForOtherUser(other.path()), std::nullopt) << options;
  }
  EXPECT_FALSE(fs::exists(other.File("lsan.supp")));
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers do stop on the leak without its suppression, and on the faults that the
// quoting and the copy avoid, so the runs above show that the file was found and read.
TEST(SanitizerOptions, TheSanitizersStopOnTheLeakACutPathOrAMissingFile) {
  TempDir dir;
  fs::create_directories(dir.File("a b"));
  WriteBytes(dir.File("a b/lsan.supp"), SuppressionsWithTheLeak());
  struct Case {
    std::string options;
    const char* error;
  } cases[] = {
      {"suppressions='" + kSuppressions + "'", "detected memory leaks"},
      {"suppressions=" + dir.File("a b/lsan.supp"), "expected '=' in LSAN_OPTIONS"},
      {"suppressions='" + dir.File("missing.supp") + "'", "failed to read suppressions file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const ChildRun r = RunLeakingChild(c.options);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
}
#endif
