// Export then import with matching headings and recipes gives the same entries back.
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

}  // namespace
