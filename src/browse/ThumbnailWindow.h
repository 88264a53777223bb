#pragma once
// The thumbnail window: a grid of thumbnails of the current album's
// pictures from the catalogue (mode "T"), of the pictures in a folder
// ("C"), or of the pages a scan delivers ("W"). A double click opens the
// picture: the record in "T", the file in "C"; nothing in "W". Every
// request makes a window of its own.
//
// The pictures are read and scaled on every core off the GUI thread and
// appear in order as they come, the window answering input meanwhile;
// pictures that cannot be read are left out.

#include "browse/Thumbnails.h"
#include "core/WindowRegistry.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <memory>

class QListView;
namespace work {
class Job;
}

class TMDIChild5 : public QWidget, public windows::ScannedPages {
  Q_OBJECT
 public:
  explicit TMDIChild5(const windows::ThumbnailRequest& request, QWidget* parent = nullptr);
  ~TMDIChild5() override;

  QListView* ImageEnMView1 = nullptr;
  ThumbnailModel* Thumbs = nullptr;

  QChar ThumbWindowMode() const { return mode_; }
  bool LayoutPending() const { return layoutPending_; }
  QSize ThumbSize() const { return thumbSize_; }
  int GridColumns() const { return columns_; }
  // True while pictures are still being read.
  bool Filling() const;

  // ---- handlers and routines
  void FormShow();
  void FormActivate();
  void FormClose();
  void ApplyThumbColors();
  void SetThumbLayout();
  void ImageEnMView1DblClick(const QModelIndex& index);

  // ---- ScannedPages
  void addScannedPage(const QImage& page, const QString& caption, const QString& path) override;

 signals:
  // Every picture has been tried (or the window gave up).
  void filled();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void LoadCatalogueThumbs();
  void LoadFolderThumbs(const QString& folder);
  using Deliver = std::function<void(Thumbnail&&)>;
  // Runs body off the GUI thread; what it delivers is shown as it comes.
  void startLoading(std::function<void(work::Control&, const Deliver&)> body);
  void takeLoaded();
  void doneFilling();
  void applyGrid();
  void watchFrame();

  struct Loaded;
  windows::ThumbnailRequest request_;
  QChar mode_;
  bool layoutPending_ = false;
  bool shown_ = false;
  bool closed_ = false;
  QSize thumbSize_;
  int columns_ = 1;
  ThumbnailDelegate* delegate_ = nullptr;
  std::shared_ptr<Loaded> loaded_;
  QPointer<work::Job> task_;
  QElapsedTimer appended_;  // since thumbnails were last added to the view
  bool appendPending_ = false;
  QPointer<QWidget> watchedFrame_;
};
