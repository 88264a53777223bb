#pragma once
// What the thumbnail window is made of: the layout rules, the files of a
// folder that become thumbnails, loading them on every core in order, and
// the model and delegate the window's view shows them with.

#include "platform/WorkControl.h"

#include <QAbstractListModel>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <vector>

namespace db {
class Database;
}

// ------------------------------------------------------------------ layout

// Thumbnail size in pixels from the settings' centimetres (40 pixels a
// centimetre), rounded to the nearest whole number, halves to the even one.
int ThumbPixels(double centimetres);
// Columns of the grid: the view's width over the thumbnail's, rounded the
// same way, minus one; at least one.
int ThumbColumns(int viewWidth, int thumbWidth);

// ------------------------------------------------------------------ loading

struct Thumbnail {
  QImage image;      // scaled to fit the thumbnail
  QString caption;   // the picture's name or the file name
  QString fileText;  // the record ID (catalogue), the full path (folder, scanner)
};

// The files of a folder (not its sub-folders) that are tried as thumbnails:
// those matching the ";"-separated masks (every file when there are none),
// less those without an extension and ".ZIP" files; sorted ignoring case.
QStringList FolderThumbnailFiles(const QString& folder, const QString& masks);

// A picture file as a thumbnail fitting box; nothing when it cannot be read.
std::optional<Thumbnail> FileThumbnail(const QString& path, const QSize& box);
// A catalogue picture, read by its ID (the record alone, never the table);
// nothing when the record is gone or its picture cannot be read.
std::optional<Thumbnail> StoredThumbnail(db::Database& database, qint64 id, const QSize& box);
// A picture already in memory (a scanned page).
Thumbnail ImageThumbnail(const QImage& image, const QSize& box, const QString& caption, const QString& fileText);

// Runs load(0 .. count-1) on every core, lowest index first, and hands the
// thumbnails to deliver in index order, those that failed left out;
// deliver is called from the loading threads, one at a time. Progress:
// thumbnails tried. Stops soon after a cancel.
void LoadThumbnails(int count, const std::function<std::optional<Thumbnail>(int)>& load, work::Control& control,
                    const std::function<void(Thumbnail&&)>& deliver);

// ------------------------------------------------------------------ showing

class ThumbnailModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { FileTextRole = Qt::UserRole + 1 };
  explicit ThumbnailModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(items_.size()); }
  QVariant data(const QModelIndex& index, int role) const override;
  void append(std::vector<Thumbnail>&& thumbnails);
  const Thumbnail& at(int row) const { return items_[size_t(row)]; }

 private:
  std::vector<Thumbnail> items_;
};

// A thumbnail: its picture centred in a bordered box with a soft shadow,
// the caption below; the box in the selection colour when selected.
class ThumbnailDelegate : public QStyledItemDelegate {
 public:
  explicit ThumbnailDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
  void setThumbSize(const QSize& s) { thumb_ = s; }
  QSize thumbSize() const { return thumb_; }
  // The box and the caption line under it.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The picture's room inside the box.
  static QSize pictureBox(const QSize& thumb);

 private:
  QSize thumb_{88, 88};
};
