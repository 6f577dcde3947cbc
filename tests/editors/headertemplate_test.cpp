// The viewer header template: the expansion table, the samples from the definition file, the menu.
#include "editors/headertemplate.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include "editors_fixture.h"
#include "pages/pagekit.h"
#include "profile/ini.h"

namespace {

// Checks the expansion of the viewer header template: first over fixed samples, then over samples
// read from a definition file, and last through the window's menu, template box and preview. The
// window test reads its expected samples from the window's own definition file. Expanded text
// breaks its lines with CR LF, while the preview's plain text comes back with LF alone, so the
// tests expect different line ends.
const HeaderSamples kSamples = {"FROM", "TO", "CC", "SUBJ", "DATE", "MSGID"};

}  // namespace

TEST(HeaderTemplate, ExpansionTable) {
  struct Case {
    const char* templateText;
    const char* expected;
  };
  // Runs of markers pair up from the left: "%%%f" is an escaped percent and then the token, giving
  // "%FROM", while "%%f" is an escaped percent and a plain f.
  const Case cases[] = {
      {"", ""},
      {"%f\\n%s", "FROM\r\nSUBJ"},
      {"%f %t %c %s %d %i", "FROM TO CC SUBJ DATE MSGID"},
      {"100%%", "100%"},
      {"%%%f", "%FROM"},
      {"%%f", "%f"},
      {"C:\\\\new", "C:\\new"},
      {"\\\\n", "\\n"},
      {"a\\tb", "a\tb"},
      {"%F %x % \\ end\\", "%F %x % \\ end\\"},
      {"%", "%"},
      {"\\", "\\"},
      {"%%%%", "%%"},
      {"\\\\\\n", "\\\r\n"},
      {"[%s]", "[SUBJ]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpandHeaderTemplate(c.templateText, kSamples), c.expected) << c.templateText;
}

TEST(HeaderTemplate, SamplesAreSubjectToTheLaterSteps) {
  HeaderSamples samples = kSamples;
  // The sender brings a token and an escape of its own, and both are still expanded afterwards,
  // giving "<TO>" and a line break.
  samples.from = "<%t>\\n";
  samples.subject = "%f";  // "%f" was replaced before the subject went in
  EXPECT_EQ(ExpandHeaderTemplate("%f|%s", samples), "<TO>\r\n|%f");
}

TEST(HeaderTemplate, SamplesComeFromTheDefinitionFileAtEveryCall) {
  TempDir dir;
  const std::string definition = dir.File("TaviCust.opt");
  WriteBytes(definition, Cp932Lines("[General]\nVer=10402\n[Sample]\nFrom=山田 <y@example.jp>\n"
                                    "Subject=件名\nDate=today\nMessageID=<id@x>\nTo=to\nCc=cc\n"));
  EXPECT_EQ(ExpandHeaderTemplate("From: %f\\tSubject: %s", definition),
            "From: 山田 <y@example.jp>\tSubject: 件名");
  // Samples kept from the first call would still give the old subject here.
  ASSERT_TRUE(WriteIni(definition, "Sample", "Subject", "変更後"));
  EXPECT_EQ(ExpandHeaderTemplate("%s", definition), "変更後");

  // Without the section, and then without the file, each token expands to nothing and only the
  // brackets are left.
  WriteBytes(definition, Cp932Lines("[General]\nVer=10402\n"));
  EXPECT_EQ(ExpandHeaderTemplate("[%s]", definition), "[]");
  EXPECT_EQ(ExpandHeaderTemplate("[%f%t%c%s%d%i]", dir.File("missing.opt")), "[]");
}

TEST_F(EditorsTest, HeaderMenuInsertsAndThePreviewFollowsEveryChange) {
  auto* menu = Find<QMenu>("menuHead");
  auto* box = Find<QLineEdit>("txtViewFileHeader");
  auto* preview = Find<QPlainTextEdit>("txtViewFileHeaderPre");
  ASSERT_TRUE(menu && box && preview);
  box->setEnabled(true);

  const std::vector<std::pair<std::string, std::string>> entries = {
      {"From", "%f"},       {"To", "%t"},    {"Cc", "%c"},    {"Subject", "%s"}, {"Date", "%d"},
      {"Message-ID", "%i"}, {"改行", "\\n"}, {"タブ", "\\t"}, {"%", "%%"},       {"\\", "\\\\"},
  };
  ASSERT_EQ(menu->actions().size(), 10);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    QAction* action =
        menu->findChild<QAction*>(pages::Indexed("menuHeadHead", static_cast<int>(k)));
    ASSERT_NE(action, nullptr) << k;
    EXPECT_EQ(action->text().toStdString(), entries[k].first) << k;
    box->setText("<>");
    // With nothing selected the entry goes in between the brackets: "%f" gives "<%f>" with the
    // caret at 1 + 2 = 3.
    box->setSelection(1, 0);
    box->setCursorPosition(1);
    action->trigger();
    EXPECT_EQ(box->text().toStdString(), "<" + entries[k].second + ">") << k;
    EXPECT_EQ(box->cursorPosition(), 1 + static_cast<int>(entries[k].second.size())) << k;
  }

  // The shipped definition file's samples; "改行" breaks the preview's line.
  const std::string from = ReadIni(window->DefinitionFilePath, "Sample", "From", "");
  const std::string subject = ReadIni(window->DefinitionFilePath, "Sample", "Subject", "");
  ASSERT_FALSE(from.empty());
  box->setText("%f");
  box->setCursorPosition(2);
  // Entry 6 adds the line break escape. The insert that follows lands behind it only if the entry
  // moved the caret.
  window->findChild<QAction*>("menuHeadHead(6)")->trigger();
  box->insert("%s");
  EXPECT_EQ(box->text().toStdString(), "%f\\n%s");
  EXPECT_EQ(preview->toPlainText().toStdString(), from + "\n" + subject);

  // Selected text is replaced.
  box->setText("Subject: XX");
  // Selects "XX", the two characters from position 9.
  box->setSelection(9, 2);
  window->findChild<QAction*>("menuHeadHead(3)")->trigger();
  EXPECT_EQ(box->text().toStdString(), "Subject: %s");
  EXPECT_EQ(preview->toPlainText().toStdString(), "Subject: " + subject);

  box->setText("");
  EXPECT_EQ(preview->toPlainText().toStdString(), "");
}
