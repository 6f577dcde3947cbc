// The exported cards read by a vCard reader of its own: Debian's python3-vobject.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "addressbook/exchange.h"
#include "addressbook/vcard.h"
#include "exchangetest.h"
#include "platform/codepage.h"
#include "support/scripted_dialogs.h"

namespace {

using addressbook_text::kExportVCard;

// One line per card: FN, the EMAIL values joined by blanks, NOTE (line ends as "\n"),
// separated by TABs; given name and family name of N as a fourth and fifth field.
constexpr const char* kReader = R"(
import sys, vobject
with open(sys.argv[1], encoding='utf-8', newline='') as f:
    for card in vobject.readComponents(f.read()):
        note = card.note.value.replace('\n', '\\n') if hasattr(card, 'note') else ''
        emails = ' '.join(e.value for e in card.contents.get('email', []))
        print('\t'.join([card.fn.value, emails, note, card.n.value.given, card.n.value.family]))
)";

// Reads the file with python3-vobject and compares its lines.
void ExpectVobjectReads(const std::string& path, const std::vector<std::string>& expected) {
  // Debian's interpreter, where python3-vobject installs; a missing module fails the test.
  QProcess python;
  python.start("/usr/bin/python3", {"-c", kReader, QString::fromStdString(path)});
  ASSERT_TRUE(python.waitForFinished(60000)) << "python3 did not run";
  const std::string errors = python.readAllStandardError().toStdString();
  ASSERT_EQ(python.exitCode(), 0) << errors;
  std::vector<std::string> lines;
  for (const QByteArray& line : python.readAllStandardOutput().split('\n'))
    if (!line.isEmpty()) lines.push_back(line.toStdString());
  EXPECT_EQ(lines, expected) << errors;
}

TEST(VobjectTest, ReadsTheExportedCards) {
  const std::vector<ContactEntry> entries = {
      {"山田 太郎", "taro@example.jp", "友人, 会社の同僚; 営業部\n本社 3F \\ 別館"},
      {"Doe, John", "john@example.com", ""},
      {"ＡＢＣ商事株式会社 営業本部 第一営業部 第二課 課長補佐 兼 広報担当 山田花子",
       "long@example.jp", std::string(120, 'x') + "備考" + std::string(80, 'y')},
      {"", "anon@example.com", "名前なし"},
  };
  const std::vector<std::string> expected = {
      "山田 太郎\ttaro@example.jp\t友人, 会社の同僚; 営業部\\n本社 3F \\ 別館\t太郎\t山田",
      "Doe, John\tjohn@example.com\t\tJohn\tDoe",
      "ＡＢＣ商事株式会社 営業本部 第一営業部 第二課 課長補佐 兼 広報担当 山田花子\tlong@"
      "example.jp\t" +
          std::string(120, 'x') + "備考" + std::string(80, 'y') +
          "\t\tＡＢＣ商事株式会社 営業本部 第一営業部 第二課 課長補佐 兼 広報担当 山田花子",
      "anon@example.com\tanon@example.com\t名前なし\t\t",
  };
  std::string cards;
  for (const ContactEntry& e : entries) AppendVCard(cards, e);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.path().toStdString() + "/book.vcf";
  ASSERT_TRUE(WriteFileAtomic(path, cards));
  ExpectVobjectReads(path, expected);
}

// The export's vCard file type: one card per entry that has an address.
TEST(VobjectTest, ReadsTheExportedBook) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = dir.path().toStdString() + "/";
  ASSERT_TRUE(
      WriteFileAtomic(folder + "Address.lst", ToCp932("山田 太郎 <taro@example.jp>\t友人, 同僚\r\n"
                                                      "no address\r\n"
                                                      "\"Doe, John\" <john@example.com>\r\n")));
  ScriptedDialogs dialogs;
  dialogs.AnswerFile(folder + "book.vcf", kExportVCard);
  ASSERT_TRUE(ExportAddressBook({folder, false, folder + "TaviCust.opt", &dialogs}));
  ExpectVobjectReads(folder + "book.vcf", {"山田 太郎\ttaro@example.jp\t友人, 同僚\t太郎\t山田",
                                           "Doe, John\tjohn@example.com\t\tJohn\tDoe"});
}

}  // namespace
