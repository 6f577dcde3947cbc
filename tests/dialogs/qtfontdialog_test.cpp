// The Qt font dialog behind ChooseFont, built but never shown: start values, size limits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

#include "dialogs/fontdialog.h"
#include "settings/fontchoice.h"

namespace {
FontRequest Request(const std::string& face, int height) {
  FontRequest r;
  r.faceName = face;
  r.height = height;
  return r;
}
// Gives an empty string when no font is installed, because value(0) falls back to a default
// QString.
std::string AnyFamily() { return QFontDatabase::families().value(0).toStdString(); }
}  // namespace

TEST(QtFontDialog, StartsFromTheFaceAndTheSizeOfTheHeight) {
  const std::string family = AnyFamily();
  ASSERT_FALSE(family.empty());
  // Points are three quarters of the height, whatever its sign, rounded and kept within 8 to 24:
  // -13 gives 9.75, so 10; 4 gives 3, raised to 8; 80 gives 60, lowered to 24. Height 0 means no
  // size was given and starts at 9.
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
  ASSERT_FALSE(sizes.isEmpty());
  for (int s : sizes) {
    EXPECT_GE(s, 8);
    EXPECT_LE(s, 24);
  }
  QFont big = dialog->currentFont();
  // A size set from code is held to the limits as well: 48 comes back as 24. The offered sizes are
  // then read again, since setting a font can refill the list.
  big.setPointSize(48);
  dialog->setCurrentFont(big);
  EXPECT_EQ(dialog->currentFont().pointSize(), 24);
  for (int s : OfferedSizes(*dialog)) EXPECT_LE(s, 24);
}

TEST(QtFontDialog, ReturnsFaceAndCharacterHeight) {
  // The requested face differs from the chosen one, so the name in the response has to come from
  // the chosen font.
  const FontRequest request = Request("x", 12);
  QFont chosen(QString::fromStdString(AnyFamily()));
  // The way back is four thirds of the points, rounded and made negative: 11 gives 14.67, so -15.
  // The limits apply first: 30 counts as 24 and gives -32, 6 counts as 8 and gives -11.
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

// The client's settings name Windows faces that are not installed here: the dialog shows the
// face by its name, and OK without another family keeps that name (size changes come back).
TEST(QtFontDialog, OkWithoutAnotherFamilyKeepsTheFaceName) {
  const std::string face = "ＭＳ Ｐゴシック";
  // The test means something only while the face is missing, as an installed one would keep its
  // name anyway.
  ASSERT_FALSE(QFontDatabase::families().contains(QString::fromStdString(face)));
  const FontRequest request = Request(face, 12);
  auto dialog = MakeFontDialog(request, nullptr);
  QStringList shown;
  // The texts of all line edits are gathered, so the check does not depend on which of them holds
  // the family.
  for (QLineEdit* box : dialog->findChildren<QLineEdit*>()) shown << box->text();
  EXPECT_TRUE(shown.contains(QString::fromStdString(face))) << shown.join("|").toStdString();
  // Only the size changes; the family stays the one the dialog reports, which is what counts as no
  // other family chosen.
  QFont bigger = dialog->currentFont();
  bigger.setPointSize(11);
  dialog->setCurrentFont(bigger);
  dialog->accept();
  FontResponse kept = FontResponseOf(*dialog, request);
  EXPECT_EQ(kept.faceName, face);
  EXPECT_EQ(kept.height, -15);

  // Another family chosen: its name comes back.
  QString other;
  // Compared with the family the dialog reports now, since picking that one again would not be a
  // change. The machine therefore needs a second font family.
  for (const QString& family : QFontDatabase::families())
    if (family != dialog->currentFont().family()) {
      other = family;
      break;
    }
  ASSERT_FALSE(other.isEmpty());
  dialog->setCurrentFont(QFont(other, 11));
  dialog->accept();
  EXPECT_EQ(FontResponseOf(*dialog, request).faceName,
            dialog->currentFont().family().toStdString());
  EXPECT_NE(FontResponseOf(*dialog, request).faceName, face);
}

// The real dialog behind ShowFontDialog, accepted as it opens.
TEST(QtFontDialog, OkInTheShownDialogKeepsTheFaceName) {
  QtDialogs dialogs;
  QObject scope;
  auto* press = new QTimer(&scope);
  QObject::connect(press, &QTimer::timeout, [] {
    // The timer repeats, so ticks before the font dialog is the active modal window do nothing.
    if (auto* d = qobject_cast<QFontDialog*>(QApplication::activeModalWidget())) d->accept();
  });
  press->start(20);
  // The size 9 is in points and lies within the limits 8 and 24 passed at the end, so it comes
  // back unchanged.
  const std::optional<FontChoice> choice =
      ShowFontDialog(dialogs, "ＭＳ Ｐゴシック", 9, 0, false, false, false, 8, 24);
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->Name, "ＭＳ Ｐゴシック");
  EXPECT_EQ(choice->Size, 9);
}

// The shipped configuration maps the Windows faces to the IPA fonts, for the tool's own
// windows and for fontconfig's tools alike.
TEST(FontConfiguration, WindowsFacesBecomeIpaFonts) {
  const std::string conf = std::string(TAVI_BINARY_DIR) + "/TaviCust.fonts.conf";
  const struct {
    const char* face;
    const char* ipa;
  } faces[] = {{"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
               {"MS UI Gothic", "IPAPGothic"},    {"ＭＳ ゴシック", "IPAGothic"},
               {"MS Gothic", "IPAGothic"},        {"ＭＳ Ｐ明朝", "IPAPMincho"},
               {"ＭＳ 明朝", "IPAMincho"}};
  for (const auto& f : faces) {
    SCOPED_TRACE(f.face);
    // The mapping is checked twice: fc-match runs as a child process with FONTCONFIG_FILE pointing
    // at the configuration, while QFontInfo below asks for the font this test process itself
    // resolves.
    QProcess match;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FONTCONFIG_FILE", QString::fromStdString(conf));
    match.setProcessEnvironment(env);
    // The format prints just the first family name without a line break, so the output can be
    // compared whole.
    match.start("fc-match", {"-f", "%{family[0]}", QString::fromUtf8(f.face)});
    // Also false when fc-match cannot be started, so the tool has to be installed.
    ASSERT_TRUE(match.waitForFinished(20000));
    EXPECT_EQ(match.readAllStandardOutput().toStdString(), f.ipa);
    EXPECT_EQ(QFontInfo(QFont(QString::fromUtf8(f.face))).family().toStdString(), f.ipa);
  }
  // Other faces are left to the system's configuration.
  QProcess match;
  // This run inherits the environment unchanged. fc-match prints the best match it finds, so
  // DejaVu Sans must be installed for the name to come back.
  match.start("fc-match", {"-f", "%{family[0]}", "DejaVu Sans"});
  ASSERT_TRUE(match.waitForFinished(20000));
  EXPECT_EQ(match.readAllStandardOutput().toStdString(), "DejaVu Sans");
}
