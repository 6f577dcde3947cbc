// Page 9 バージョン情報: the information panel and the two reset buttons.
#include <QPalette>

#include "pages/pagekit.h"
#include "pages/pages.h"

namespace pages {

VersionPage::VersionPage(QWidget* container) : Page(container, 9) {
  Kit k(this);
  picInfo = new QWidget(this);
  picInfo->setObjectName("picInfo");
  picInfo->setGeometry(32, 8, 345, 241);
  // The designed white panel is the palette's base colour: white in a light palette, and
  // the text boxes on it keep their text colour readable in a dark one.
  picInfo->setBackgroundRole(QPalette::Base);
  picInfo->setAutoFillBackground(true);
  comDef = k.Button("comDef", U("全設定を標準に戻す"), 32, 256, 153, 25,
                    U("当ソフトにて設定した項目を全て標準に戻します"));
  comUnInstall = k.Button("comUnInstall", U("レジストリを元に戻す"), 224, 256, 153, 25,
                          U("当ソフトにより設定したレジストリ項目を全てリセットします。"));
}

}  // namespace pages
