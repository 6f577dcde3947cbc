// The Qt font dialog behind ChooseFont, built but never shown: start values, size limits.
#include <gtest/gtest.h>

#include <QFontDatabase>

#include "common/fontdialog.h"

namespace {
FontRequest Request(const std::string& face, int height) {
  FontRequest r;
  r.faceName = face;
  r.height = height;
  return r;
}
std::string AnyFamily() { return QFontDatabase::families().value(0).toStdString(); }
}  // namespace

TEST(QtFontDialog, StartsFromTheFaceAndTheSizeOfTheHeight) {
  const std::string family = AnyFamily();
  ASSERT_FALSE(family.empty());
  // Points are three quarters of the height whatever its sign: 12 gives 9, and -13 gives 9.75,
  // rounded to 10. Height 0 starts at 9; 4 would give 3 and is raised to 8, 80 would give 60 and
  // is lowered to 24.
  for (auto [height, points] : {std::pair{12, 9}, std::pair{-13, 10}, std::pair{32, 24},
                                std::pair{0, 9}, std::pair{4, 8}, std::pair{80, 24}}) {
    auto dialog = MakeFontDialog(Request(family, height), nullptr);
    EXPECT_EQ(dialog->currentFont().family().toStdString(), family);
    EXPECT_EQ(dialog->currentFont().pointSize(), points) << height;
    EXPECT_FALSE(dialog->isVisible());
  }
}

TEST(QtFontDialog, OffersOnlySizesWithinTheLimits) {
  auto dialog = MakeFontDialog(Request(AnyFamily(), 12), nullptr);
  const QList<int> sizes = OfferedSizes(*dialog);
  // An empty list would let the loop below pass without checking a size.
  ASSERT_FALSE(sizes.isEmpty());
  for (int s : sizes) {
    EXPECT_GE(s, 8);
    EXPECT_LE(s, 24);
  }
  // A size set by code, not picked from the list, is held to the upper limit as well.
  QFont big = dialog->currentFont();
  big.setPointSize(48);
  dialog->setCurrentFont(big);
  EXPECT_EQ(dialog->currentFont().pointSize(), 24);
  for (int s : OfferedSizes(*dialog)) EXPECT_LE(s, 24);
}

TEST(QtFontDialog, ReturnsFaceAndCharacterHeight) {
  // The face "x" differs from the chosen family, so the name returned must come from the font.
  const FontRequest request = Request("x", 12);
  QFont chosen(QString::fromStdString(AnyFamily()));
  // The way back is four thirds of the points, negated: 11 gives 14.67, so -15. The limits apply
  // first: 30 counts as 24, 6 as 8.
  for (auto [points, height] : {std::pair{9, -12}, std::pair{10, -13}, std::pair{11, -15},
                                std::pair{30, -32}, std::pair{6, -11}}) {
    chosen.setPointSize(points);
    const FontResponse r = FontResponseOf(chosen, request);
    EXPECT_EQ(r.height, height) << points;
    EXPECT_EQ(r.faceName, AnyFamily());
  }
  chosen.setBold(true);
  EXPECT_EQ(FontResponseOf(chosen, request).weight, 700);
}
