// The font buttons: start values of the dialog, the size conversion, Cancel.
#include "settings/fontchoice.h"
#include "settings_fixture.h"

// In these pairs a height is the points times 4/3 and points are the height times 3/4, so only the
// second direction can meet a half: 14 gives 10.5 and becomes 10, while 18 gives 13.5 and becomes
// 14.
TEST(FontSize, PointsAndHeightsRoundHalvesToEven) {
  const std::pair<int, int> toHeight[] = {{9, 12}, {10, 13}, {11, 15}, {8, 11}, {24, 32}, {3, 4}};
  for (auto [points, height] : toHeight) EXPECT_EQ(PointsToHeight(points), height) << points;
  // The sign plays no part in the result: -12 and 12 both give 9 points.
  const std::pair<int, int> toPoints[] = {{-13, 10}, {-14, 10}, {-18, 14}, {-12, 9},
                                          {12, 9},   {-2, 2},   {-6, 4},   {0, 0}};
  for (auto [height, points] : toPoints) EXPECT_EQ(HeightToPoints(height), points) << height;
}

using FontButtons = EditorTest;

TEST_F(FontButtons, DialogStartsFromTheBoxesAndOnlyNameAndSizeComeBack) {
  struct Case {
    const char* button;
    const char* nameBox;
    const char* sizeBox;
    const char* charsetBox;
  };
  const Case cases[] = {{"comFontName", "txtFontName", "txtFontSize", "cmbFontCharset"},
                        {"comLvFontName", "txtLvFontName", "txtLvFontSize", "cmbLvFontCharset"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Index 4 acts as a marker: it must still be selected after the dialog has answered.
    Cmb(c.charsetBox)->setCurrentIndex(4);
    // An empty or non-numeric size starts the dialog at height 12, the same as 9 points.
    const std::pair<const char*, int> starts[] = {{"", 12}, {"abc", 12}, {"10", 13}, {"24", 32}};
    for (auto [size, height] : starts) {
      // Without clearing the recorded calls, the count of one below would fail from the second
      // pass on.
      dialogs.Clear();
      Txt(c.nameBox)->setText("IPAGothic");
      Txt(c.sizeBox)->setText(size);
      FontResponse answer;
      answer.faceName = "IPAMincho";
      answer.height = -14;
      answer.weight = 700;
      answer.italic = true;
      dialogs.AnswerFont(answer);
      C<QPushButton>(c.button)->click();
      ASSERT_EQ(dialogs.calls.size(), 1u);
      const FontRequest& r = dialogs.calls[0].font;
      EXPECT_EQ(r.faceName, "IPAGothic");
      EXPECT_EQ(r.height, height) << size;
      EXPECT_EQ(r.weight, 0);
      EXPECT_FALSE(r.italic || r.strikeOut || r.underline);
      EXPECT_EQ(r.minSize, 8);
      EXPECT_EQ(r.maxSize, 24);
      EXPECT_EQ(Txt(c.nameBox)->text(), "IPAMincho");
      // The answer of -14 is 10.5 points, rounded to 10, whatever the box held before, even "abc".
      EXPECT_EQ(Txt(c.sizeBox)->text(), "10");
      EXPECT_EQ(Cmb(c.charsetBox)->currentIndex(), 4);
    }
  }
}

TEST_F(FontButtons, ReturnedHeightsBecomeSizes) {
  for (auto [height, size] :
       {std::pair{-13, "10"}, std::pair{-14, "10"}, std::pair{-18, "14"}, std::pair{-32, "24"}}) {
    FontResponse answer;
    answer.faceName = "IPAGothic";
    answer.height = height;
    dialogs.AnswerFont(answer);
    editor->comFontName_Click();
    EXPECT_EQ(Txt("txtFontSize")->text(), size) << height;
  }
}

TEST_F(FontButtons, CancelChangesNothing) {
  Txt("txtFontName")->setText("IPAGothic");
  Txt("txtFontSize")->setText("11");
  // No value stands for Cancel. The dialog is still asked, with 11 points as 14.67, rounded to 15,
  // but neither box may change.
  dialogs.AnswerFont(std::nullopt);
  editor->comFontName_Click();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].font.height, 15);
  EXPECT_EQ(Txt("txtFontName")->text(), "IPAGothic");
  EXPECT_EQ(Txt("txtFontSize")->text(), "11");
}
