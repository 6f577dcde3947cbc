// Page 6 文字処理: the line-break rules and the sending charsets and encodings.
#include "pages/pagekit.h"
#include "pages/pages.h"

namespace pages {

// The keyboard order of the page's own controls, between the tab strip and the bottom bar.
const char TextPage::kKeyboardOrder[] =
    "txtBura,txtOida,txtsBura,txtsOida,cmbHeadCharset,cmbBodyCharset,cmbHeadEncoding,"
    "cmbBodyEncoding";

// Both groups are built from tables, and one running y carries the layout from the first loop into
// the second, so a row added above moves everything below it.
TextPage::TextPage(QWidget* container) : Page(container, 6) {
  Kit k(this);
  struct Row {
    // A pointer to member lets the table name a field that is still to be filled; the loop assigns
    // it through this.
    QLineEdit* TextPage::*box;
    const char* name;
    const char* label;
  };
  // The names also stand in kKeyboardOrder, so a renamed control changes in both places.
  const Row kinsoku[] = {{&TextPage::txtBura, "txtBura", "行頭禁則 (全角)"},
                         {&TextPage::txtOida, "txtOida", "行末禁則 (全角)"},
                         {&TextPage::txtsBura, "txtsBura", "行頭禁則 (半角)"},
                         {&TextPage::txtsOida, "txtsOida", "行末禁則 (半角)"}};
  int y = 10;
  for (const Row& r : kinsoku) {
    k.Label(QString(r.name) + "_Label", U(r.label), 10, y + 2, 100);
    this->*r.box = k.Text(r.name, 112, y, 301);
    NameAfter(this->*r.box, U(r.label));
    y += 24;
  }
  // The four rows sit at y 10, 34, 58 and 82, leaving y at 106; the extra gap starts the combos at
  // 118.
  y += 12;
  struct Combo {
    QComboBox* TextPage::*box;
    const char* name;
    const char* label;
    bool editable;
  };
  const Combo sending[] = {{&TextPage::cmbHeadCharset, "cmbHeadCharset",
                            "送信時のヘッダのキャラクタセット (v0.8.0～) >>", true},
                           {&TextPage::cmbBodyCharset, "cmbBodyCharset",
                            "送信時の本文のキャラクタセット (v0.8.0～) >>", true},
                           {&TextPage::cmbHeadEncoding, "cmbHeadEncoding",
                            "送信時のヘッダのエンコード方法 (v0.7.9～) >>", false},
                           {&TextPage::cmbBodyEncoding, "cmbBodyEncoding",
                            "送信時の本文のエンコード方法 (v0.7.9～) >>", false}};
  for (const Combo& c : sending) {
    QLabel* label = k.Label(QString(c.name) + "_Label", U(c.label), 10, y + 2, 262);
    // 276 + 137 ends at 413, the same right edge as the text boxes' 112 + 301.
    this->*c.box = k.Combo(c.name, 276, y, 137, c.editable);
    // The buddy can be set only now, since the label is made before its combo.
    label->setBuddy(this->*c.box);
    NameAfter(this->*c.box, U(c.label));
    y += 24;
  }
}

}  // namespace pages
