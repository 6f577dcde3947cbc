// Shared helpers of the address book tests: temporary client folders, CP932 text, files.
#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "addressbook/exchange.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "support/scripted_dialogs.h"

// UTF-8 source text as the CP932 bytes the files hold.
inline std::string Sj(const std::string& utf8) { return ToCp932(utf8); }

inline std::string Fixture(const std::string& name) {
  return std::string(TAVI_FIXTURES) + "/addressbook/" + name;
}

inline std::string Slurp(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(path, bytes)) << path;
  return bytes;
}

inline void Put(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(WriteFileAtomic(path, bytes)) << path;
}

// A client folder, a definition file with the shipped headings and recipes, and scripted
// dialogs, all fresh for every test.
class ExchangeTest : public ::testing::Test {
 protected:
  // Names of every entry in the client folder, sorted.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder = dir_.path().toStdString() + "/";
    definition = folder + "TaviCust.opt";
    WriteDefinition("表示名", "電子メール アドレス", "メモ", "表示名,\\ <,電子メール アドレス,\\>",
                    "メモ");
  }
  void WriteDefinition(const std::string& name, const std::string& address,
                       const std::string& subject, const std::string& to,
                       const std::string& comment) {
    Put(definition, Sj("[General]\r\nVer=10402\r\n[AddtoCsv]\r\nName=" + name +
                       "\r\nAddress=" + address + "\r\nSubject=" + subject +
                       "\r\n[CsvtoAdd]\r\nTo=" + to + "\r\nSubject=" + comment + "\r\n"));
  }
  AddressExchange Exchange(bool oldChecked = false) {
    return {folder, oldChecked, definition, &dialogs};
  }
  std::string Lst() const { return folder + "Address.lst"; }
  std::string Dat() const { return folder + "Address.dat"; }

  QTemporaryDir dir_;
  std::string folder;
  std::string definition;
  ScriptedDialogs dialogs;
};

// The one message a Click ended with.
inline void ExpectLastMessage(const ScriptedDialogs& dialogs, const std::string& text,
                              const std::string& title, MsgIcon icon) {
  auto messages = dialogs.Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().text, text);
  EXPECT_EQ(messages.back().title, title);
  EXPECT_EQ(messages.back().icon, icon);
  EXPECT_EQ(messages.back().buttons, MsgButtons::Ok);
}
