/*
 * Splits pixel work over threads and gives the operations their allocation checks, histograms,
 * selections and band-by-band filtering. forRows() hands out row ranges and returns when they are
 * all done; the histograms, the blending of a selection and copyAlpha() run on it. banded() splits
 * the work itself, because its filters need neighbouring rows and its caller needs progress and a
 * way to stop. inRegion() runs an operation on a copy of the selected part and writes back only
 * after success, so a failed or cancelled one leaves the picture as it was.
 */
#include "platform/image/OpsSupport.h"

#include <QColorSpace>

#include <opencv2/imgproc.hpp>

#include <mutex>

namespace imageops::detail {

// Carries over what describes the picture besides its pixels: resolution, offset, colour space and
// texts. The pixels themselves are not copied.
QImage allocateLike(const QImage& image) {
  QImage out = allocate(image.width(), image.height(), image.format());
  out.setDotsPerMeterX(image.dotsPerMeterX());
  out.setDotsPerMeterY(image.dotsPerMeterY());
  out.setOffset(image.offset());
  out.setColorSpace(image.colorSpace());
  for (const QString& key : image.textKeys()) out.setText(key, image.text(key));
  return out;
}

// Qt reports a failed allocation or conversion as a null image; throwing here stops the operation
// before it touches missing pixels.
QImage checked(QImage image) {
  if (image.isNull()) throw std::bad_alloc();
  return image;
}

// fn may run on several threads at once with ranges that do not overlap, so it must write only to
// its own rows or lock what it shares.
void forRows(int rows, const std::function<void(int, int)>& fn) {
  if (rows <= 0) return;
  // Small pictures (previews, selections) are not worth waking the pool for.
  if (rows < 64) {
    fn(0, rows);
    return;
  }
  cv::parallel_for_(cv::Range(0, rows), [&](const cv::Range& r) { fn(r.start, r.end); });
}

Lut Lut::identity() {
  return same([](int v) { return uchar(v); });
}

void applyLut(QImage& image, const Lut& lut) {
  mapPixels(image, [&](QRgb p) {
    return (p & 0xff000000u) | (QRgb(lut.red[qRed(p)]) << 16) | (QRgb(lut.green[qGreen(p)]) << 8) | lut.blue[qBlue(p)];
  });
}

Histograms histograms(const QImage& image, Count what) {
  Histograms total;
  std::mutex merge;
  forRows(image.height(), [&](int y0, int y1) {
    // Each range counts into its own tables and takes the lock once to add them up, so the pixel
    // loop needs no lock. Tables that were not asked for stay zero.
    Histograms h;
    for (int y = y0; y < y1; ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      if (what == Count::Luma) {
        for (int x = 0; x < image.width(); ++x) ++h.luma[luma(row[x])];
        continue;
      }
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = row[x];
        ++h.red[qRed(p)];
        ++h.green[qGreen(p)];
        ++h.blue[qBlue(p)];
      }
    }
    const std::lock_guard<std::mutex> lock(merge);
    for (int v = 0; v < 256; ++v) {
      total.red[v] += h.red[v];
      total.green[v] += h.green[v];
      total.blue[v] += h.blue[v];
      total.luma[v] += h.luma[v];
    }
  });
  return total;
}

namespace {

// A null mask is passed on as it is, and inRegion() then takes the whole rectangle as selected.
QImage maskFor(const Region& region) {
  QImage mask = region.mask;
  if (mask.isNull()) return mask;
  if (mask.format() != QImage::Format_Alpha8 && mask.format() != QImage::Format_Grayscale8)
    mask = mask.convertToFormat(QImage::Format_Alpha8);
  if (mask.size() != region.rect.size()) mask = mask.scaled(region.rect.size());
  return mask;
}

}  // namespace

bool inRegion(QImage& image, const Region& region, int margin, const std::function<bool(QImage&)>& fn) {
  if (region.wholePicture()) return fn(image);
  const QRect inner = region.rect.normalized() & image.rect();
  if (inner.isEmpty()) return true;  // nothing of the picture is selected
  // The copy reaches margin pixels beyond the selection, within the picture, so a filter finds
  // real neighbours at the selection's edge. Only the inner part is written back.
  const QRect outer = inner.adjusted(-margin, -margin, margin, margin) & image.rect();
  QImage part = checked(image.copy(outer));
  if (!fn(part)) return false;
  const QImage mask = maskFor(region);
  const QPoint from = inner.topLeft() - outer.topLeft();
  const QPoint maskOrigin = region.rect.normalized().topLeft();
  const WritableRows rows = writableRows(image);
  forRows(inner.height(), [&](int r0, int r1) {
    for (int r = r0; r < r1; ++r) {
      const int y = inner.y() + r;
      QRgb* out = rows[y] + inner.x();
      const QRgb* done = reinterpret_cast<const QRgb*>(part.constScanLine(from.y() + r)) + from.x();
      if (mask.isNull()) {
        std::copy(done, done + inner.width(), out);
        continue;
      }
      const uchar* m = mask.constScanLine(y - maskOrigin.y()) + (inner.x() - maskOrigin.x());
      for (int x = 0; x < inner.width(); ++x) {
        // The mask level is the share of the new pixel: at 128, levels 100 and 200 give (100 * 127
        // + 200 * 128 + 127) / 255 = 150.
        const int a = m[x];
        if (a == 0) continue;
        if (a == 255) {
          out[x] = done[x];
          continue;
        }
        const QRgb o = out[x], d = done[x];
        auto mix = [a](int from, int to) { return (from * (255 - a) + to * a + 127) / 255; };
        out[x] = qRgba(mix(qRed(o), qRed(d)), mix(qGreen(o), qGreen(d)), mix(qBlue(o), qBlue(d)), mix(qAlpha(o), qAlpha(d)));
      }
    }
  });
  return true;
}

bool banded(const cv::Mat& src, cv::Mat& dst, int margin, work::Control& control,
            const std::function<void(const cv::Mat& in, cv::Mat& out)>& filter) {
  // Bands run side by side (OpenCV's filters are mostly single-threaded);
  // groups of bands run one after the other, so progress and a cancel are
  // seen on the calling thread between groups.
  const int h = src.rows;
  // A band at least four margins high: the rows a band reads beyond its own
  // stay a small share of the work (a reach beyond the picture: one band).
  const int bandRows = std::max({16, (h + 63) / 64, 4 * margin});
  // For 1000 rows and no margin, bands of 16 rows make 63 bands in 8 groups; the first group takes
  // bands 0 to 6 and the last 55 to 62.
  const int bands = (h + bandRows - 1) / bandRows;
  const int groups = std::min(bands, 8);
  for (int g = 0; g < groups; ++g) {
    if (control.cancelled()) return false;
    cv::parallel_for_(cv::Range(g * bands / groups, (g + 1) * bands / groups), [&](const cv::Range& range) {
      cv::Mat scratch;
      for (int b = range.start; b < range.end; ++b) {
        const int y0 = b * bandRows;
        const int y1 = std::min(h, y0 + bandRows);
        // Without a margin the filter gets a view into src, and OpenCV filters that look past a
        // view's edge find the real rows there. The filter must keep size and type, so that its
        // output lands in dst.
        if (margin == 0) {
          cv::Mat out = dst.rowRange(y0, y1);
          filter(src.rowRange(y0, y1), out);
        } else {
          const int top = std::max(0, y0 - margin);
          const int bottom = std::min(h, y1 + margin);
          filter(src.rowRange(top, bottom), scratch);
          // Only the band's own rows are kept; the margin rows were filtered with replicated edges
          // and are dropped.
          scratch.rowRange(y0 - top, y1 - top).copyTo(dst.rowRange(y0, y1));
        }
      }
    });
    control.progress(g + 1, groups);
  }
  return true;
}

void copyAlpha(const cv::Mat& src, cv::Mat& dst) {
  forRows(src.rows, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const uchar* s = src.ptr<uchar>(y) + kAlpha;
      uchar* d = dst.ptr<uchar>(y) + kAlpha;
      for (int x = 0; x < src.cols; ++x) d[4 * x] = s[4 * x];
    }
  });
}

}  // namespace imageops::detail
