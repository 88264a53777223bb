#pragma once
// One picture on one page, with a title above it and a description below,
// laid out in a small preview that stands for the page: the preview's
// geometry (what the scroll bars do to the picture, how preview pixels
// become inches) and the printing of the page.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class QPagedPaintDevice;

namespace print {

// The page the preview stands for (inches) and the preview panel (pixels,
// 30 per inch).
constexpr double kPicturePageWidth = 8.0;
constexpr double kPicturePageHeight = 10.5;
constexpr int kPreviewPanelWidth = 240;
constexpr int kPreviewPanelHeight = 315;

// The preview picture as designed, and where it goes back to when a scroll
// bar puts it off the panel.
constexpr int kPreviewPictureWidth = 193;
constexpr int kPreviewPictureHeight = 133;
constexpr int kPreviewPictureLeft = 20;
constexpr int kPreviewPictureTop = 44;
// The description's designed top, and the scroll bars' designed lengths.
constexpr int kPreviewDescriptionTop = 212;
constexpr int kVerticalBarLength = 291;
constexpr int kHorizontalBarLength = 257;

// The movable parts of the preview, in panel pixels.
struct PreviewLayout {
  QRect picture{kPreviewPictureLeft, kPreviewPictureTop, kPreviewPictureWidth, kPreviewPictureHeight};
  int descriptionTop = kPreviewDescriptionTop;
};

enum class ScrollMode { Size, Position };

// The preview picture for a picture of that size: its own size when
// smaller than designed (in each direction), centred across the panel.
QRect fitPreviewPicture(const QSize& pictureSize);

// What a scroll bar of barLength pixels gives at position (0 to 100):
// that share of its length less offset. May be negative.
int scrollBarValue(int barLength, int position, int offset);

// The vertical bar sizes (Size) or moves (Position) the picture up and
// down; the description keeps below the picture. Sizes never drop under
// one pixel, and a picture moved off the panel goes back to its designed
// corner.
PreviewLayout scrollVertical(PreviewLayout layout, int position, ScrollMode mode,
                             int barLength = kVerticalBarLength);
// The horizontal bar does the same across.
PreviewLayout scrollHorizontal(PreviewLayout layout, int position, ScrollMode mode,
                               int barLength = kHorizontalBarLength);

// Panel pixels to page inches.
QRectF previewToInches(const QRect& rect, const QSize& panel = {kPreviewPanelWidth, kPreviewPanelHeight});
// The printed description's top: its preview top in inches, 0.25 lower.
double descriptionTopInches(int previewTop, int panelHeight = kPreviewPanelHeight);

struct PicturePage {
  QString title;  // centred by its own width, printed trimmed
  QFont titleFont{QStringLiteral("Liberation Sans"), 14};
  QColor titleColor = Qt::black;
  QImage picture;  // may be null: the page prints without it
  QRectF pictureArea;  // inches; the picture is stretched to fill it
  QString description;  // lines end with line feeds and/or carriage returns
  QFont descriptionFont{QStringLiteral("Liberation Sans"), 10};
  QColor descriptionColor = Qt::black;
  double descriptionTop = 0;  // inches
  QFont headerFont{QStringLiteral("Liberation Sans"), 8};
  QString date;  // header texts
  QString time;
};

// Prints the page as one job (the title names it). False, with *error,
// when the printer or file cannot be opened or the job fails.
bool printPicturePage(QPagedPaintDevice* device, const PicturePage& page, QString* error = nullptr);

}  // namespace print
