// The edges of the controls stand out from what they are drawn on, as a picture of the page
// shows them: an unticked check box, a check mark box of a check list and a frame keep 3:1
// against their background in the light and in the dark palette.
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QListWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <map>

#include "pages_fixture.h"
#include "shell/appidentity.h"
#include "shell/readablestyle.h"
#include "support/envvar.h"

namespace {

enum class Palette { Light, Dark };

class Contrast : public PagesTest, public ::testing::WithParamInterface<Palette> {
 protected:
  void PrepareClient() override {
    oldPalette_ = QApplication::palette();
    oldStyle_ = QApplication::style()->name();
    if (GetParam() == Palette::Dark) {
      EnvVar dark("TAVICUST_PALETTE", "dark");
      ASSERT_TRUE(ApplyPaletteFromEnvironment());
    } else {
      // What the tool gets on a desktop that sets no style of its own.
      QApplication::setStyle(QStyleFactory::create("Fusion"));
      QApplication::setPalette(QApplication::style()->standardPalette());
    }
    ApplyReadableStyle();
  }
  void TearDown() override {
    PagesTest::TearDown();
    if (QStyle* old = QStyleFactory::create(oldStyle_)) QApplication::setStyle(old);
    QApplication::setPalette(oldPalette_);
  }

  // Page 0 as it is drawn, in the coordinates of the page container.
  QImage Picture() {
    Show(0);
    QApplication::processEvents();
    return window->pages.container->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  QRect InContainer(const QWidget* w, const QRect& r) const {
    return QRect(w->mapTo(window->pages.container, r.topLeft()), r.size());
  }
  // The colour most pixels of the area have: the background things are drawn on.
  static QColor Background(const QImage& image, const QRect& area) {
    std::map<QRgb, int> count;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) ++count[image.pixel(x, y)];
    return QColor(std::max_element(count.begin(), count.end(), [](auto& a, auto& b) {
                    return a.second < b.second;
                  })->first);
  }
  // The weakest contrast along an edge: on each line across it, the pixel of a band three
  // wide around the edge that stands out most (an outline may fall a pixel to either side).
  static double EdgeContrast(const QImage& image, const QColor& background, bool vertical, int at,
                             int from, int to) {
    double weakest = 21;
    for (int i = from; i <= to; ++i) {
      double best = 1;
      for (int d = -1; d <= 1; ++d) {
        const QPoint p = vertical ? QPoint(at + d, i) : QPoint(i, at + d);
        best = std::max(best, ContrastRatio(QColor(image.pixel(p)), background));
      }
      weakest = std::min(weakest, best);
    }
    return weakest;
  }
  // The left and top edges of a box.
  static double BoxContrast(const QImage& image, const QColor& background, const QRect& box) {
    return std::min(
        EdgeContrast(image, background, true, box.left(), box.top() + 2, box.bottom() - 2),
        EdgeContrast(image, background, false, box.top(), box.left() + 2, box.right() - 2));
  }

  QPalette oldPalette_;
  QString oldStyle_;
};

TEST_P(Contrast, UntickedCheckBoxEdgeStandsOutFromThePage) {
  auto* box = Find<QCheckBox>("chkDataFileDir");
  box->setChecked(false);
  const QImage image = Picture();
  QStyleOptionButton option;
  option.initFrom(box);
  option.text = box->text();
  const QRect indicator =
      InContainer(box, box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box));
  ASSERT_GE(indicator.width(), 8);
  const QColor page = Background(image, image.rect());
  EXPECT_GE(BoxContrast(image, page, indicator), 3.0)
      << "page " << page.name().toStdString() << " indicator at " << indicator.x() << ","
      << indicator.y();
}

TEST_P(Contrast, CheckListMarkBoxStandsOutFromTheList) {
  auto* list = Find<QListWidget>("lstSave");
  ASSERT_GT(list->count(), 0);
  QListWidgetItem* item = list->item(0);
  item->setCheckState(Qt::Unchecked);
  const QImage image = Picture();
  QStyleOptionViewItem option;
  option.initFrom(list->viewport());
  option.rect = list->visualItemRect(item);
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = item->text();
  option.checkState = Qt::Unchecked;
  option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  const QRect indicator = InContainer(
      list->viewport(),
      list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list));
  ASSERT_GE(indicator.width(), 8);
  const QColor base = Background(image, InContainer(list->viewport(), list->viewport()->rect()));
  EXPECT_GE(BoxContrast(image, base, indicator), 3.0)
      << "list " << base.name().toStdString() << " indicator at " << indicator.x() << ","
      << indicator.y();
}

TEST_P(Contrast, FrameEdgeStandsOutFromThePage) {
  const QImage image = Picture();
  auto* frame = Find<QGroupBox>("Frame1(1)");
  const QRect r = InContainer(frame, frame->rect());
  const QColor page = Background(image, image.rect());
  // The left and the bottom edge, clear of the title and the controls inside.
  EXPECT_GE(EdgeContrast(image, page, true, r.left() + 1, r.center().y() - 10, r.center().y() + 10),
            3.0);
  EXPECT_GE(EdgeContrast(image, page, false, r.bottom() - 1, r.left() + 8, r.right() - 8), 3.0);
}

INSTANTIATE_TEST_SUITE_P(Palettes, Contrast, ::testing::Values(Palette::Light, Palette::Dark),
                         [](const auto& param) {
                           return param.param == Palette::Light ? "Light" : "Dark";
                         });

}  // namespace

namespace {

TEST(ContrastRatio, KnownPairs) {
  const struct {
    const char *a, *b;
    double ratio;
  } pairs[] = {{"#000000", "#ffffff", 21.0},
               {"#ffffff", "#000000", 21.0},
               {"#777777", "#777777", 1.0},
               {"#767676", "#ffffff", 4.54},
               {"#595959", "#ffffff", 7.0}};
  for (const auto& p : pairs)
    EXPECT_NEAR(ContrastRatio(QColor(p.a), QColor(p.b)), p.ratio, 0.02) << p.a << " " << p.b;
}

}  // namespace
