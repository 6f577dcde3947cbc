// Characters that CP932 cannot hold, typed or pasted into the window's boxes: refused with a
// note at the box, nothing of them saved.
#include "dialogs/cp932input.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "settings_fixture.h"
#include "support/install.h"
#include "support/wait.h"

namespace {

const QString kNote = QString::fromUtf8(kCp932RefusedNote);

// Key presses carrying each character of the text, as a keyboard or an input method that
// sends characters does (QTest's key clicks know ASCII keys only).
void Type(QWidget* box, const QString& text) {
  for (int i = 0; i < text.size(); ++i) {
    const int n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString one = text.mid(i, n);
    i += n - 1;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
  }
}

class Cp932Input : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(install.clientDir.File("Tavi.ini"),
               IniBytes({"[GENERAL]", "ReSubject=Re:", "MailBoxCnt=1", "[MAILBOX-0]", "Name=a",
                         "ReplyTo=a@example.jp"}));
    window = install.StartWindow();
    ASSERT_TRUE(window);
    window->show();
  }
  void TearDown() override {
    QToolTip::hideText();
    if (window) window->SuppressOwnSave = true;
  }
  // The note was shown for the last refusal; it is hidden again for the next check.
  bool NoteShown() {
    const bool shown = QToolTip::isVisible() && QToolTip::text() == kNote;
    QToolTip::hideText();  // hides after a short delay
    EXPECT_TRUE(WaitFor([] { return !QToolTip::isVisible(); }));
    return shown;
  }
  void Paste(QWidget* box, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  }
  std::string Stored(const std::string& section, const std::string& key) const {
    return ReadIni(install.clientDir.File("Tavi.ini"), section, key, "<missing>");
  }

  TestInstall install;
  std::unique_ptr<frmMain> window;
};

}  // namespace

TEST_F(Cp932Input, TypedAndPastedCharactersOutsideCp932AreRefusedAndNothingOfThemSaved) {
  auto* subject = Control<QLineEdit>(window.get(), "txtReSubject");
  auto* replyTo = Control<QLineEdit>(window.get(), "txtReplyTo");
  auto* charsets = Control<QComboBox>(window.get(), "cmbHeadCharset");
  ASSERT_TRUE(subject && replyTo && charsets);
  ASSERT_TRUE(subject->isEnabled() && replyTo->isEnabled());
  ASSERT_EQ(subject->text(), "Re:");

  subject->setFocus();
  subject->end(false);
  Type(subject, QString::fromUtf8("한"));
  EXPECT_TRUE(NoteShown());
  Type(subject, QString::fromUtf8("返信€"));
  EXPECT_EQ(subject->text(), QString::fromUtf8("Re:返信"));
  EXPECT_TRUE(NoteShown());
  Paste(subject, QString::fromUtf8("한글"));
  EXPECT_TRUE(NoteShown());
  Paste(subject, QString::fromUtf8("～済"));  // CP932 holds both
  EXPECT_FALSE(NoteShown());
  EXPECT_EQ(subject->text(), QString::fromUtf8("Re:返信～済"));

  replyTo->setFocus();
  replyTo->end(false);
  Paste(replyTo, QString::fromUtf8("€"));
  EXPECT_TRUE(NoteShown());
  QTest::keyClicks(replyTo, "x");
  EXPECT_EQ(replyTo->text(), "a@example.jpx");

  QLineEdit* charset = charsets->lineEdit();
  ASSERT_TRUE(charset);
  charset->setFocus();
  charset->selectAll();
  Type(charset, QString::fromUtf8("ISO-2022-JP한"));
  EXPECT_TRUE(NoteShown());
  EXPECT_EQ(charset->text(), "ISO-2022-JP");

  Control<QPushButton>(window.get(), "comOK")->click();
  EXPECT_EQ(Stored("GENERAL", "ReSubject"), "Re:返信～済");
  EXPECT_EQ(Stored("GENERAL", "HeadCharset"), "ISO-2022-JP");
  EXPECT_EQ(Stored("MAILBOX-0", "ReplyTo"), "a@example.jpx");
  EXPECT_EQ(ReadBytes(install.clientDir.File("Tavi.ini")).find('?'), std::string::npos);
}

// The box's context menu pastes too: its paste is refused like the paste keys.
TEST_F(Cp932Input, ContextMenuPasteIsRefusedToo) {
  auto* subject = Control<QLineEdit>(window.get(), "txtReSubject");
  ASSERT_TRUE(subject);
  for (const char* clip : {"한", "済"}) {
    SCOPED_TRACE(clip);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(clip));
    subject->setFocus();
    subject->end(false);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(4, 4),
                                subject->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(subject, &menuEvent);
    QMenu* menu = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menu = m;
    ASSERT_NE(menu, nullptr);
    // The entry showing the paste keys.
    QAction* paste = nullptr;
    const QString keys = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* a : menu->actions())
      if (a->text().endsWith("\t" + keys)) paste = a;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
  }
  EXPECT_EQ(subject->text(), QString::fromUtf8("Re:済"));
}

// Only inserted text is looked at: a box whose value the program set with characters CP932
// cannot hold (a loaded value's undecodable bytes) stays editable around them.
TEST_F(Cp932Input, TextSetByTheProgramStaysEditable) {
  auto* subject = Control<QLineEdit>(window.get(), "txtReSubject");
  ASSERT_TRUE(subject);
  const QString loaded = QString::fromUtf8("Re\xEF\xBF\xBD:");
  subject->setText(loaded);
  EXPECT_EQ(subject->text(), loaded);
  subject->setFocus();
  subject->end(false);
  QTest::keyClicks(subject, "x");
  QTest::keyClick(subject, Qt::Key_Home);
  QTest::keyClick(subject, Qt::Key_Delete);
  EXPECT_EQ(subject->text(), QString::fromUtf8("e\xEF\xBF\xBD:x"));
  EXPECT_FALSE(NoteShown());
}

// The input box of the tool's own dialogs is guarded as well.
TEST(Cp932InputBox, TheInputDialogRefusesToo) {
  QtDialogs dialogs;
  QObject scope;
  auto* type = new QTimer(&scope);
  QObject::connect(type, &QTimer::timeout, [type] {
    auto* box = QApplication::activeModalWidget();
    auto* line = box ? box->findChild<QLineEdit*>() : nullptr;
    if (!line) return;
    type->stop();
    line->setFocus();
    line->end(false);
    Type(line, QString::fromUtf8("한b"));
    QMetaObject::invokeMethod(box, "accept");
  });
  type->start(20);
  EXPECT_EQ(dialogs.InputText("名前", "Tavi カスタマイザ [テスト]", "a"),
            std::optional<std::string>("ab"));
}
