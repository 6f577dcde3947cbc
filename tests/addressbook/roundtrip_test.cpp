// Export then import with matching headings and recipes gives the same entries back.
#include <utility>
#include <vector>

#include "abtest.h"
#include "addressbook/bookformat.h"

namespace {

class RoundTripTest : public ExchangeTest {
 protected:
  std::string Csv() const { return folder + "book.csv"; }
  std::string ExportThenImport(bool newFormat) {
    std::string book = newFormat ? Lst() : Dat();
    dialogs.AnswerText(Csv());
    EXPECT_TRUE(ExportAddressBook(Exchange()));
    std::string csv = Slurp(Csv());
    dialogs.Answer(MsgResult::Yes);
    dialogs.AnswerText(Csv());
    dialogs.AnswerPreview(true);
    EXPECT_TRUE(ImportAddressBook(Exchange()));
    EXPECT_EQ(Slurp(book + ".bak").empty(), false);
    return csv;
  }
};

// Entries written as a name and an address in angle brackets come back byte for byte.
TEST_F(RoundTripTest, CanonicalBooksComeBackByteForByte) {
  for (bool newFormat : {true, false}) {
    std::remove(Lst().c_str());
    std::remove(Dat().c_str());
    std::string book;
    auto add = newFormat ? AppendNewFormatRecord : AppendOldFormatRecord;
    add(book, Sj("山田 太郎 <taro@example.jp>"), Sj("友人"));
    add(book, Sj("表示ソ <so@example.jp>"), "");
    add(book, Sj("ＡＢＣ商事 <info@abc.example.jp>"), Sj("取引先 (営業)"));
    Put(newFormat ? Lst() : Dat(), book);
    ExportThenImport(newFormat);
    EXPECT_EQ(Slurp(newFormat ? Lst() : Dat()), book) << (newFormat ? "new" : "old");
  }
}

// Any other book comes back as the same name, address and comment of every entry that has an
// address: its second export equals its first.
TEST_F(RoundTripTest, OtherBooksKeepEveryEntryThatHasAnAddress) {
  for (bool newFormat : {true, false}) {
    std::remove(Lst().c_str());
    std::remove(Dat().c_str());
    Put(newFormat ? Lst() : Dat(), Slurp(Fixture(newFormat ? "export_new.lst" : "export_old.dat")));
    std::string first = ExportThenImport(newFormat);
    dialogs.AnswerText(Csv());
    EXPECT_TRUE(ExportAddressBook(Exchange()));
    EXPECT_EQ(first, Slurp(Fixture(newFormat ? "export_new.csv" : "export_old.csv")));
    // An address beginning with a TAB comes back as " <" TAB address ">", and in Address.lst
    // that TAB separates the comment: such an entry cannot survive the new format.
    std::string expected = first;
    if (newFormat) {
      const std::string tabLine = ",\tleading-tab@example.jp,\r\n";
      ASSERT_NE(expected.find(tabLine), std::string::npos);
      expected.erase(expected.find(tabLine), tabLine.size());
    }
    EXPECT_EQ(Slurp(Csv()), expected) << (newFormat ? "new" : "old");
  }
}

// A book of texts CP932 holds comes back byte for byte through a vCard file and through the
// UTF-8 CSV (whose commas in names and comments become full-width as in the client's CSV).
TEST_F(RoundTripTest, VCardAndUtf8CsvComeBackByteForByte) {
  struct Case {
    int filter;
    const char* file;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  const std::vector<Case> cases = {
      {3,
       "book.vcf",
       {{"山田 太郎 <taro@example.jp>", "友人、同僚; 営業部\\本社"},
        {"表示ソ <so@example.jp>", ""},
        {"\"Doe, John\" <john@example.com>", "Golf, Tennis"},
        {"bare@example.jp", "名前なし\n2行目"},
        {"ＡＢＣ商事 <info@abc.example.jp>", "取引先 (営業)"}}},
      {2,
       "book.csv",
       {{"山田 太郎 <taro@example.jp>", "友人"},
        {"表示ソ <so@example.jp>", ""},
        {"ＡＢＣ商事 <info@abc.example.jp>", "取引先 (営業)"}}},
  };
  for (const Case& c : cases) {
    for (bool newFormat : {true, false}) {
      std::remove(Lst().c_str());
      std::remove(Dat().c_str());
      std::string book;
      for (auto& [addressText, comment] : c.entries)
        (newFormat ? AppendNewFormatRecord : AppendOldFormatRecord)(book, Sj(addressText),
                                                                    Sj(comment));
      const std::string path = newFormat ? Lst() : Dat();
      Put(path, book);
      dialogs.Clear();
      dialogs.AnswerFile(folder + c.file, c.filter);
      EXPECT_TRUE(ExportAddressBook(Exchange()));
      dialogs.Answer(MsgResult::Yes);
      dialogs.AnswerText(folder + c.file);
      dialogs.AnswerPreview(true);
      EXPECT_TRUE(ImportAddressBook(Exchange()));
      EXPECT_EQ(Slurp(path), book) << c.file << (newFormat ? " new" : " old");
      EXPECT_EQ(Slurp(path + ".bak"), book) << c.file;
    }
  }
}

}  // namespace
