// Page 7 Tavi-Qオリジナル: the header lines TaviQ's preview shows.
#include "common/helpers.h"
#include "common/target.h"
#include "pages/pagekit.h"
#include "pages/pages.h"

namespace pages {

// The keyboard order of the page's own controls, between the tab strip and the bottom bar.
const char TaviQPage::kKeyboardOrder[] = "lstEVH";

TaviQPage::TaviQPage(QWidget* container) : Page(container, 7) {
  Kit k(this);
  evhFrame =
      AddFrame(k.Frame(Indexed("Frame1", 16),
                       U("プレビューへ表示するメールヘッダー情報 (TaviQ v.0.4.0～)"), 2, 150));
  Kit a(evhFrame);
  lstEVH = a.CheckList("lstEVH", 8, 18, 403, 124);
  NameAfter(lstEVH, evhFrame->title());
}

void TaviQPage::OnShow(const TargetClient& target) {
  evhFrame->setEnabled(FileExists(target.ClientFolder + "TaviQ.exe"));
}

}  // namespace pages
