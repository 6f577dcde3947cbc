// The real message box behind Dialogs::Message: Enter presses the chosen default button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "common/dialogs.h"

namespace {

struct EnterCase {
  MsgButtons buttons;
  MsgDefault defaultButton;
  MsgResult answer;                     // what Enter gives
  QMessageBox::StandardButton pressed;  // the button that has the focus and is the default
};

TEST(QtMessage, EnterPressesTheDefaultButton) {
  const EnterCase cases[] = {
      {MsgButtons::Ok, MsgDefault::Button1, MsgResult::Ok, QMessageBox::Ok},
      {MsgButtons::Ok, MsgDefault::Button2, MsgResult::Ok,
       QMessageBox::Ok},  // no second: the first
      {MsgButtons::OkCancel, MsgDefault::Button1, MsgResult::Ok, QMessageBox::Ok},
      {MsgButtons::OkCancel, MsgDefault::Button2, MsgResult::Cancel, QMessageBox::Cancel},
      {MsgButtons::YesNo, MsgDefault::Button1, MsgResult::Yes, QMessageBox::Yes},
      {MsgButtons::YesNo, MsgDefault::Button2, MsgResult::No, QMessageBox::No},
      {MsgButtons::YesNoCancel, MsgDefault::Button1, MsgResult::Yes, QMessageBox::Yes},
      {MsgButtons::YesNoCancel, MsgDefault::Button2, MsgResult::No, QMessageBox::No},
      {MsgButtons::YesNoCancel, MsgDefault::Button3, MsgResult::Cancel, QMessageBox::Cancel},
  };
  QtDialogs dialogs;
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.pressed));
    bool focused = false, byDefault = false;
    QObject scope;
    auto* press = new QTimer(&scope);
    // Enter goes where the keyboard is: the focused button, as the user's key would.
    QObject::connect(press, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      press->stop();
      QWidget* target = box->focusWidget() ? box->focusWidget() : box;
      focused = target == box->button(c.pressed);
      byDefault = box->defaultButton() == box->button(c.pressed);
      QTest::keyClick(target, Qt::Key_Return);
    });
    press->start(10);
    EXPECT_EQ(dialogs.Message("本文", "題", MsgIcon::Question, c.buttons, c.defaultButton),
              c.answer);
    EXPECT_TRUE(focused);
    EXPECT_TRUE(byDefault);
  }
}

}  // namespace

namespace {

// What the box shows and answers, taken from the box while it is up.
struct AnsweredBox {
  QStringList texts;    // the buttons' texts, left to right as laid out
  QString defaultText;  // the default button's text
  MsgResult answer{};
  bool timedOut = false;  // the box never took the key
};

AnsweredBox Answer(MsgButtons buttons, const std::function<void(QMessageBox*)>& press) {
  AnsweredBox seen;
  QObject scope;
  auto* timer = new QTimer(&scope);
  int ticks = 0;
  // The key goes to the box once it is the active window (access keys need that); until the
  // box is gone it is pressed again on each tick, so a key that arrived too early on a busy
  // machine is not lost. A box that never answers is closed after a while: the test fails
  // instead of waiting for ever.
  QObject::connect(timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (seen.texts.isEmpty()) {
      for (QAbstractButton* b : box->buttons()) seen.texts << b->text();
      seen.texts.sort();
      if (box->defaultButton()) seen.defaultText = box->defaultButton()->text();
    }
    if (++ticks > 1000) {
      seen.timedOut = true;
      box->done(QMessageBox::NoButton);
      return;
    }
    box->activateWindow();
    QApplication::setActiveWindow(box);
    if (QApplication::activeWindow() != box) return;
    press(box);
  });
  timer->start(10);
  QtDialogs dialogs;
  seen.answer = dialogs.Message("本文", "題", MsgIcon::Question, buttons);
  return seen;
}

}  // namespace

// The save question and the question before a save over a changed file: Cancel is Enter's and
// Esc's answer, every other button has an access key.
TEST(QtMessage, TheQuestionsBeforeDroppingOrOverwritingAnswerByTheirAccessKeys) {
  struct Case {
    MsgButtons buttons;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    MsgResult answer;
  };
  const Case cases[] = {
      {MsgButtons::SaveDiscardCancel, Qt::Key_Return, Qt::NoModifier, MsgResult::Cancel},
      {MsgButtons::SaveDiscardCancel, Qt::Key_Escape, Qt::NoModifier, MsgResult::Cancel},
      {MsgButtons::SaveDiscardCancel, Qt::Key_S, Qt::AltModifier, MsgResult::Yes},
      {MsgButtons::SaveDiscardCancel, Qt::Key_N, Qt::AltModifier, MsgResult::No},
      {MsgButtons::ReloadOverwriteReviewCancel, Qt::Key_Return, Qt::NoModifier, MsgResult::Cancel},
      {MsgButtons::ReloadOverwriteReviewCancel, Qt::Key_Escape, Qt::NoModifier, MsgResult::Cancel},
      {MsgButtons::ReloadOverwriteReviewCancel, Qt::Key_R, Qt::AltModifier, MsgResult::Reload},
      {MsgButtons::ReloadOverwriteReviewCancel, Qt::Key_O, Qt::AltModifier, MsgResult::Overwrite},
      {MsgButtons::ReloadOverwriteReviewCancel, Qt::Key_D, Qt::AltModifier, MsgResult::Review},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    const AnsweredBox seen = Answer(c.buttons, [&](QMessageBox* box) {
      QWidget* target = box->focusWidget() ? box->focusWidget() : box;
      QTest::keyClick(target, c.key, c.modifiers);
    });
    EXPECT_FALSE(seen.timedOut);
    EXPECT_EQ(seen.answer, c.answer);
    EXPECT_EQ(seen.defaultText, QString::fromUtf8("キャンセル"));
    const QStringList expected =
        c.buttons == MsgButtons::SaveDiscardCancel
            ? QStringList{"キャンセル", "保存(&S)", "保存しない(&N)"}
            : QStringList{"キャンセル", "上書き(&O)", "再読み込み(&R)", "変更の確認(&D)"};
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(seen.texts, sorted);
  }
}
