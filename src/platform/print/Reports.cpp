/*
 * Prints multi-page reports entry by entry on a PageWriter. ReportJob drives the work: start()
 * opens the document, printSome() prints a slice of entries through the derived report's
 * printEntry(), and run() repeats slices with progress and a check for cancelling between them.
 * state_ guards the order, so a job prints once. The derived reports share y_, the height reached
 * on the page, and ask for their entries in rising order. The album report also decodes pictures
 * ahead on other threads, while all drawing stays on the calling thread.
 */
#include "platform/print/Reports.h"

#include "platform/image/ImageRead.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <future>
#include <utility>

namespace print {

namespace {

// The page every report lays out (inches), whatever the paper.
constexpr double kPageWidth = 8.3;
constexpr double kPageHeight = 10.8;

constexpr double kHeaderPoints = 8;
constexpr double kTitlePoints = 15;
constexpr double kBodyPoints = 10;

constexpr double kBodyTop = 1.25;
// The least room between one column's text and the next column.
constexpr double kColumnGap = 0.08;

// Pictures print at no more than this many pixels per inch: finer detail
// does not show on paper and only makes the job larger and slower.
constexpr double kMaxPictureDpi = 300;

// Leaves its own font and black set, so a header must choose its next font itself. The writer
// counts a page before it calls the header, so the number is the new page's.
void printPageStamp(PageWriter& w, const ReportStyle& style, const QFont& font, double labelX) {
  w.setFont(font);
  w.setColor(Qt::black);
  w.text(labelX, 0.2, QStringLiteral("Date:"));
  w.text(0.9, 0.2, style.date);
  w.text(labelX, 0.32, QStringLiteral("Time:"));
  w.text(0.9, 0.32, style.time);
  w.text(7.0, 0.2, QStringLiteral("Page No.:"));
  w.text(7.8, 0.2, QString::number(w.pageNumber()));
}

}  // namespace

// ---------------------------------------------------------------- ReportJob

ReportJob::ReportJob(ReportStyle style, int total) : style_(std::move(style)), total_(std::max(total, 0)) {}

ReportJob::~ReportJob() = default;

QFont ReportJob::font(double points) const {
  QFont f = style_.font;
  f.setPointSizeF(points);
  return f;
}

bool ReportJob::start(QPagedPaintDevice* device) {
  if (state_ != State::Ready) return false;
  writer_ = std::make_unique<PageWriter>(device);
  writer_->setPageHeader([this](PageWriter& w) { return printHeader(w); });
  if (!writer_->begin(title())) {
    error_ = writer_->error();
    state_ = State::Failed;
    return false;
  }
  y_ = writer_->bodyTop();
  state_ = State::Printing;
  return true;
}

bool ReportJob::printSome(int count) {
  if (state_ != State::Printing) return false;
  // At least one entry is tried while any is left, so a count of zero or less cannot stall run().
  // An entry that fails is not counted in done_.
  const int end = std::min(total_, done_ + std::max(count, 1));
  for (; done_ < end; ++done_) {
    printEntry(*writer_, done_);
    if (!writer_->error().isEmpty()) break;
  }
  if (writer_->error().isEmpty() && done_ < total_) return true;
  // Reached at the end and after an error. With no entries at all, the first call comes straight
  // here and leaves a page with just the header. After a refused page the writer is already closed
  // and finish() only returns false.
  if (writer_->finish()) {
    state_ = State::Finished;
  } else {
    error_ = writer_->error();
    state_ = State::Failed;
  }
  return false;
}

void ReportJob::cancel() {
  if (state_ != State::Printing) return;
  writer_->abort();
  state_ = State::Cancelled;
}

bool ReportJob::run(QPagedPaintDevice* device, work::Control& control, int slice) {
  if (!start(device)) return false;
  control.progress(0, total_);
  while (true) {
    // Cancelling takes effect between slices, so slice sets how long it can wait. False covers a
    // failed start, a cancel and a failed job; state_ tells them apart.
    if (control.cancelled()) {
      cancel();
      return false;
    }
    const bool more = printSome(slice);
    control.progress(done_, total_);
    if (!more) break;
  }
  return state_ == State::Finished;
}

// -------------------------------------------------------------- tree reports

const std::array<TreeReportKind, 5>& treeReportKinds() {
  static const std::array<TreeReportKind, 5> kinds{{
      {QStringLiteral("Photo Albums Report"), QStringLiteral("Photo Album / Picture Name")},
      {QStringLiteral("Video Play List Report"), QStringLiteral("Video Play List / Video Name")},
      {QStringLiteral("Music Play List Report"), QStringLiteral("Music Play List / Music Name")},
      {QStringLiteral("Sound Play List Report"), QStringLiteral("Sound Play List / Sound Name")},
      {QStringLiteral("Document List Report"), QStringLiteral("Document List / Document Name")},
  }};
  return kinds;
}

// The name is taken from the front, the record number and path from the back, so a description may
// hold the separator itself: "A - B - C - D - 7" gives name A, description "B - C", path D and
// record 7. With three parts the path stays empty; with two, the second is the description.
TreeReportRow itemRowFromNodeText(const QString& text) {
  const QString sep = QStringLiteral(" - ");
  TreeReportRow row;
  row.level = 1;
  const int first = text.indexOf(sep);
  if (first < 0) {
    row.name = text;
    return row;
  }
  row.name = text.left(first);
  const int last = text.lastIndexOf(sep);
  if (last == first) {
    row.description = text.mid(first + sep.size());
    return row;
  }
  row.recordId = text.mid(last + sep.size()).trimmed();
  const int beforeLast = text.lastIndexOf(sep, last - 1);
  if (beforeLast <= first) {
    row.description = text.mid(first + sep.size(), last - first - sep.size());
    return row;
  }
  row.description = text.mid(first + sep.size(), beforeLast - first - sep.size());
  row.path = text.mid(beforeLast + sep.size(), last - beforeLast - sep.size());
  return row;
}

int listRuleLength(int textLength, bool firstNode) {
  // For 14 letters: 14 + 4 + 1 = 19 hyphens, and 20 under the first node.
  return textLength + int(std::lround(textLength / 3.5)) + 1 + (firstNode ? 1 : 0);
}

TreeReport::TreeReport(TreeReportKind kind, int rowCount, RowSource rows, ReportStyle style)
    : ReportJob(std::move(style), rowCount), kind_(std::move(kind)), rows_(std::move(rows)) {}

TreeReport::TreeReport(TreeReportKind kind, std::vector<TreeReportRow> rows, ReportStyle style)
    : ReportJob(std::move(style), int(rows.size())), kind_(std::move(kind)) {
  // The base class has taken the count before the rows are moved. Copies of the std::function
  // share one vector, and each row is moved out when asked for, so an index can be read only once;
  // printSome() goes forward only, which keeps to that.
  auto shared = std::make_shared<std::vector<TreeReportRow>>(std::move(rows));
  rows_ = [shared](int i) { return std::move((*shared)[i]); };
}

double TreeReport::printHeader(PageWriter& w) {
  printPageStamp(w, style_, font(kHeaderPoints), 0.3);
  w.setFont(font(kTitlePoints));
  w.centredText(kPageWidth, 0.6, kind_.title);
  // The body font must be the last one set here: printEntry() sets none and relies on it, also
  // right after a page break.
  w.setFont(font(kBodyPoints));
  w.fittedText(0.4, 1.1, kind_.firstHeading, 2.4 - 0.4 - kColumnGap);
  w.text(2.4, 1.1, QStringLiteral("Description"));
  w.text(5.0, 1.1, QStringLiteral("File Path"));
  w.text(7.0, 1.1, QStringLiteral("Record No."));
  w.rule(0.4, 1.25, 154);
  return kBodyTop;
}

void TreeReport::printEntry(PageWriter& w, int index) {
  const TreeReportRow row = rows_(index);
  // Past 9.6 inches a new page starts, which leaves room for a node's text and rule: from 9.6 the
  // rule lands at 10.07 of 10.8. An item moves y_ by 0.24, so the first one under a header prints
  // at 1.49.
  y_ = w.breakIfPast(y_, kPageHeight - 1.2);
  y_ += 0.12;
  if (row.level == 0) {
    y_ += 0.2;
    w.fittedText(0.5, y_, row.text, kPageWidth - 0.5);
    y_ += 0.15;
    w.rule(0.5, y_, listRuleLength(int(row.text.size()), index == 0));
  } else if (row.level == 1) {
    y_ += 0.12;
    // Each column stays clear of the next; a path keeps its file name.
    w.fittedText(0.7, y_, row.name, 2.4 - 0.7 - kColumnGap);
    w.fittedText(2.4, y_, row.description, 5.0 - 2.4 - kColumnGap);
    w.fittedText(5.0, y_, row.path, 7.2 - 5.0 - kColumnGap, Qt::ElideMiddle);
    w.fittedText(7.2, y_, row.recordId, kPageWidth - 7.2);
  }
}

// ---------------------------------------------------- album pictures report

QString albumPicturesTitle(const QString& albumName) {
  return QStringLiteral("Pictures in Photo Album - ") + albumName;
}

QString cannotPrintImageText(const QString& path) {
  return QStringLiteral("Cannot Print Image - ") + path;
}

QStringList wrapComments(const QString& comments, int width, int lookAhead) {
  QStringList lines;
  QString text = comments;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QStringView rest(paragraph);
    // The search for a blank starts at the last letter within width and covers lookAhead letters
    // more. With width 10 and lookAhead 5, "abcdefghij klm nop" breaks at the blank after j. A
    // longer word without one is cut at width, so no line exceeds width + lookAhead letters.
    while (rest.size() > width) {
      qsizetype cut = width;
      const qsizetype limit = std::min<qsizetype>(rest.size(), width + lookAhead);
      qsizetype blank = -1;
      for (qsizetype i = width - 1; i < limit; ++i)
        if (rest[i] == QLatin1Char(' ')) {
          blank = i;
          break;
        }
      if (blank >= 0)
        cut = blank;
      else if (rest.size() <= width + lookAhead)
        cut = rest.size();  // the text ends before the blank would come
      lines << rest.left(cut).toString();
      rest = rest.mid(cut);
      while (!rest.isEmpty() && rest.front() == QLatin1Char(' ')) rest = rest.mid(1);
    }
    // A blank line in the comments stays a blank line, while a paragraph used up by the last cut
    // adds none.
    if (!rest.isEmpty() || paragraph.isEmpty()) lines << rest.toString();
  }
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QImage decodePicture(const QByteArray& data, const QSizeF& areaInches, double dpi, const QString& extension) {
  if (data.isEmpty()) return {};
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize full = reader.size();
  const double ppi = std::min(dpi, kMaxPictureDpi);
  const QSize most(int(areaInches.width() * ppi), int(areaInches.height() * ppi));
  if (full.isValid() && !most.isEmpty() && (full.width() > most.width() || full.height() > most.height())) {
    // A JPEG decodes fastest at a whole fraction of its size (the decoder
    // skips the detail outright). Take the smallest fraction that keeps two
    // thirds of the finest useful detail; when it is still larger than
    // needed, the exact size. A picture within 1.5 times of the need is
    // read as stored.
    const QSize fit = full.scaled(most, Qt::KeepAspectRatio);
    for (int d = 8; d >= 2; d /= 2) {
      // At 300 pixels per inch, an area of 3.6 by 2.9 needs 1080 by 870. A picture of 4000 by 3000
      // fits as 1080 by 810: an eighth, 500 by 375, is too coarse, and a quarter, 1000 by 750, is
      // used. For 2400 by 1600 the half, 1200 by 800, is the first to pass but exceeds the fit of
      // 1080 by 720, so the fit is read.
      const QSize part(full.width() / d, full.height() / d);
      if (part.width() * 3 >= fit.width() * 2 && part.height() * 3 >= fit.height() * 2) {
        reader.setScaledSize((part.width() > fit.width() ? fit : part).expandedTo(QSize(1, 1)));
        break;
      }
    }
  }
  QImage image = reader.read();
  if (image.isNull()) {
    // Types Qt has no reader for (PCX, TGA, PSD, ...) go through the
    // picture layer's fallback reader, with its size limits.
    const QSize limit = most.isEmpty() ? QSize() : most;
    image = imagefiles::ReadImageData(data, {}, extension, imagefiles::ReadOptions{limit}).image;
  }
  return image;
}

AlbumPicturesReport::AlbumPicturesReport(QString albumName, int entryCount, EntrySource entries, ReportStyle style)
    : ReportJob(std::move(style), entryCount), album_(std::move(albumName)), entries_(std::move(entries)) {}

QRectF AlbumPicturesReport::pictureArea(double y) { return QRectF(0.3, y, 3.6, 2.9); }

double AlbumPicturesReport::printHeader(PageWriter& w) {
  printPageStamp(w, style_, font(kHeaderPoints), 0.2);
  w.setFont(font(kTitlePoints));
  w.centredText(kPageWidth, 0.6, title());
  w.setFont(font(kBodyPoints));
  w.rule(0.25, 0.9, 182);
  return kBodyTop;
}

AlbumPicturesReport::~AlbumPicturesReport() = default;  // waits for decodes under way

void AlbumPicturesReport::fetchUpTo(int index, double dpi) {
  // Entries are fetched in order on the calling thread; only decodePicture() runs elsewhere, on
  // arguments of its own. An entry not found gets no future, which printEntry() takes as no
  // picture.
  for (; fetched_ < total() && fetched_ <= index; ++fetched_) {
    Pending next;
    next.entry = entries_(fetched_);
    if (next.entry.found)
      next.image = std::async(std::launch::async, decodePicture, std::move(next.entry.picture),
                              pictureArea(0).size(), dpi, QFileInfo(next.entry.path).suffix());
    next.entry.picture = QByteArray();
    ahead_.push_back(std::move(next));
  }
}

void AlbumPicturesReport::printEntry(PageWriter& w, int index) {
  // Entries step by 3.3: those at 1.25, 4.55 and 7.85 print, and 11.15 is past the limit of 9.3,
  // so a page holds three. The third picture's area ends at 10.75 of 10.8.
  y_ = w.breakIfPast(y_, kPageHeight - 1.5);
  // The next few pictures decode on threads of their own while this one prints.
  fetchUpTo(index + kDecodeAhead, std::max(w.dpiX(), w.dpiY()));
  // The front of the queue belongs to index as long as entries print in order without gaps, since
  // one is removed for each one printed.
  Pending current = std::move(ahead_.front());
  ahead_.pop_front();
  const AlbumPictureEntry& entry = current.entry;

  bool printed = false;
  if (current.image.valid()) {
    // Waits when the decode is still running. A picture that could not be decoded comes back null,
    // picture() then returns an empty area, and the text below prints in its place.
    const QImage image = current.image.get();
    printed = !w.picture(pictureArea(y_), image, PageWriter::Fit::KeepAspect).isEmpty();
  }
  if (!printed) w.fittedText(0.3, y_, cannotPrintImageText(entry.path), 4.35 - 0.3 - kColumnGap, Qt::ElideMiddle);

  w.fittedText(4.35, y_, entry.name, kPageWidth - 4.35);
  w.fittedText(4.35, y_ + 0.35, entry.description.left(40), kPageWidth - 4.35);
  QStringList lines = entry.found ? wrapComments(entry.comments) : QStringList();
  if (lines.size() > kMaxCommentLines) {
    lines = lines.mid(0, kMaxCommentLines);
    lines.last() += QStringLiteral("...");
  }
  for (int i = 0; i < lines.size(); ++i) w.fittedText(4.35, y_ + 0.7 + 0.22 * i, lines[i], kPageWidth - 4.35);
  y_ += 3.3;
}

}  // namespace print
