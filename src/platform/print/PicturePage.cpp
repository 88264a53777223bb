/*
 * Computes a small preview's geometry in panel pixels and prints the page it stands for in inches.
 * The scroll functions take a layout by value and return the changed copy, so no state is kept
 * between calls. printPicturePage() does no conversion from the preview: its picture area and
 * description top must already be in inches, as previewToInches() and descriptionTopInches() give
 * them.
 */
#include "platform/print/PicturePage.h"

#include "platform/print/PageWriter.h"

#include <algorithm>

namespace print {

namespace {

// A picture moved off the panel (or to its very edge) goes back to its
// designed corner.
void keepOnPanel(QRect& picture) {
  // Only the top-left corner is tested, each direction by itself; the picture's far edges may
  // still pass the panel.
  if (picture.left() > kPreviewPanelWidth || picture.left() < 4) picture.moveLeft(kPreviewPictureLeft);
  if (picture.top() > kPreviewPanelHeight || picture.top() < 4) picture.moveTop(kPreviewPictureTop);
}

}  // namespace

QRect fitPreviewPicture(const QSize& pictureSize) {
  // Each direction is capped by itself, so proportions can change: 100 by 400 becomes 100 by 133,
  // at left (240 - 100) / 2 = 70. A side of zero or less takes the designed length.
  const int w = pictureSize.width() > 0 ? std::min(pictureSize.width(), kPreviewPictureWidth) : kPreviewPictureWidth;
  const int h = pictureSize.height() > 0 ? std::min(pictureSize.height(), kPreviewPictureHeight) : kPreviewPictureHeight;
  return QRect((kPreviewPanelWidth - w) / 2, kPreviewPictureTop, w, h);
}

int scrollBarValue(int barLength, int position, int offset) {
  return barLength * position / 100 - offset;
}

PreviewLayout scrollVertical(PreviewLayout layout, int position, ScrollMode mode, int barLength) {
  // With the default bar, position 50 gives 291 * 50 / 100 - 35 = 110 in whole numbers. As the top
  // of a picture 133 high it puts the description at 110 + 133 + 2 = 245. Position 10 gives -6,
  // which keepOnPanel() turns back into 44.
  const int value = scrollBarValue(barLength, position, 35);
  if (mode == ScrollMode::Size)
    layout.picture.setHeight(std::max(value, 1));
  else
    layout.picture.moveTop(value);
  keepOnPanel(layout.picture);
  // Below the picture when it reaches down that far, else where designed.
  layout.descriptionTop = std::max(kPreviewDescriptionTop, layout.picture.top() + layout.picture.height() + 2);
  return layout;
}

PreviewLayout scrollHorizontal(PreviewLayout layout, int position, ScrollMode mode, int barLength) {
  const int value = scrollBarValue(barLength, position, 42);
  if (mode == ScrollMode::Size)
    layout.picture.setWidth(std::max(value, 1));
  else
    layout.picture.moveLeft(value);
  keepOnPanel(layout.picture);
  return layout;
}

QRectF previewToInches(const QRect& rect, const QSize& panel) {
  const double sx = kPicturePageWidth / panel.width();
  const double sy = kPicturePageHeight / panel.height();
  return QRectF(rect.left() * sx, rect.top() * sy, rect.width() * sx, rect.height() * sy);
}

double descriptionTopInches(int previewTop, int panelHeight) {
  return double(previewTop) / panelHeight * kPicturePageHeight + 0.25;
}

bool printPicturePage(QPagedPaintDevice* device, const PicturePage& page, QString* error) {
  PageWriter w(device);
  w.setPageHeader([&page](PageWriter& pw) {
    pw.setFont(page.headerFont);
    pw.setColor(Qt::black);
    pw.text(0.3, 0.2, QStringLiteral("Date:"));
    pw.text(0.9, 0.2, page.date);
    pw.text(0.3, 0.3, QStringLiteral("Time:"));
    pw.text(0.9, 0.3, page.time);
    return 0.0;
  });
  if (!w.begin(page.title)) {
    if (error) *error = w.error();
    return false;
  }

  w.setFont(page.titleFont);
  w.setColor(page.titleColor);
  w.centredText(kPicturePageWidth, 0.25, page.title.trimmed(), page.title);

  w.picture(page.pictureArea, page.picture, PageWriter::Fit::Stretch);

  // The memo's lines one under the other, each centred on the page.
  QString description = page.description;
  // Pairs shrink to one line feed before lone returns are converted; otherwise a pair would count
  // as two lines.
  description.replace(QStringLiteral("\n\r"), QStringLiteral("\n"))
      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  while (description.endsWith(QLatin1Char('\n'))) description.chop(1);
  w.setFont(page.descriptionFont);
  w.setColor(page.descriptionColor);
  const double top = page.descriptionTop;
  // The height stays at least 0.1 inch, even for a top at or below the page's end.
  w.textBlock(QRectF(0, top, kPicturePageWidth, std::max(kPicturePageHeight - top, 0.1)),
              Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, description);

  const bool ok = w.finish();
  if (!ok && error) *error = w.error();
  return ok;
}

}  // namespace print
