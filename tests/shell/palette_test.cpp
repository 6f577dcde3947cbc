// Colours follow the palette: with the dark palette every text box and label on every page,
// the information panel included, stays readable on its background.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <cstdlib>

#include "pages/pagekit.h"
#include "pages_fixture.h"
#include "shell/appidentity.h"
#include "support/envvar.h"

namespace {

class DarkPalette : public PagesTest {
 protected:
  void PrepareClient() override {
    oldPalette_ = QApplication::palette();
    oldStyle_ = QApplication::style()->name();
    EnvVar dark("TAVICUST_PALETTE", "dark");
    ASSERT_TRUE(ApplyPaletteFromEnvironment());
  }
  void TearDown() override {
    PagesTest::TearDown();
    QApplication::setStyle(oldStyle_);
    QApplication::setPalette(oldPalette_);
  }
  // The colour a widget is drawn on: its own filled background, else its parent's.
  static QColor Background(const QWidget* w) {
    for (; w; w = w->parentWidget())
      if (w->autoFillBackground() || w->isWindow())
        return w->palette().color(QPalette::Active, w->backgroundRole());
    return {};
  }
  static int Contrast(const QColor& a, const QColor& b) {
    return std::abs(a.lightness() - b.lightness());
  }

  QPalette oldPalette_;
  QString oldStyle_;
};

TEST_F(DarkPalette, EveryTextIsReadableOnItsBackground) {
  const QColor base = QApplication::palette().color(QPalette::Base);
  ASSERT_LT(base.lightness(), 80);
  // The information panel and its link rows are drawn in the palette's base colour.
  EXPECT_EQ(Background(Find("picInfo")).name().toStdString(), base.name().toStdString());
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Background(Find(pages::Indexed("WebInfo", i).toUtf8())).name().toStdString(),
              base.name().toStdString())
        << i;
  // Disabled text is dim on purpose; what is checked is the colours of the enabled state.
  int checked = 0;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    QColor text, background;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      text = edit->palette().color(QPalette::Active, QPalette::Text);
      background = edit->palette().color(QPalette::Active, QPalette::Base);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
      text = memo->palette().color(QPalette::Active, QPalette::Text);
      background = memo->palette().color(QPalette::Active, QPalette::Base);
    } else if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
      text = label->palette().color(QPalette::Active, label->foregroundRole());
      background = Background(label);
    } else {
      continue;
    }
    ++checked;
    EXPECT_GE(Contrast(text, background), 100)
        << w->objectName().toStdString() << " text " << text.name().toStdString() << " on "
        << background.name().toStdString();
  }
  EXPECT_GT(checked, 40);
}

}  // namespace
