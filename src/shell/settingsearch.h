// The search over the pages' captions, list entries and setting keys (Ctrl+F): a small
// window with a query line and the hits; choosing a hit shows its control.
#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "pages/pages.h"

class QAction;
class QLineEdit;
class QListWidget;
class SettingsEditor;

// One searchable text and the control it leads to (entry: a check list's entry, else -1).
struct SearchHit {
  QString text;
  std::string folded;  // FoldForSearch(text)
  int page = -1;
  QWidget* control = nullptr;
  int entry = -1;
};

// Every caption (check boxes, buttons, labels, frame titles), list and drop-down entry of the
// ten pages and every catalogue key, each with the control it leads to. accounts (the account
// names, which come from the client's file) is left out.
std::vector<SearchHit> BuildSearchIndex(const pages::Pages& pages, const SettingsEditor& editor,
                                        const QWidget* accounts);

class SettingSearch : public QDialog {
 public:
  // choose shows a hit's control; differs is the window's toggle for the default marks,
  // offered here as a check box too.
  SettingSearch(QWidget* window, std::vector<SearchHit> index,
                std::function<void(const SearchHit&)> choose, QAction* differs);

  // The hits whose text holds the query, width, letter case and kana kind aside, in page
  // order; none for an empty query.
  std::vector<const SearchHit*> Find(const QString& query) const;
  // Shows the hit in the result list's current row and closes the search.
  void ChooseCurrent();

  QLineEdit* query;
  QListWidget* results;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Update();
  std::vector<SearchHit> index_;
  std::vector<const SearchHit*> shown_;
  std::function<void(const SearchHit&)> choose_;
};
