// One Wine prefix per test run, made in a temporary folder.
#include "wine/wineenv.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <filesystem>

#include "platform/process.h"
#include "support/tempdir.h"
#include "support/wait.h"
#include "wine/wineprefix.h"

namespace {

// Empty until PrefixEnvironment::SetUp names the folder. RunInPrefix, FreshExports and TestPrefix
// all read it, so they give a usable path only once the tests have started.
std::string gPrefix;

class PrefixEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    home_ = std::make_unique<TempDir>();
    // Wine and the desktop tools keep their own files below HOME and the XDG folders: all
    // of them temporary here.
    for (const char* dir : {"config", "data", "cache"})
      std::filesystem::create_directories(home_->File(dir));
    // Set in this process, not only for one child, so the code under test and the programs it
    // starts see the same folders. It must come before wineboot, which already writes below them.
    setenv("HOME", home_->path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", home_->File("config").c_str(), 1);
    setenv("XDG_DATA_HOME", home_->File("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", home_->File("cache").c_str(), 1);
    gPrefix = home_->File("prefix");
    setenv("WINEPREFIX", gPrefix.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    // No Mono or Gecko installer: nothing here needs them, and they would be fetched.
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    int code = -1;
    RunInPrefix("wineboot", {"-i"}, &code);
    // Waits for the wineserver to end, which is when the registry is fully on disk, before the
    // prefix is judged.
    RunInPrefix("wineserver", {"-w"}, &code);
    ASSERT_TRUE(WinePrefixUsable(gPrefix)) << "wineboot -i made no prefix in " << gPrefix;
    // Exported before a test can change the keys; RestoreFreshMailKeys imports these files.
    for (const auto& [key, file] : FreshExports()) {
      RunInPrefix("wine", {"reg", "export", key, "Z:" + file, "/y"}, &code);
      ASSERT_EQ(code, 0) << key;
    }
  }
  static std::vector<std::pair<std::string, std::string>> FreshExports() {
    // Next to the prefix, not in it: a prefix /tmp/t/prefix gives /tmp/t/prefix-mail.reg.
    return {{"HKLM\\Software\\Clients\\Mail", gPrefix + "-mail.reg"},
            {"HKLM\\Software\\Classes\\mailto", gPrefix + "-mailto.reg"}};
  }
  void TearDown() override {
    // The server goes first, since it still holds files in the folder removed next.
    RunInPrefix("wineserver", {"-k"});
    home_.reset();
  }

 private:
  std::unique_ptr<TempDir> home_;
};

// Runs during static initialization, ahead of RUN_ALL_TESTS; GoogleTest owns and deletes the
// object.
[[maybe_unused]] auto* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new PrefixEnvironment);

}  // namespace

const std::string& TestPrefix() { return gPrefix; }

std::string HelperPath() { return std::string(TAVI_BINARY_DIR) + "/tavi_reghelper.exe"; }
std::string StandInClientPath() { return std::string(TAVI_BINARY_DIR) + "/tavi_winclient.exe"; }

std::string RunInPrefix(const std::string& program, const std::vector<std::string>& args,
                        int* exitCode) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Laid over the environment as it is at this call, so a variable a test has just set reaches the
  // program unless an entry here replaces it.
  for (const auto& [name, value] : WineEnvironment(gPrefix))
    env.insert(QString::fromStdString(name), QString::fromStdString(value));
  p.setProcessEnvironment(env);
  p.setStandardErrorFile(QProcess::nullDevice());
  QStringList list;
  for (const auto& a : args) list << QString::fromStdString(a);
  p.start(QString::fromStdString(program), list);
  // Ten seconds to start, five minutes to finish; past either the result is "" and the code -1. A
  // program that ends with an error still returns its output.
  if (!p.waitForStarted(10000) || !p.waitForFinished(300000)) {
    p.kill();
    p.waitForFinished();
    if (exitCode) *exitCode = -1;
    return {};
  }
  if (exitCode) *exitCode = p.exitCode();
  QByteArray out = p.readAllStandardOutput();
  return std::string(out.constData(), static_cast<std::size_t>(out.size()));
}

std::string RegQuery(const std::string& key, const std::string* name) {
  std::vector<std::string> args{"reg", "query", key};
  if (name && !name->empty()) {
    args.push_back("/v");
    args.push_back(*name);
  } else {
    args.push_back("/ve");
  }
  return RunInPrefix("wine", args);
}

std::string WaitForFile(const std::string& path, int ms) {
  std::string bytes;
  WaitFor(
      [&] {
        bytes = ReadBytes(path);
        // A newline marks the line as written whole. On timeout the last read is returned, which
        // may be "<missing>" or a partial line.
        return bytes != "<missing>" && bytes.find('\n') != std::string::npos;
      },
      ms, 100);
  return bytes;
}

void RestoreFreshMailKeys() {
  for (const auto& [key, file] : PrefixEnvironment::FreshExports()) {
    // An import only merges, so values a test added would survive without this delete. Its exit
    // code is ignored because the key may already be gone.
    RunInPrefix("wine", {"reg", "delete", key, "/f"});
    int code = -1;
    RunInPrefix("wine", {"reg", "import", "Z:" + file}, &code);
    EXPECT_EQ(code, 0) << key;
  }
}
