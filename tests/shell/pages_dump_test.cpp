// The control dump: every page's controls once, with their page, kind, texts and states.
#include "dump/pages_dump.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <map>

#include "pages/pages.h"
#include "shell/pages_fixture.h"

namespace {

class Dump : public PagesTest {
 protected:
  void PrepareClient() override {
    Touch("Address.lst");
    Touch("Address.dat");
    Touch("Tavi.log");
  }
  // The information panel's contents belong to the information page, which names its
  // pictures alike.
  bool OnInfoPanel(const QString& name) const {
    for (QWidget* w = Control<QWidget>(window.get(), name); w; w = w->parentWidget())
      if (w->objectName() == "picInfo" && w->objectName() != name) return true;
    return false;
  }
  std::map<QString, QJsonObject> ByName() {
    std::map<QString, QJsonObject> named;
    for (const auto& v : pages::DumpPages(*window)) {
      const QJsonObject o = v.toObject();
      const QString name = o["objectName"].toString();
      if (!named.emplace(name, o).second) {
        EXPECT_TRUE(OnInfoPanel(name)) << "twice: " << name.toStdString();
      }
    }
    return named;
  }
};

TEST_F(Dump, EveryListedControlAppearsOnceOnItsPage) {
  const auto named = ByName();
  for (int page = 0; page < 10; ++page)
    for (const QString& name : pages::TabOrderNames(page)) {
      if (name == "TabStrip1") continue;
      SCOPED_TRACE(name.toStdString());
      ASSERT_EQ(named.count(name), 1u);
      const QStringList bar{"cmbShell", "comShell", "comDir", "comOK", "comExit"};
      const int expected = bar.contains(name) ? -1 : page;
      EXPECT_EQ(named.at(name)["page"].toInt(), expected);
    }
}

TEST_F(Dump, DescribesTextsStatesEntriesAndPlaces) {
  Find<QLineEdit>("txtBura")->setText(QString::fromUtf8("、。"));
  Find<QCheckBox>("chkTimeZone")->setChecked(true);
  Find("comOpenLog")->setEnabled(false);  // the dump shows page 8, which refreshes it
  const auto named = ByName();
  EXPECT_EQ(named.at("txtBura")["text"].toString(), QString::fromUtf8("、。"));
  EXPECT_EQ(named.at("txtBura")["kind"].toString(), "text");
  EXPECT_TRUE(named.at("chkTimeZone")["checked"].toBool());
  EXPECT_EQ(named.at("comDef")["caption"].toString(), QString::fromUtf8("全設定を標準に戻す"));
  EXPECT_EQ(named.at("comDef")["tooltip"].toString(),
            QString::fromUtf8("当ソフトにて設定した項目を全て標準に戻します"));
  EXPECT_EQ(named.at("comDef")["geometry"].toArray(), (QJsonArray{32, 256, 153, 25}));
  EXPECT_EQ(named.at("cmbMail")["entries"].toArray(), (QJsonArray{"Tavi", "TaviQ"}));
  EXPECT_EQ(named.at("cmbMail")["kind"].toString(), "dropdown");
  EXPECT_EQ(named.at("cmbHeadCharset")["kind"].toString(), "combo");
  EXPECT_EQ(named.at("lstSave")["entries"].toArray().size(), 4);
  // Both address books: the check box is shown on its page although page 8 is not in front.
  EXPECT_TRUE(named.at("chkOldAddress")["visible"].toBool());
  EXPECT_TRUE(named.at("comOpenLog")["enabled"].toBool());  // page 8's refresh ran
  const QJsonObject tabs = named.at("TabStrip1");
  EXPECT_EQ(tabs["kind"].toString(), "tabstrip");
  EXPECT_EQ(tabs["entries"].toArray().size(), 10);
  EXPECT_EQ(tabs["selected"].toInt(), 1);
  // The page shown before the dump is in front again.
  EXPECT_EQ(Strip()->SelectedItem(), 1);
  EXPECT_TRUE(Find("picTable(0)")->isVisible());
}

TEST_F(Dump, PicturesOfTheTenPages) {
  TempDir out;
  ASSERT_TRUE(pages::SavePagePictures(*window, QString::fromStdString(out.path())));
  for (int page = 0; page < 10; ++page) {
    QImage image(QString::fromStdString(out.File("page" + std::to_string(page) + ".png")));
    EXPECT_EQ(image.size(), window->size()) << page;
  }
  EXPECT_FALSE(pages::SavePagePictures(*window, "/nonexistent-folder"));
}

}  // namespace
