// Qt font dialog behind Dialogs::ChooseFont, limited to the requested range of sizes.
#include <QAbstractItemModel>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/dialogs.h"
#include "dialogs/fontdialog.h"

namespace {

// Heights are those of the Windows logical font at 96 pixels per inch: 0.75 point each.
int RoundHalfEven(double v) {
  const double f = std::floor(v);
  const int n = static_cast<int>(f);
  if (v - f > 0.5) return n + 1;
  if (v - f < 0.5) return n;
  return n % 2 == 0 ? n : n + 1;
}
int HeightToPoints(int height) {
  return RoundHalfEven(std::abs(static_cast<double>(height)) * 0.75);
}
int PointsToHeight(int points) { return RoundHalfEven(points / 0.75); }

// The list of sizes is the one list view whose entries are all numbers.
QListView* SizeList(QFontDialog& dialog) {
  for (QListView* view : dialog.findChildren<QListView*>()) {
    QAbstractItemModel* model = view->model();
    if (!model || model->rowCount() == 0) continue;
    bool numbers = true;
    for (int r = 0; r < model->rowCount() && numbers; ++r)
      model->data(model->index(r, 0)).toString().toDouble(&numbers);
    if (numbers) return view;
  }
  return nullptr;
}

void HideSizesOutside(QFontDialog& dialog, int smallest, int largest) {
  QListView* view = SizeList(dialog);
  if (!view) return;
  QAbstractItemModel* model = view->model();
  for (int r = 0; r < model->rowCount(); ++r) {
    const double size = model->data(model->index(r, 0)).toString().toDouble();
    view->setRowHidden(r, size < smallest || size > largest);
  }
}

// The family the dialog settled on for the request's face, kept on the dialog: while it is
// still the selected family, the user chose no other one.
constexpr const char* kStartFamily = "tavicustStartFamily";

// The dialog's read-only family box shows the family selected in the list; it is the line
// box whose text is that family.
QLineEdit* FamilyBox(QFontDialog& dialog) {
  const QString family = dialog.currentFont().family();
  for (QLineEdit* box : dialog.findChildren<QLineEdit*>())
    if (box->isReadOnly() && box->text() == family) return box;
  return nullptr;
}

}  // namespace

std::unique_ptr<QFontDialog> MakeFontDialog(const FontRequest& request, QWidget* owner) {
  const int smallest = std::min(request.minSize, request.maxSize);
  const int largest = std::max(request.minSize, request.maxSize);
  QFont start(QString::fromStdString(request.faceName));
  const int points = request.height != 0 ? HeightToPoints(request.height) : 9;
  start.setPointSize(std::clamp(points, smallest, largest));
  if (request.weight > 0)
    start.setWeight(static_cast<QFont::Weight>(std::clamp(request.weight, 1, 1000)));
  start.setItalic(request.italic);
  start.setStrikeOut(request.strikeOut);
  start.setUnderline(request.underline);

  auto dialog = std::make_unique<QFontDialog>(start, owner);
  dialog->setOption(QFontDialog::DontUseNativeDialog);
  QFontDialog* d = dialog.get();
  // The dialog refills its size list whenever the family or style changes, and a size can
  // also be typed; both are brought back into the range here.
  QObject::connect(d, &QFontDialog::currentFontChanged, d, [d, smallest, largest](const QFont& f) {
    HideSizesOutside(*d, smallest, largest);
    const int size = f.pointSize();
    if (size > 0 && (size < smallest || size > largest)) {
      QFont clamped = f;
      clamped.setPointSize(std::clamp(size, smallest, largest));
      const QSignalBlocker block(d);
      d->setCurrentFont(clamped);
      HideSizesOutside(*d, smallest, largest);
    }
  });
  d->setCurrentFont(start);
  // Refilling the size list resets its hidden rows, so the filter follows every refill.
  if (QListView* sizes = SizeList(*d)) {
    auto rehide = [d, smallest, largest] { HideSizesOutside(*d, smallest, largest); };
    QObject::connect(sizes->model(), &QAbstractItemModel::modelReset, d, rehide);
    QObject::connect(sizes->model(), &QAbstractItemModel::rowsInserted, d, rehide);
    QObject::connect(sizes->model(), &QAbstractItemModel::layoutChanged, d, rehide);
  }
  HideSizesOutside(*d, smallest, largest);
  // A face that is not installed (the Windows names of the client's settings) has no entry in
  // the family list, which then selects the family the font database matched; the family
  // box shows the face's own name until the user picks another family.
  d->setProperty(kStartFamily, d->currentFont().family());
  const QString face = QString::fromStdString(request.faceName);
  if (!face.isEmpty() && face != d->currentFont().family())
    if (QLineEdit* box = FamilyBox(*d)) box->setText(face);
  return dialog;
}

FontResponse FontResponseOf(const QFontDialog& dialog, const FontRequest& request) {
  FontResponse response = FontResponseOf(dialog.selectedFont(), request);
  // OK without another family keeps the face name as the box had it.
  if (!request.faceName.empty() &&
      dialog.selectedFont().family() == dialog.property(kStartFamily).toString())
    response.faceName = request.faceName;
  return response;
}

FontResponse FontResponseOf(const QFont& chosen, const FontRequest& request) {
  const int smallest = std::min(request.minSize, request.maxSize);
  const int largest = std::max(request.minSize, request.maxSize);
  FontResponse response;
  response.faceName = chosen.family().toStdString();
  const int size = chosen.pointSize() > 0 ? chosen.pointSize() : RoundHalfEven(chosen.pointSizeF());
  response.height = -PointsToHeight(std::clamp(size, smallest, largest));
  response.weight = chosen.weight();
  response.italic = chosen.italic();
  response.strikeOut = chosen.strikeOut();
  response.underline = chosen.underline();
  response.color = 0;
  return response;
}

QList<int> OfferedSizes(QFontDialog& dialog) {
  QList<int> sizes;
  QListView* view = SizeList(dialog);
  if (!view) return sizes;
  QAbstractItemModel* model = view->model();
  for (int r = 0; r < model->rowCount(); ++r)
    if (!view->isRowHidden(r)) sizes.push_back(model->data(model->index(r, 0)).toInt());
  return sizes;
}

std::optional<FontResponse> QtDialogs::ChooseFont(const FontRequest& request) {
  std::unique_ptr<QFontDialog> dialog = MakeFontDialog(request, owner_);
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  return FontResponseOf(*dialog, request);
}
