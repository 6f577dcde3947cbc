// The real message box behind Dialogs::Message: Enter presses the chosen default button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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
