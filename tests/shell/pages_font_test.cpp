// ApplyUiFont: the configured name on every control except Webdings ones, and the 9-point rule for
// the size.
#include <QLabel>
#include <QPushButton>

#include "shell/pages_fixture.h"

namespace {

class UiFont : public PagesTest {};

TEST_F(UiFont, NameGoesToEveryControlButWebdingsOnes) {
  auto* symbol = Find<QPushButton>("comNewMailSoundFile_P");
  QFont webdings("Webdings", 9);
  symbol->setFont(webdings);
  window->ApplyUiFont("IPAGothic", "9");
  EXPECT_EQ(symbol->font().family(), "Webdings");
  for (const char* name : {"lstSave", "chkDataFileDir", "txtFontName", "comDef", "comOK",
                           "cmbShell", "Frame1(7)", "picTable(3)"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Find(name)->font().family(), "IPAGothic");
    EXPECT_EQ(Find(name)->font().pointSize(), 9);
  }
  EXPECT_EQ(window->font().family(), "IPAGothic");
}

TEST_F(UiFont, OnlyControlsNotAtNinePointsTakeTheConfiguredSize) {
  auto* big = Find<QPushButton>("comColumHead");
  QFont f = big->font();
  f.setPointSize(12);
  big->setFont(f);
  window->ApplyUiFont("IPAGothic", "11");
  EXPECT_EQ(big->font().pointSize(), 11);
  EXPECT_EQ(big->font().family(), "IPAGothic");
  EXPECT_EQ(Find("comOpenLog")->font().pointSize(), 9);
  EXPECT_EQ(Find("chkTrayIconToggle")->font().pointSize(), 9);
}

TEST_F(UiFont, AnEmptyNameKeepsTheDesignedFont) {
  const QString before = Find("txtBura")->font().family();
  window->ApplyUiFont("", "9");
  EXPECT_EQ(Find("txtBura")->font().family(), before);
  EXPECT_EQ(Find("txtBura")->font().pointSize(), 9);
}

TEST_F(UiFont, ControlsThatFollowTheWindowAreLeftToFollowIt) {
  // Nothing of the designed font changes, so no control is given a font of its own.
  auto ownFonts = [this] {
    int n = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) n += w->testAttribute(Qt::WA_SetFont);
    return n;
  };
  const int before = ownFonts();
  window->ApplyUiFont("", "9");
  EXPECT_EQ(ownFonts(), before);
  // A new name is set on the window, and what inherits from it follows without being set.
  window->ApplyUiFont("IPAGothic", "9");
  EXPECT_FALSE(Find("lstSave")->testAttribute(Qt::WA_SetFont));
  EXPECT_EQ(Find("lstSave")->font().family(), "IPAGothic");
}

// Start-up applies the font before the tab window exists, so the tabs show it too.
class UiFontAtStartup : public PagesTest {
 protected:
  std::string OwnIniExtra() const override { return "FontName=IPAGothic\r\nFontSize=9\r\n"; }
};

TEST_F(UiFontAtStartup, TabCaptionsTakeTheConfiguredFont) {
  EXPECT_EQ(TabWindow()->font().family(), "IPAGothic");
  EXPECT_EQ(Find("txtsOida")->font().family(), "IPAGothic");
}

}  // namespace
