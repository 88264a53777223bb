/*
 * Turns picture files, catalogue records and images in memory into small captioned thumbnails and
 * paints them in an item view. LoadThumbnails spreads a loader over several threads and passes the
 * results on in index order; ThumbnailModel keeps what is appended to it, and ThumbnailDelegate
 * draws it. The loaders and the painter both take the picture's room from
 * ThumbnailDelegate::pictureBox, so a picture loaded for a box fits when painted in that box.
 * Delivery happens on the loading threads, so the receiver has to bring thumbnails to the GUI
 * thread before it appends them.
 */
#include "browse/Thumbnails.h"

#include "core/FileTypes.h"
#include "core/ItemKinds.h"
#include "platform/Strings.h"
#include "platform/db/Database.h"
#include "platform/finder/FileFinder.h"
#include "platform/image/ImageRead.h"

#include <QDir>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Room around the box inside a grid cell, and inside the box around the picture.
constexpr int kCellPad = 6;
constexpr int kBoxPad = 4;
// Kept below kCellPad: the shadow reaches at most 4 pixels past the box and so stays in the cell's
// 6 pixel margin. The painter's layers run from opacity 18 at the far edge to 48 next to the box.
constexpr int kShadow = 4;

}  // namespace

// ------------------------------------------------------------------ layout

int ThumbPixels(double centimetres) {
  // std::lrint rounds halves to the even neighbour in the default mode.
  return int(std::lrint(centimetres * 40.0));
}

// A view 800 wide with thumbnails of 88 gives 9.09, rounded to 9, so 8 columns. A width not above
// zero would make the division meaningless and gives one column.
int ThumbColumns(int viewWidth, int thumbWidth) {
  if (thumbWidth <= 0) return 1;
  return std::max(1, int(std::lrint(double(viewWidth) / thumbWidth)) - 1);
}

// ------------------------------------------------------------------ loading

QStringList FolderThumbnailFiles(const QString& folder, const QString& masks) {
  const QStringList names = finder::listFiles(folder, masks.trimmed().isEmpty() ? QStringLiteral("*") : masks);
  QStringList out;
  const QDir dir(folder);
  for (const QString& name : names) {
    const QString ext = FileExtension(name).trimmed();
    // The comparison relies on FileExtension giving upper case with the leading dot.
    if (ext.isEmpty() || ext == QLatin1String(".ZIP")) continue;
    out << dir.filePath(name);
  }
  return out;
}

namespace {

// Premultiplied ARGB is the format QPainter's raster engine draws fastest. Converting here puts
// that cost on the loading thread instead of on each repaint. A null image passes through
// unchanged.
QImage forPainting(QImage image) {
  return image.isNull() ? image : std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

std::optional<Thumbnail> FileThumbnail(const QString& path, const QSize& box) {
  imagefiles::ReadOptions options;
  options.fitInto = ThumbnailDelegate::pictureBox(box);
  imagefiles::ReadResult r = imagefiles::ReadImage(path, options);
  if (!r.ok()) return std::nullopt;
  return Thumbnail{forPainting(std::move(r.image)), text::afterLastSeparator(path), path};
}

std::optional<Thumbnail> StoredThumbnail(db::Database& database, qint64 id, const QSize& box) {
  const ItemKind& k = KindOf(Kind::Picture);
  // Table and column names cannot be bound as parameters, so they are quoted into the text; the ID
  // is bound. Parameters count from 1, result columns from 0.
  db::Statement st = database.prepare(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE \"ID\" = ?")
                                          .arg(text::quotedIdentifier(k.itemNameField),
                                               text::quotedIdentifier(k.itemFileNameField),
                                               text::quotedIdentifier(k.itemPictureField),
                                               text::quotedIdentifier(k.itemTable)));
  if (!st.valid()) return std::nullopt;
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  const QString name = st.text(0);
  // mid(1) drops the dot, leaving the bare extension to go with the bytes.
  const QString extension = FileExtension(st.text(1)).mid(1);
  const QByteArray bytes = st.blob(2);
  st = db::Statement();  // the read is over: let other threads at the connection
  imagefiles::ReadOptions options;
  options.fitInto = ThumbnailDelegate::pictureBox(box);
  imagefiles::ReadResult r = imagefiles::ReadImageData(bytes, name, extension, options);
  if (!r.ok()) return std::nullopt;
  return Thumbnail{forPainting(std::move(r.image)), name, QString::number(id)};
}

Thumbnail ImageThumbnail(const QImage& image, const QSize& box, const QString& caption, const QString& fileText) {
  const QSize room = ThumbnailDelegate::pictureBox(box);
  QImage scaled = image;
  // Pictures are only ever shrunk. With a box of 88 by 88 the room is 80 by 80: a page of 1000 by
  // 500 becomes 80 by 40, while one of 60 by 30 stays as it is.
  if (!image.isNull() && (image.width() > room.width() || image.height() > room.height()))
    scaled = image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return Thumbnail{forPainting(std::move(scaled)), caption, fileText};
}

void LoadThumbnails(int count, const std::function<std::optional<Thumbnail>(int)>& load, work::Control& control,
                    const std::function<void(Thumbnail&&)>& deliver) {
  if (count <= 0) return;
  // No more threads than pictures: 8 cores and 3 pictures give 3 threads. The early return above
  // keeps the upper bound at 1 or more, which std::clamp needs.
  const int threads = std::clamp(QThread::idealThreadCount(), 1, count);
  std::atomic<int> next{0};
  std::mutex mutex;
  // Loaded out of order, handed over in order.
  std::map<int, std::optional<Thumbnail>> ready;
  int handed = 0;
  const auto work = [&] {
    for (;;) {
      if (control.cancelled()) return;
      // Each index goes to exactly one thread. Cancelling is checked before an index is taken, so
      // one that was taken is still loaded and recorded, leaving no gap before later ones.
      const int i = next.fetch_add(1);
      if (i >= count) return;
      std::optional<Thumbnail> t;
      try {
        t = load(i);
      } catch (...) {
        // A picture that breaks its reader is left out like any other.
      }
      std::lock_guard lock(mutex);
      // A failed picture is recorded too, as an empty entry; without it the loop below would wait
      // at that index and hold back everything after it.
      ready.emplace(i, std::move(t));
      // If 2 finishes first it waits in the map; once 0 and then 1 arrive, 1 and 2 are handed over
      // together. The lock is held during deliver, which keeps the order but also means a slow
      // deliver holds up the other threads.
      while (!ready.empty() && ready.begin()->first == handed) {
        auto node = ready.extract(ready.begin());
        if (node.mapped()) deliver(std::move(*node.mapped()));
        ++handed;
      }
      control.progress(handed, count);
    }
  };
  // The calling thread works as well, so one thread fewer is started. All are joined before
  // returning, because the lambda refers to local variables of this function.
  std::vector<std::thread> pool;
  pool.reserve(size_t(threads - 1));
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
}

// ------------------------------------------------------------------ showing

QVariant ThumbnailModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(items_.size())) return {};
  const Thumbnail& t = items_[size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return t.caption;
    case Qt::DecorationRole:
      return t.image;
    case Qt::ToolTipRole:
      return t.caption;
    case FileTextRole:
      return t.fileText;
    default:
      return {};
  }
}

void ThumbnailModel::append(std::vector<Thumbnail>&& thumbnails) {
  if (thumbnails.empty()) return;
  const int first = int(items_.size());
  // The row range is inclusive: 3 thumbnails added to 10 are rows 10 to 12. An empty batch would
  // give a last row before the first, hence the return above.
  beginInsertRows({}, first, first + int(thumbnails.size()) - 1);
  std::move(thumbnails.begin(), thumbnails.end(), std::back_inserter(items_));
  endInsertRows();
}

QSize ThumbnailDelegate::pictureBox(const QSize& thumb) {
  return QSize(std::max(1, thumb.width() - 2 * kBoxPad), std::max(1, thumb.height() - 2 * kBoxPad));
}

// For a thumbnail of 88 by 88 and a font 16 high the cell is 100 by 122: the pads lie above the
// box, between box and caption, and below the caption.
QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return QSize(thumb_.width() + 2 * kCellPad, thumb_.height() + option.fontMetrics.height() + 3 * kCellPad);
}

void ThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The view uses one painter for many items, so pen, font and render hint are put back at the
  // end.
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  const QRect cell = option.rect;
  const QRect box(cell.x() + (cell.width() - thumb_.width()) / 2, cell.y() + kCellPad, thumb_.width(), thumb_.height());
  const bool selected = option.state & QStyle::State_Selected;

  // A soft shadow: darker close to the box.
  for (int k = kShadow; k >= 1; --k)
    painter->fillRect(box.translated(k, k), QColor(0, 0, 0, 18 + 10 * (kShadow - k)));
  painter->fillRect(box, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
  painter->setPen(QPen(option.palette.color(QPalette::Text), selected ? 2 : 1));
  // A one pixel pen draws its right and bottom lines just outside the given rectangle, so the
  // rectangle is made one smaller to keep the border on the box.
  painter->drawRect(box.adjusted(0, 0, -1, -1));

  const QImage image = index.data(Qt::DecorationRole).value<QImage>();
  if (!image.isNull()) {
    const QSize room = pictureBox(thumb_);
    QSize fit = image.size();
    // Only needed for a picture larger than the present thumbnail size; smaller ones are centred
    // unscaled.
    if (fit.width() > room.width() || fit.height() > room.height()) fit.scale(room, Qt::KeepAspectRatio);
    const QRect target(box.x() + (box.width() - fit.width()) / 2, box.y() + (box.height() - fit.height()) / 2,
                       fit.width(), fit.height());
    painter->drawImage(target, image);
  }

  const QRect textRect(cell.x() + 2, box.bottom() + kCellPad, cell.width() - 4, option.fontMetrics.height());
  painter->setPen(option.palette.color(QPalette::Text));
  painter->setFont(option.font);
  // Cutting the middle keeps both the start of a file name and its extension readable.
  const QString caption = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle,
                                                        textRect.width());
  painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter, caption);
  if (option.state & QStyle::State_HasFocus) {
    painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1, Qt::DotLine));
    painter->drawRect(box.adjusted(-3, -3, 2, 2));
  }
  painter->restore();
}
