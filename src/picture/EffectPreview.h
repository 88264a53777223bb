#pragma once
// Live previews of an image operation. A picture handed over to a dialog is
// kept whole (the window applies the operation to it at full size on OK);
// the previews run on a copy no longer than kLongestSide pixels on either
// side, with the operation's distances (radii, offsets, positions) scaled
// to that copy, so a slider move answers at once whatever the picture's
// size. A picture no larger than that is previewed as it is: the preview
// is then exactly the operation applied to it.

#include "platform/image/ImageOps.h"

#include <QImage>

// op with its distances in pixels scaled by factor (the preview copy's
// size over the picture's); colour and angle parameters stay.
imageops::Operation ScaledForPreview(const imageops::Operation& op, double factor);

class PreviewSource {
 public:
  static constexpr int kLongestSide = 640;

  void setPicture(const QImage& picture);
  void clear() { *this = PreviewSource(); }
  // The picture as handed over.
  const QImage& picture() const { return picture_; }
  // What previews start from: the picture, or its reduced copy.
  const QImage& base() const { return base_; }
  // base's size over the picture's (1 for a picture no larger than the limit).
  double scale() const { return scale_; }
  // op (scaled to base) applied to from (base when null); from itself when
  // op fails, so a failed step leaves the preview as it was.
  QImage preview(const imageops::Operation& op, const QImage& from = {}) const;

 private:
  QImage picture_;
  QImage base_;
  double scale_ = 1;
};
