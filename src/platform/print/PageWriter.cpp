/*
 * Turns a layout in inches into drawing on a paged device through one QPainter that stays open for
 * the whole document. begin() reads the device's resolution, applies the font and prints the first
 * header; the drawing methods then multiply by that resolution and round, and a page break repeats
 * the header. setFont() refreshes the metrics and cached letter widths that the text methods
 * share. The first error is kept and decides what finish() returns; a refused page aborts the job
 * at once, so callers check error() after drawing.
 */
#include "platform/print/PageWriter.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace print {

namespace {

// The file a device writes to, when it writes one we know of.
QString outputFile(QPagedPaintDevice* device) {
  // A null device and one that is not a QPrinter both fail the cast and give an empty name, which
  // callers read as no file to report or remove.
  if (auto* printer = dynamic_cast<QPrinter*>(device)) return printer->outputFileName();
  return {};
}

}  // namespace

PageWriter::PageWriter(QPagedPaintDevice* device) : device_(device) {}

PageWriter::~PageWriter() {
  if (painter_.isActive()) abort();
}

void PageWriter::fail(const QString& message) {
  if (error_.isEmpty()) error_ = message;
}

bool PageWriter::begin(const QString& jobTitle) {
  error_.clear();
  auto* printer = dynamic_cast<QPrinter*>(device_);
  if (printer) printer->setDocName(jobTitle);
  if (auto* pdf = dynamic_cast<QPdfWriter*>(device_)) pdf->setTitle(jobTitle);

  if (!device_ || !painter_.begin(device_)) {
    const QString file = outputFile(device_);
    if (!file.isEmpty())
      fail(QStringLiteral("The file \"%1\" cannot be written.").arg(file));
    else if (printer && !printer->printerName().isEmpty())
      fail(QStringLiteral("The printer \"%1\" cannot be started.").arg(printer->printerName()));
    else
      fail(QStringLiteral("Printing cannot be started: no printer is available."));
    return false;
  }
  dpiX_ = device_->logicalDpiX();
  dpiY_ = device_->logicalDpiY();
  painter_.setRenderHint(QPainter::SmoothPixmapTransform);
  // The font set before begin() is applied again here because setFont() builds metrics only while
  // the painter is active. The page number must also be set before the header, which may print it.
  setFont(font_);
  page_ = 1;
  printHeader();
  return true;
}

void PageWriter::printHeader() {
  bodyTop_ = header_ ? header_(*this) : 0.0;
}

bool PageWriter::newPage() {
  if (!painter_.isActive()) return false;
  if (!device_->newPage()) {
    fail(QStringLiteral("The printer refused a new page; the job was not completed."));
    abort();
    return false;
  }
  ++page_;
  printHeader();
  return true;
}

double PageWriter::breakIfPast(double y, double limit) {
  // Positions add up in steps of hundredths of an inch; a sum that lands on
  // the limit itself must not count as past it.
  if (y <= limit + 1e-6) return y;
  // When the page is refused, y comes back unchanged and the painter is already closed; only
  // error() tells the caller.
  return newPage() ? bodyTop_ : y;
}

bool PageWriter::finish() {
  if (!painter_.isActive()) return error_.isEmpty();
  const bool ended = painter_.end();
  auto* printer = dynamic_cast<QPrinter*>(device_);
  if (!ended || (printer && printer->printerState() == QPrinter::Error))
    fail(QStringLiteral("The printer reported an error; the job was not completed."));
  return error_.isEmpty();
}

void PageWriter::abort() {
  // The printer drops the job before the painter ends, because ending it would complete the job.
  // The file goes last, once the device has let go of it.
  if (auto* printer = dynamic_cast<QPrinter*>(device_)) printer->abort();
  if (painter_.isActive()) painter_.end();
  const QString file = outputFile(device_);
  if (!file.isEmpty()) QFile::remove(file);
}

QSizeF PageWriter::printableSize() const {
  const QRectF r = device_->pageLayout().paintRect(QPageLayout::Inch);
  return r.size();
}

void PageWriter::setFont(const QFont& font) {
  font_ = font;
  // Plain glyphs without ligatures: a PDF's text stays searchable ("fi",
  // not one ligature glyph), and lines of a long report lay out faster.
  font_.setStyleStrategy(QFont::StyleStrategy(font_.styleStrategy() | QFont::PreferNoShaping));
  if (!painter_.isActive()) return;
  painter_.setFont(font_);
  metrics_ = std::make_unique<QFontMetricsF>(font_, device_);
  ascent_ = metrics_->ascent();
  lineSpacing_ = metrics_->lineSpacing();
  // Widths are kept per font key, so switching back to an earlier font reuses them. The array sits
  // on the heap, so advances_ stays valid when the map grows.
  auto& cached = advanceCache_[font_.key()];
  if (!cached) {
    cached = std::make_unique<Advances>();
    cached->fill(-1.0);
  }
  advances_ = cached.get();
}

void PageWriter::setColor(const QColor& color) {
  painter_.setPen(color);
}

double PageWriter::textWidth(const QString& text) const {
  if (!metrics_) return QFontMetricsF(font_, device_).horizontalAdvance(text) / dpiX_;
  return metrics_->horizontalAdvance(text) / dpiX_;
}

double PageWriter::quickWidth(const QString& text) {
  if (!advances_) return -1;
  double sum = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // One control character, or one letter from U+0250 up, makes the whole text unmeasurable here;
    // -1 sends fittedText() to textWidth().
    if (u < 0x20 || u >= advances_->size()) return -1;
    double& advance = (*advances_)[u];
    if (advance < 0) advance = metrics_->horizontalAdvance(c);
    sum += advance;
  }
  return sum / dpiX_;
}

void PageWriter::text(double x, double y, const QString& text) {
  if (text.isEmpty()) return;
  painter_.drawText(QPointF(std::round(x * dpiX_), std::round(y * dpiY_) + ascent_), text);
}

void PageWriter::fittedText(double x, double y, const QString& text, double width, Qt::TextElideMode elide) {
  constexpr double kNarrowest = 0.8;
  if (text.isEmpty() || !metrics_) return;
  const double quick = quickWidth(text);
  if (quick >= 0 && quick <= width - 0.01) return this->text(x, y, text);
  double natural = quick >= 0 ? quick : textWidth(text);
  if (natural <= width) return this->text(x, y, text);
  QString shown = text;
  // For a width of 2 inches, a text of 2.2 is only squeezed to 2 / 2.2, about 91%. One of 3 would
  // need 67%, so it is first elided to at most 2 / 0.8 = 2.5 inches and then squeezed to no less
  // than 80%; if the shortened text already fits, it is drawn unsqueezed.
  if (natural * kNarrowest > width) {
    shown = metrics_->elidedText(text, elide, width / kNarrowest * dpiX_);
    natural = textWidth(shown);
    if (natural <= width) return this->text(x, y, shown);
  }
  // Only the transformation changes: restoring a whole saved painter state
  // would resend pen, brush and font to the device for every column.
  painter_.setTransform(QTransform(width / natural, 0, 0, 1, std::round(x * dpiX_), 0));
  painter_.drawText(QPointF(0, std::round(y * dpiY_) + ascent_), shown);
  painter_.resetTransform();
}

void PageWriter::centredText(double width, double y, const QString& text, const QString& measureText) {
  this->text((width - textWidth(measureText)) / 2.0, y, text);
}

void PageWriter::textBlock(const QRectF& area, int flags, const QString& text) {
  painter_.drawText(toDevice(area), flags, text);
}

void PageWriter::rule(double x, double y, int hyphens) {
  // A rule stops at the printable area's edge, however wide the font's
  // hyphen is: past it a printer cuts the text anyway.
  const double hyphen = textWidth(QStringLiteral("-"));
  if (hyphen > 0) hyphens = std::min(hyphens, int((printableSize().width() - x) / hyphen));
  text(x, y, QString(std::max(hyphens, 0), QLatin1Char('-')));
}

QRectF PageWriter::fitArea(const QRectF& area, const QSizeF& picture, Fit fit) {
  if (fit == Fit::Stretch || picture.isEmpty()) return area;
  // Only the picture's proportions count, so a small one is enlarged: 400 by 300 pixels in an area
  // of 3.6 by 2.9 inches takes 3.6 by 2.7.
  const QSizeF size = picture.scaled(area.size(), Qt::KeepAspectRatio);
  return QRectF(area.topLeft(), size);
}

QRectF PageWriter::picture(const QRectF& area, const QImage& image, Fit fit) {
  if (image.isNull()) return {};
  const QRectF placed = fitArea(area, image.size(), fit);
  painter_.drawImage(toDevice(placed), image);
  return placed;
}

QRectF PageWriter::toDevice(const QRectF& inches) const {
  // Edges are rounded, not sizes, so areas that share an edge meet on the same pixel with no gap
  // or overlap.
  const double left = std::round(inches.left() * dpiX_);
  const double top = std::round(inches.top() * dpiY_);
  const double right = std::round(inches.right() * dpiX_);
  const double bottom = std::round(inches.bottom() * dpiY_);
  return QRectF(left, top, right - left, bottom - top);
}

}  // namespace print
