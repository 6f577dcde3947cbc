// Page 3 送受信: the mail flags, the loose fields below them and the accounts' Reply-To.
#include "pages/pagekit.h"
#include "pages/pages.h"

namespace pages {

// The keyboard order of the page's own controls, between the tab strip and the bottom bar.
const char SendReceivePage::kKeyboardOrder[] =
    "lstMail,chkSendHelo,txtSendHelo,chkReSubject,txtReSubject,"
    "cmbPopBeforeSmtpIsLoginOnly,txtPopBeforeSmtpWait,cmbAccount,chkReplyTo,txtReplyTo";

SendReceivePage::SendReceivePage(QWidget* container) : Page(container, 3) {
  Kit k(this);
  QGroupBox* f8 = AddFrame(k.Frame(Indexed("Frame1", 8), U("送受信関係"), 2, 140));
  Kit a(f8);
  lstMail = a.CheckList("lstMail", 8, 16, 403, 118);

  // The loose controls below the frame: a caption on the left, its field on the right.
  constexpr int xField = 274, wField = 137, wCaption = 264;
  int y = 146;
  chkSendHelo =
      k.Check("chkSendHelo", U("SMTPの HELO に付加する文字列を指定  >>"), 8, y + 1, wCaption);
  txtSendHelo = k.Text("txtSendHelo", xField, y, wField);
  y += 22;
  chkReSubject =
      k.Check("chkReSubject", U("返信時のSubjectに付加する文字列を指定 >>"), 8, y + 1, wCaption);
  txtReSubject = k.Text("txtReSubject", xField, y, wField);
  y += 22;
  // This list's entries are longer than the fields beside it, so it starts a little earlier.
  QLabel* popAuth = k.Label("cmbPopBeforeSmtpIsLoginOnly_Label",
                            U("POP before SMTP 使用時の認証方法 >>"), 8, y + 2, 248);
  cmbPopBeforeSmtpIsLoginOnly = k.Combo("cmbPopBeforeSmtpIsLoginOnly", 258, y, 153);
  popAuth->setBuddy(cmbPopBeforeSmtpIsLoginOnly);
  y += 22;
  const QLabel* popWait = k.Label("txtPopBeforeSmtpWait_Label",
                                  U("POP before SMTP で認証後の待ち時間 >>"), 8, y + 2, wCaption);
  txtPopBeforeSmtpWait = k.Text("txtPopBeforeSmtpWait", xField, y, 60);
  k.Label("txtPopBeforeSmtpWait_Unit", "ms", xField + 64, y + 2, 30);
  y += 26;
  QLabel* account = k.Label("cmbAccount_Label", U("アカウント毎設定："), 8, y + 2, 110);
  cmbAccount = k.Combo("cmbAccount", 120, y, 291);
  account->setBuddy(cmbAccount);
  y += 22;
  chkReplyTo =
      k.Check("chkReplyTo", U("指定されていない場合に付加する Reply-To >>"), 8, y + 1, 270);
  txtReplyTo = k.Text("txtReplyTo", 280, y, 131);

  NameAfter(lstMail, f8->title());
  NameAfter(txtSendHelo, chkSendHelo->text());
  NameAfter(txtReSubject, chkReSubject->text());
  NameAfter(cmbPopBeforeSmtpIsLoginOnly, popAuth->text());
  NameAfter(txtPopBeforeSmtpWait, popWait->text());
  NameAfter(cmbAccount, account->text());
  NameAfter(txtReplyTo, chkReplyTo->text());
}

}  // namespace pages
