#pragma once
// Pages laid out in inches. Every position is measured from the top-left
// corner of the device's printable area (a printer's canvas starts there,
// not at the paper's edge) and becomes device pixels through the device's
// own resolution, rounded only when drawn. A text position is the top-left
// corner of the text, not its baseline.
//
// Works on any paged device: a QPrinter (printer or PDF file) or a
// QPdfWriter. Failures to start, to add a page or to finish are reported,
// never ignored.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <array>
#include <functional>
#include <unordered_map>
#include <memory>

class QFontMetricsF;
class QPagedPaintDevice;

namespace print {

class PageWriter {
 public:
  // The header printed at the top of every page; returns where the page's
  // body starts (inches).
  using PageHeader = std::function<double(PageWriter&)>;

  explicit PageWriter(QPagedPaintDevice* device);
  ~PageWriter();  // an open document is aborted, not finished
  PageWriter(const PageWriter&) = delete;
  PageWriter& operator=(const PageWriter&) = delete;

  // Prints the header on every page from the first on (set before begin()).
  void setPageHeader(PageHeader header) { header_ = std::move(header); }

  // Opens the document (jobTitle names the print job or the PDF's title) and
  // prints the first page's header. False, with error(), when the printer or
  // the file cannot be opened.
  bool begin(const QString& jobTitle);
  // Ends the page and starts the next with its header. False, with error(),
  // when the device refuses.
  bool newPage();
  // Starts the next page when y lies past limit; returns the y to print at:
  // the new page's bodyTop() after a break, y otherwise.
  double breakIfPast(double y, double limit);
  // Finishes the document. False, with error(), when the device reports one.
  bool finish();
  // Stops the job: the printer drops it, a PDF file being written is removed.
  void abort();

  bool active() const { return painter_.isActive(); }
  const QString& error() const { return error_; }
  int pageNumber() const { return page_; }  // 1 for the first page
  double bodyTop() const { return bodyTop_; }
  double dpiX() const { return dpiX_; }
  double dpiY() const { return dpiY_; }
  // The printable area's size in inches.
  QSizeF printableSize() const;

  // The font sizes are in points, whatever the device's resolution.
  void setFont(const QFont& font);
  const QFont& font() const { return font_; }
  void setColor(const QColor& color);

  // Inches from one line's top to the next in the current font.
  double lineHeight() const { return lineSpacing_ / dpiY_; }
  double textWidth(const QString& text) const;

  void text(double x, double y, const QString& text);
  // As text(), kept within width, so it does not run into the next column:
  // a little too wide, it is narrowed across (to no less than 80%); wider
  // still, it is also shortened with "..." where elide says.
  void fittedText(double x, double y, const QString& text, double width, Qt::TextElideMode elide = Qt::ElideRight);
  // Centred across [0, width] by the width of measureText, printing text
  // (the two differ when a trimmed text is centred by its untrimmed width).
  void centredText(double width, double y, const QString& text, const QString& measureText);
  void centredText(double width, double y, const QString& text) { centredText(width, y, text, text); }
  // Text broken into lines within the area; flags are Qt alignment and
  // Qt::TextWordWrap flags.
  void textBlock(const QRectF& area, int flags, const QString& text);
  // A rule made of hyphens, as the reports print it.
  void rule(double x, double y, int hyphens);

  enum class Fit {
    Stretch,     // fills the area
    KeepAspect,  // as large as fits, at the area's top-left corner
  };
  // Returns the area the picture took (inches).
  QRectF picture(const QRectF& area, const QImage& image, Fit fit);

  // The area a picture of that size takes within area.
  static QRectF fitArea(const QRectF& area, const QSizeF& picture, Fit fit);

 private:
  QRectF toDevice(const QRectF& inches) const;
  // The text's width in inches from cached advances of single letters
  // (exact without kerning and ligatures); negative for letters outside
  // the Latin ranges, which need a full measurement.
  double quickWidth(const QString& text);
  void printHeader();
  void fail(const QString& message);

  QPagedPaintDevice* device_;
  QPainter painter_;
  PageHeader header_;
  QFont font_;
  std::unique_ptr<QFontMetricsF> metrics_;  // of font_ on the device, once begun
  // Advances of the letters below U+0250 per font (negative: not yet
  // measured); a long report measures every column's text.
  using Advances = std::array<double, 0x250>;
  std::unordered_map<QString, std::unique_ptr<Advances>> advanceCache_;
  Advances* advances_ = nullptr;
  QString error_;
  double dpiX_ = 72;
  double dpiY_ = 72;
  double ascent_ = 0;
  double lineSpacing_ = 0;
  double bodyTop_ = 0;
  int page_ = 0;
};

}  // namespace print
