// The search over the pages' captions, list entries and setting keys (Ctrl+F): a small
// window with a query line and the hits; choosing a hit shows its control.
#pragma once
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "pages/pages.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class SettingsEditor;

// One row of the search: a control (or a check list's entry, or an action of the window) and
// every text it is found by: its captions, its entries and the keys it shows.
struct SearchHit {
  QString text;                     // the row as listed: caption, keys, where it is
  std::vector<std::string> folded;  // FoldForSearch of each text it is found by
  int page = -1;                    // 0 ... 9, or -1 for the bottom bar and the actions
  QWidget* control = nullptr;       // null for an action
  int entry = -1;                   // a check list's entry, else -1
  QAction* action = nullptr;        // an action of the window, run when chosen
};

// One row per control of the ten pages and the bottom bar (a check list: per entry), found by
// the control's captions (check boxes, buttons, labels, frame titles), its entries and its
// catalogue keys and the other keys it shows (the accounts', the column widths'); and one
// row per action with a text. accounts (whose entries are the account names from the
// client's file) is found by its caption and keys only.
std::vector<SearchHit> BuildSearchIndex(const pages::Pages& pages, const SettingsEditor& editor,
                                        const QWidget* accounts, const QWidget* bar,
                                        const QList<QAction*>& actions);

// The text of an empty result.
inline constexpr const char* kNoSearchHitText = "見つかりませんでした";

class SettingSearch : public QDialog {
 public:
  // choose shows a hit's control; differs is the window's toggle for the default marks,
  // offered here as a check box too.
  SettingSearch(QWidget* window, std::vector<SearchHit> index,
                std::function<void(const SearchHit&)> choose, QAction* differs);

  // The rows one of whose texts holds the query, width, letter case and kana kind aside, each
  // once, in page order; none for an empty query.
  std::vector<const SearchHit*> Find(const QString& query) const;
  const std::vector<SearchHit>& Index() const { return index_; }
  // Shows the hit in the result list's current row and closes the search.
  void ChooseCurrent();

  QLineEdit* query;
  QListWidget* results;
  QLabel* noHit;  // lblSearchNone: shown for a query that finds nothing

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Update();
  std::vector<SearchHit> index_;
  std::vector<const SearchHit*> shown_;
  std::function<void(const SearchHit&)> choose_;
};
