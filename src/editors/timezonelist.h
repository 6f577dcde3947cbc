// The zone list of the time zone choice and the offset texts it writes.
#pragma once
#include <QAbstractListModel>
#include <future>
#include <optional>
#include <string>
#include <vector>

class QComboBox;

// Minutes east of UTC as the hhmm number the list keeps: hours x 100 + minutes, both
// carrying the offset's sign (-210 -> -330).
int OffsetToHhmm(int offsetMinutes);
// +0900, -0330, +0000, -1000.
std::string FormatZoneOffset(int hhmm);

// The zones of the database in id order: the display text of a row (Qt::DisplayRole) and its
// hhmm number (Qt::UserRole) are worked out the first time a view asks for them, so a list
// that is never opened never loads the zone names of the locale.
class TimeZoneListModel : public QAbstractListModel {
 public:
  // locale: the ICU locale of the names, fixed when the list is built.
  TimeZoneListModel(std::vector<std::string> ids, std::string locale, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // How many rows have their display text so far.
  int DescribedCount() const;
  // The box has taken the model: from now on rows answer with their text and number. Before,
  // they answer nothing, because QComboBox::setModel selects the first row for a moment and
  // asks for its text, which nobody sees, and describing one zone loads all the zone names.
  void Taken() { taken_ = true; }

 private:
  int Offset(std::size_t row) const;

  std::vector<std::string> ids_;
  std::string locale_;
  bool taken_ = false;
  mutable std::vector<std::optional<int>> offsets_;
  mutable std::vector<std::optional<QString>> texts_;
};

// Every zone id of the database in id order; nullopt when it gives no list.
using ZoneIds = std::optional<std::vector<std::string>>;
ZoneIds LookUpZoneIds();

// LookUpZoneIds on one of Qt's pool threads, from the moment this object is made: made first
// at start-up, the lookup runs while the window is being built.
class ZoneIdLookup {
 public:
  ZoneIdLookup();
  // The answer of that lookup, waited for if need be; later calls look up afresh.
  ZoneIds Take();

 private:
  std::future<ZoneIds> pending_;
};

// Fills the box with the given zones, the hhmm number as item data; false (and an empty
// list) when ids is nullopt.
bool BuildTimeZoneList(QComboBox* box, ZoneIds ids);
// The offset text of the computer's own zone (standard offset), nullopt on failure.
std::optional<std::string> ComputerZoneOffsetText();
