// BuildTimeZoneList, its zone model and the hhmm offset texts.
#include "editors/timezonelist.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "win32/localepicture.h"
#include "win32/timezones.h"

int OffsetToHhmm(int offsetMinutes) {
  // C++ division truncates toward zero and % keeps the dividend's sign, as the
  // original arithmetic does.
  return (offsetMinutes / 60) * 100 + offsetMinutes % 60;
}

std::string FormatZoneOffset(int hhmm) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%s%04ld", hhmm < 0 ? "-" : "+", std::labs(hhmm));
  return buffer;
}

TimeZoneListModel::TimeZoneListModel(std::vector<std::string> ids, std::string locale,
                                     QObject* parent)
    : QAbstractListModel(parent),
      ids_(std::move(ids)),
      locale_(std::move(locale)),
      offsets_(ids_.size()),
      texts_(ids_.size()) {}

int TimeZoneListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

int TimeZoneListModel::Offset(std::size_t row) const {
  if (!offsets_[row]) offsets_[row] = ZoneRawOffsetMinutes(ids_[row]);
  return *offsets_[row];
}

QVariant TimeZoneListModel::data(const QModelIndex& index, int role) const {
  if (!taken_ || !index.isValid() || index.parent().isValid() || index.row() < 0 ||
      static_cast<std::size_t>(index.row()) >= ids_.size())
    return {};
  const auto row = static_cast<std::size_t>(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      if (!texts_[row])
        texts_[row] = QString::fromStdString(ZoneDisplayText(ids_[row], Offset(row), locale_));
      return *texts_[row];
    case Qt::UserRole:
      return OffsetToHhmm(Offset(row));
    default:
      return {};
  }
}

int TimeZoneListModel::DescribedCount() const {
  return static_cast<int>(std::count_if(
      texts_.begin(), texts_.end(), [](const std::optional<QString>& t) { return t.has_value(); }));
}

ZoneIds LookUpZoneIds() {
  std::vector<std::string> ids;
  if (!ListTimeZoneIds(ids)) return std::nullopt;
  return ids;
}

ZoneIdLookup::ZoneIdLookup() {
  // The pool thread keeps the promise alive on its own, so this object may go first.
  auto answer = std::make_shared<std::promise<ZoneIds>>();
  pending_ = answer->get_future();
  QThreadPool::globalInstance()->start([answer] { answer->set_value(LookUpZoneIds()); });
}

ZoneIds ZoneIdLookup::Take() {
  if (!pending_.valid()) return LookUpZoneIds();
  return pending_.get();
}

bool BuildTimeZoneList(QComboBox* box, ZoneIds ids) {
  if (!box) return false;
  // Filling the list selects nothing: Qt would select the first entry and run the list's
  // Click, overwriting the offset text with that zone's.
  const QSignalBlocker quiet(box);
  const bool listed = ids.has_value();
  // The box deletes a model of its own when it takes the next one: an earlier build's goes.
  auto* zones = new TimeZoneListModel(listed ? std::move(*ids) : std::vector<std::string>{},
                                      UserPictureLocale(), box);
  box->setModel(zones);
  box->setCurrentIndex(-1);
  zones->Taken();
  return listed;
}

std::optional<std::string> ComputerZoneOffsetText() {
  const std::optional<int> offset = ComputerZoneRawOffsetMinutes();
  if (!offset) return std::nullopt;
  return FormatZoneOffset(OffsetToHhmm(*offset));
}
