// The information page on a started frmMain: its controls and texts, the links, the panel edge and
// Online Check.
#include "shell/infopage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QUrl>
#include <map>

#include "dialogs/controls.h"
#include "pages/pagekit.h"
#include "support/install.h"
#include "versioncheck/frmvercheck.h"

// Each test drives the information panel of a main window that was started on an installation
// whose own settings name a proxy. Before the window is made, handlers for five URL schemes are
// pointed at a recorder, so a clicked link ends up in a list instead of a browser or mail program.
// Controls are looked up by object name, and clicks reach the link rows as mouse events sent
// straight to the widget. The version check dialog goes to a callback that the test sets, so
// nothing waits for a user. Places and edge lines are compared as literal pixel coordinates.
class LinkRecorder : public QObject {
  Q_OBJECT
 public:
  // Addresses in the order they were opened, with repeats kept, so a click that fires twice shows
  // up as an extra entry.
  std::vector<std::string> opened;
 public slots:
  // QDesktopServices calls this by its name as a string, so it must stay a slot named Open that
  // takes a QUrl; a rename would still compile.
  void Open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }
};

namespace {

// The alpha byte is forced to 0xFF because qRgb() and QColor::rgb() return opaque values;
// 0x003653A9 becomes 0xFF3653A9 and compares equal.
QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

// file and ftp are here so that an address that should be refused is recorded if it gets through;
// without a handler it would go to the desktop and the list would stay empty.
constexpr const char* kSchemes[] = {"http", "https", "mailto", "file", "ftp"};

class InfoPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, &links, "Open");
    // Written before the window starts, since the Online Check test expects this host and port
    // back as "proxy.example:3128".
    install.WriteReadyOwnIni("Host=proxy.example\r\nPort=3128\r\n");
    window = install.MakeWindow();
    ASSERT_EQ(window->Startup(), StartupResult::Ready);
    picInfo = Control<QWidget>(window.get(), "picInfo");
    ASSERT_TRUE(picInfo);
  }
  void TearDown() override {
    // The handlers are registered for the whole process while the recorder is a member of the
    // fixture, so they are taken off before it is destroyed.
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
  }
  QWidget* At(const QString& name) { return Control<QWidget>(picInfo, name); }
  std::string Text(const QString& name) {
    if (auto* memo = Control<QPlainTextEdit>(picInfo, name))
      return memo->toPlainText().toStdString();
    if (auto* line = Control<QLineEdit>(picInfo, name)) return line->text().toStdString();
    return "<none>";
  }
  // Sends the press and the release directly, so the window need not be shown. The point (4, 4)
  // lies left of the address box, which starts at x 24, so a click on a row hits its picture part.
  void Click(QWidget* w) {
    const QPointF p(4, 4);
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
  }

  LinkRecorder links;
  TestInstall install;
  // Declared after the recorder and the installation, so it is destroyed before both.
  std::unique_ptr<frmMain> window;
  // Points into the window's widget tree, so it is valid only as long as the window is.
  QWidget* picInfo = nullptr;
};

TEST_F(InfoPageTest, EveryControlInItsPlaceWithItsTooltip) {
  EXPECT_EQ(picInfo->parentWidget()->objectName(), "picTable(9)");
  const struct {
    QString name;
    QRect place;
    const char* tip;
  } controls[] = {
      {"imgMeIcon", {32, 32, 32, 32}, "当ソフトのアイコンです"},
      {"txtVerinfo", {96, 16, 201, 65}, "バージョン情報"},
      {"WebInfo(0)", {96, 72, 224, 16}, "作者のホームページへ行きたい場合はクリックしてください"},
      {"WebInfo(1)", {96, 96, 224, 16}, "作者へメールを送りたい場合はクリックしてください"},
      {"Image1", {32, 128, 32, 32}, "当ソフトのアイコンです"},
      {"Text2", {88, 128, 217, 17}, "バージョン情報"},
      {"txtTaviVer", {96, 144, 177, 17}, ""},
      {"WebInfo(2)", {96, 160, 224, 16}, "作者のホームページへ行きたい場合はクリックしてください"},
      {"Image2", {32, 184, 32, 32}, "当ソフトのアイコンです"},
      {"Text3", {88, 184, 217, 17}, "バージョン情報"},
      {"txtTaviQVer", {96, 200, 185, 17}, ""},
      {"WebInfo(3)", {96, 216, 224, 16}, "作者のホームページへ行きたい場合はクリックしてください"},
  };
  for (const auto& c : controls) {
    QWidget* w = At(c.name);
    ASSERT_TRUE(w) << c.name.toStdString();
    // geometry() is relative to the parent, so the places in the table hold only for direct
    // children of the panel.
    EXPECT_EQ(w->parentWidget(), picInfo) << c.name.toStdString();
    EXPECT_EQ(w->geometry(), c.place) << c.name.toStdString();
    EXPECT_EQ(w->toolTip().toStdString(), c.tip) << c.name.toStdString();
  }
  auto* check = Control<QPushButton>(picInfo, "cmdOLCheck");
  EXPECT_EQ(check->text().toStdString(), "Online Check");
  // The caption shows whole: its width with the style's margins fits the button, and the
  // button stays inside the panel.
  QStyleOptionButton option;
  option.initFrom(check);
  option.text = check->text();
  const QSize content(check->fontMetrics().horizontalAdvance(check->text()),
                      check->fontMetrics().height());
  const QSize needed =
      check->style()->sizeFromContents(QStyle::CT_PushButton, &option, content, check);
  EXPECT_LE(needed.width(), check->width()) << needed.width();
  EXPECT_LE(needed.height(), check->height());
  // The button may start further left to make room for a wide caption, but not further right than
  // 264.
  EXPECT_LE(check->x(), 264);
  EXPECT_EQ(check->y(), 16);
  EXPECT_EQ(check->height(), 41);
  EXPECT_LE(check->geometry().right(), picInfo->width() - 4);
  EXPECT_FALSE(Control<QLabel>(picInfo, "imgMeIcon")->pixmap().isNull());
  const struct {
    const char* name;
    bool locked;
  } boxes[] = {{"txtVerinfo", true},       {"Text2", true},           {"Text3", true},
               {"txtTaviVer", false},      {"txtTaviQVer", false},    {"txtMyAddress(0)", false},
               {"txtMyAddress(1)", false}, {"txtMyAddress(3)", false}};
  for (const auto& b : boxes) {
    QWidget* w = At(b.name);
    ASSERT_TRUE(w) << b.name;
    const bool readOnly = qobject_cast<QPlainTextEdit*>(w)
                              ? qobject_cast<QPlainTextEdit*>(w)->isReadOnly()
                              : qobject_cast<QLineEdit*>(w)->isReadOnly();
    EXPECT_EQ(readOnly, b.locked) << b.name;
  }
}

TEST_F(InfoPageTest, VersionLines) {
  // rfind with position 0 matches only at the start, so this checks the first two lines and lets
  // other text follow.
  EXPECT_EQ(Text("txtVerinfo").rfind("Tavi(Q)  カスタマイザ\nVer 01.04.02\n", 0), 0u)
      << Text("txtVerinfo");
  EXPECT_EQ(Text("txtTaviVer"), "最終対応バージョン ： 0.9.4\n");
  EXPECT_EQ(Text("txtTaviQVer"), "最終対応バージョン ： 0.4.2\n");
  EXPECT_NE(Text("Text2").find("Tavi"), std::string::npos);
  EXPECT_NE(Text("Text3").find("TaviQ"), std::string::npos);
}

TEST_F(InfoPageTest, LinkRowsAfterStartUp) {
  const QColor blue(54, 83, 169), green(0, 128, 0);
  QWidget* first = At("WebInfo(0)");
  const QImage firstPicture = first->findChild<QLabel*>("RowPicture(0)")->pixmap().toImage();
  ASSERT_FALSE(firstPicture.isNull());
  for (int i = 0; i < 4; ++i) {
    QWidget* row = At(pages::Indexed("WebInfo", i));
    auto* address = Control<QLineEdit>(row, pages::Indexed("txtMyAddress", i));
    ASSERT_TRUE(address) << i;
    EXPECT_EQ(address->text().toStdString(), kLinkAddresses[i]);
    // The web addresses end in a slash and the mail address does not; .example is a reserved
    // domain, so none leads to a real site.
    EXPECT_TRUE(address->text().endsWith(".example/") || address->text().endsWith(".example"));
    EXPECT_EQ(address->x(), 24);
    EXPECT_EQ(address->palette().color(QPalette::Text), i == 1 ? green : blue) << i;
    EXPECT_EQ(row->cursor().shape(), first->cursor().shape()) << i;
    // The white of the design is the palette's base colour (white in the default palette).
    EXPECT_EQ(row->palette().color(row->backgroundRole()), row->palette().color(QPalette::Base));
    // Without this a plain child widget does not paint its background, and the colour checked
    // above would not be seen.
    EXPECT_TRUE(row->autoFillBackground());
    auto* picture = row->findChild<QLabel*>(pages::Indexed("RowPicture", i));
    ASSERT_TRUE(picture) << i;
    // Rows 2 and 3 are web links and share the picture of row 0; row 1 is the mail row and is not
    // compared.
    if (i >= 2) {
      EXPECT_EQ(picture->pixmap().toImage(), firstPicture) << i;
    }
  }
  EXPECT_EQ(Control<QLineEdit>(picInfo, "txtMyAddress(0)")->toolTip(), At("WebInfo(0)")->toolTip());
  EXPECT_EQ(Control<QLineEdit>(picInfo, "txtMyAddress(1)")->toolTip(), At("WebInfo(1)")->toolTip());
  // The loop only compares the rows with the first one; this pins the first, and so all four, to
  // the pointing hand.
  EXPECT_EQ(first->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(InfoPageTest, EveryControlOfThePageHasANameOfItsOwn) {
  std::map<QString, int> seen;
  // Searches the whole page around the panel, at any depth, so the parts inside the link rows
  // count too.
  for (QObject* o : picInfo->parentWidget()->findChildren<QObject*>()) {
    const QString name = o->objectName();
    // Qt names the inner parts of its composite widgets itself.
    if (!o->isWidgetType() || name.isEmpty() || name.startsWith("qt_")) continue;
    ++seen[name];
  }
  for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name.toStdString();
  // Shows that the search reached the pictures nested in the rows; an empty map would pass the
  // loop above.
  EXPECT_EQ(seen.count("RowPicture(3)"), 1u);
}

TEST_F(InfoPageTest, CreditLinesShowTheirTextFromTheFirstCharacter) {
  window->show();
  QCoreApplication::processEvents();
  for (const char* name : {"Text2", "Text3"}) {
    auto* line = Control<QLineEdit>(picInfo, name);
    ASSERT_TRUE(line) << name;
    // QLineEdit scrolls to keep its cursor in view and setText() leaves the cursor at the end, so
    // a long text would otherwise show its tail.
    EXPECT_EQ(line->cursorPosition(), 0) << name;
    // The whole line fits the box, so it is never scrolled and nothing is cut at either end.
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width() - 4) << name;
  }
}

TEST_F(InfoPageTest, LinkRowsAreDesignedInTheirOwnFont) {
  // Start-up's UI font replaces it later, as on every other control.
  auto fresh = install.MakeWindow();
  for (int i = 0; i < 4; ++i) {
    QWidget* row = Control<QWidget>(fresh.get(), pages::Indexed("WebInfo", i));
    ASSERT_TRUE(row);
    // family() returns the requested name, so this holds even where the font is not installed.
    EXPECT_EQ(row->font().family().toStdString(), "MS UI Gothic") << i;
    EXPECT_EQ(row->font().pointSize(), 9);
  }
}

TEST_F(InfoPageTest, LinksOpenTheirAddressesAndTheMailRowAsMailto) {
  Click(At("WebInfo(1)"));  // the picture part of the row
  Click(At("txtMyAddress(1)"));
  Click(At("txtMyAddress(0)"));
  Click(At("WebInfo(2)"));
  Click(At("txtMyAddress(3)"));
  // The first two entries are equal because the picture and the address box of the mail row open
  // the same address, with "mailto:" put in front.
  EXPECT_EQ(links.opened, (std::vector<std::string>{
                              "mailto:author@tavicust.example", "mailto:author@tavicust.example",
                              kLinkAddresses[0], kLinkAddresses[2], kLinkAddresses[3]}));
  // An address edited into something that is no web or mail address opens nothing.
  links.opened.clear();
  // The rows must go by the text at the moment of the click, not by the address they were built
  // with.
  Control<QLineEdit>(picInfo, "txtMyAddress(0)")->setText("file:///etc/passwd");
  Control<QLineEdit>(picInfo, "txtMyAddress(2)")->setText("");
  Click(At("WebInfo(0)"));
  Click(At("WebInfo(2)"));
  EXPECT_TRUE(links.opened.empty());
}

TEST_F(InfoPageTest, OnlineCheckOpensTheModalDialogOnTheWindowsProxySetting) {
  auto* page = window->findChild<InfoPage*>("InfoPage");
  ASSERT_TRUE(page);
  int shown = 0;
  // Takes the place of showing the dialog and runs within the click on cmdOLCheck, which is why
  // the count can be checked right after it.
  page->showDialog = [&](frmVerCheck& dialog) {
    ++shown;
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.parentWidget(), window.get());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Tavi カスタマイザ [Online Version Check]");
    // The proxy read from the own settings file is the dialog's, and its change is the window's.
    install.dialogs.AnswerInput(std::string("other.example:8080"));
    // The answer has to be queued before this click, because the click itself asks for the input.
    Control<QPushButton>(&dialog, "comSetup")->click();
  };
  Control<QPushButton>(picInfo, "cmdOLCheck")->click();
  EXPECT_EQ(shown, 1);
  ASSERT_FALSE(install.dialogs.calls.empty());
  EXPECT_EQ(install.dialogs.calls.back().defaultText, "proxy.example:3128");
  // The single answer "other.example:8080" is split at the colon into the host and the number
  // 8080.
  EXPECT_EQ(window->Own.Host, "other.example");
  EXPECT_EQ(window->Own.Port, 8080);
}

TEST_F(InfoPageTest, BumpEdgeAroundThePanel) {
  QWidget* page = picInfo->parentWidget();
  // grab() renders the page into an image without showing it; the coordinates below are the
  // page's, not the panel's.
  const QImage image = page->grab().toImage();
  const QPalette pal = page->palette();
  const int y = 8 + 120;  // a row through the middle of the panel
  // Left side: outer line, inner line, then the white panel.
  EXPECT_EQ(Pixel(image, 30, y), pal.color(QPalette::Midlight).rgb());
  EXPECT_EQ(Pixel(image, 31, y), pal.color(QPalette::Shadow).rgb());
  EXPECT_EQ(Pixel(image, 32, y), qRgb(255, 255, 255));
  // Right side (the panel ends at x 376).
  EXPECT_EQ(Pixel(image, 376, y), qRgb(255, 255, 255));
  // Midlight comes before Shadow from left to right on this side as well, so the outer line is the
  // light one on the left and the dark one on the right.
  EXPECT_EQ(Pixel(image, 377, y), pal.color(QPalette::Midlight).rgb());
  EXPECT_EQ(Pixel(image, 378, y), pal.color(QPalette::Shadow).rgb());
  // Top and bottom (the panel spans y 8 ... 248).
  const int x = 32 + 170;
  EXPECT_EQ(Pixel(image, x, 6), pal.color(QPalette::Midlight).rgb());
  EXPECT_EQ(Pixel(image, x, 7), pal.color(QPalette::Shadow).rgb());
  // Top and bottom follow the same rule downwards: Midlight at 6 and 249, Shadow one pixel below
  // each.
  EXPECT_EQ(Pixel(image, x, 249), pal.color(QPalette::Midlight).rgb());
  EXPECT_EQ(Pixel(image, x, 250), pal.color(QPalette::Shadow).rgb());
  // Two pixels wide: nothing drawn outside.
  EXPECT_NE(Pixel(image, 29, y), pal.color(QPalette::Shadow).rgb());
  // x 20 is plain page background, so an equal colour at 29 means the edge starts at 30.
  EXPECT_EQ(Pixel(image, 29, y), Pixel(image, 20, y));
  // If the palette gave both roles one colour, the checks above could not tell the order of the
  // lines.
  EXPECT_NE(pal.color(QPalette::Midlight).rgb(), pal.color(QPalette::Shadow).rgb());
}

}  // namespace

#include "infopage_test.moc"
