#pragma once
// The picture view of the picture windows and dialogs: one picture (with
// layers above it) on a gradient background, zoomed in percent, fitted to
// the view, centred or at the top left, scrolled with the scroll bars or by
// dragging (pan mode), with the selection drawn over it.
//
// Painting costs what is visible, not what the picture holds: only the part
// of the picture inside the view is drawn, and below 100 % it is drawn from
// a half-size, quarter-size ... copy made off the GUI thread once per
// picture, so a 24-megapixel picture repaints at every zoom step in a few
// milliseconds.
//
// Zoom: the view shows the picture at zoom() percent. With autoShrink a
// picture larger than the view is fitted into it, with autoStretch a
// smaller one is enlarged to fit; setZoom() turns both off unless asked to
// keep them. Mouse events come out with the point in view coordinates and
// in picture coordinates (viewToPicture / pictureToView convert).

#include "picture/Layers.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace work {
class Job;
}

class QTimer;

class PictureView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit PictureView(QWidget* parent = nullptr);
  ~PictureView() override;

  // ---- the picture
  // Shows picture; the zoom and scroll position stay when its size does.
  void setPicture(const QImage& picture);
  // The same picture changed inside area (picture coordinates; null: all).
  void pictureChanged(const QImage& picture, const QRect& area = {});
  const QImage& picture() const { return source_ ? source_() : picture_; }
  // Reads the picture from its owner instead of keeping a share of it: the
  // owner can then change pixels in place without Qt first copying the whole
  // picture (a shared picture is copied at the first write). setPicture and
  // pictureChanged then only say what changed. source must outlive the view
  // or be unset first.
  void setPictureSource(std::function<const QImage&()> source);
  // Layers drawn above the picture (layer 0 of a document is not among them).
  void setLayers(std::vector<PictureLayer> layers);
  void clear();

  // ---- zoom and placement
  // The zoom shown, in percent (the fitted one while fitting).
  double zoom() const;
  // Zooms to percent around the view's centre; the automatic fit goes off
  // unless keepFit.
  void setZoom(double percent, bool keepFit = false);
  // The zoom that fits the whole picture into the view.
  double fitZoom() const;
  // Zooms once to fitZoom().
  void fit();
  bool autoFit() const { return autoFit_; }
  bool autoStretch() const { return autoStretch_; }
  bool autoShrink() const { return autoShrink_; }
  void setAutoFit(bool on) { autoFit_ = on; }
  void setAutoStretch(bool on);
  void setAutoShrink(bool on);
  // Centre the picture when it is smaller than the view (else top left).
  bool centered() const { return center_; }
  void setCentered(bool on);
  // Pan mode: the left button drags the picture instead of reaching the
  // window's mouse handlers.
  bool panMode() const { return pan_; }
  void setPanMode(bool on);
  void setBackground(const QColor& from, const QColor& to);

  // ---- selection overlay (picture coordinates)
  void setSelection(const QPainterPath& path);
  // A shape being dragged out, drawn over the picture with pen and brush
  // until it is drawn into it; an empty path removes it.
  void setSketch(const QPainterPath& path, const QPen& pen = {}, const QBrush& brush = {});

  // ---- coordinates (view = the viewport's)
  QPointF viewToPicture(const QPointF& viewPoint) const;
  QPointF pictureToView(const QPointF& picturePoint) const;
  QTransform pictureToViewTransform() const;
  // Where the picture lies in the view.
  QRectF pictureRect() const;

  // Whether the reduced copies for small zooms are ready (for tests).
  bool reducedCopiesReady() const { return !levels_.empty(); }

 signals:
  void mousePressed(QMouseEvent* e, const QPointF& picturePoint);
  void mouseMoved(QMouseEvent* e, const QPointF& picturePoint);
  void mouseReleased(QMouseEvent* e, const QPointF& picturePoint);
  void doubleClicked();
  // Ctrl and the mouse wheel: steps > 0 to zoom in, < 0 to zoom out.
  void wheelZoom(int steps);
  // Zoom or scroll position changed.
  void viewChanged();
  // The reduced copies have been made (the next paint uses them).
  void reducedCopiesMade();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  double scale() const;
  QPointF offset() const;  // picture's top left in content coordinates
  void updateScrollBars();
  void zoomAround(double percent, const QPointF& viewPoint, bool fitOff);
  void makeReducedCopies();
  void dropLevels();

  QImage picture_;
  std::function<const QImage&()> source_;
  QSize shownSize_;  // the size of the picture shown last
  bool opaque_ = false;  // known opaque: drawn as RGB32, the fastest blit
  std::vector<QImage> levels_;  // levels_[k]: 1 / 2^(k+1) of the picture
  QPointer<work::Job> reducing_;
  QTimer* reduceLater_ = nullptr;
  int generation_ = 0;
  std::vector<PictureLayer> layers_;
  QPainterPath selection_;
  QPainterPath sketch_;
  QPen sketchPen_;
  QBrush sketchBrush_;
  double zoom_ = 100;
  bool autoFit_ = true;
  bool autoStretch_ = false;
  bool autoShrink_ = true;
  bool center_ = true;
  bool pan_ = false;
  bool buttonsHeld_ = false;  // a mouse button is down over the view
  QPoint panFrom_;
  bool panning_ = false;
  QColor from_, to_;
};
