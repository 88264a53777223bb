#pragma once
// The catalogue's printed reports: a list report of one tree (lists with
// their items in four columns) for each of the five kinds, and the
// pictures of one album with their texts. A report is a job printed in
// slices: each printSome() call prints a few entries and returns, so the
// caller can run it from the event loop with progress and a Cancel button.
//
// The caller turns tree nodes into plain rows; nothing here knows the
// catalogue. Rows carry an item's name, description and path as separate
// texts, so texts holding hyphens print whole in their columns.

#include "platform/WorkControl.h"
#include "platform/print/PageWriter.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <future>
#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;

namespace print {

// Shared by every report: the typeface (family and style; the report sets
// the sizes) and the date and time texts of the page header.
struct ReportStyle {
  QFont font{QStringLiteral("Liberation Sans")};
  QString date;  // "12/6/2026"
  QString time;  // "9:05:03 PM"
};

// A job that prints its entries in slices.
class ReportJob {
 public:
  enum class State { Ready, Printing, Finished, Failed, Cancelled };

  virtual ~ReportJob();
  ReportJob(const ReportJob&) = delete;
  ReportJob& operator=(const ReportJob&) = delete;

  // Opens the document on the device and prints the first page's header.
  // False, with error(), when the printer or file cannot be opened.
  bool start(QPagedPaintDevice* device);
  // Prints up to count more entries and ends the document after the last.
  // True while entries are left; false once finished, failed or cancelled.
  bool printSome(int count);
  // Stops the job; the printer drops it, a PDF file being written is removed.
  void cancel();
  // start() and printSome() until done, with progress and cancel through
  // control; slice entries between checks. True when finished.
  bool run(QPagedPaintDevice* device, work::Control& control, int slice = 200);

  State state() const { return state_; }
  const QString& error() const { return error_; }
  int done() const { return done_; }
  int total() const { return total_; }
  int pages() const { return writer_ ? writer_->pageNumber() : 0; }
  virtual QString title() const = 0;

 protected:
  ReportJob(ReportStyle style, int total);
  QFont font(double points) const;
  // Prints the page header; returns the body's top (inches).
  virtual double printHeader(PageWriter& w) = 0;
  // Prints entry index at y_ and moves y_ on.
  virtual void printEntry(PageWriter& w, int index) = 0;

  ReportStyle style_;
  double y_ = 0;

 private:
  std::unique_ptr<PageWriter> writer_;
  State state_ = State::Ready;
  QString error_;
  int total_ = 0;
  int done_ = 0;
};

// ------------------------------------------------------------ tree reports

struct TreeReportKind {
  QString title;         // "Photo Albums Report", also the print job's name
  QString firstHeading;  // "Photo Album / Picture Name"
};
// In the order of the item kinds: photo albums, videos, music, sounds,
// documents.
const std::array<TreeReportKind, 5>& treeReportKinds();

struct TreeReportRow {
  int level = 0;  // 0: a list, 1: an item, deeper: a node that prints nothing
  QString text;   // a list's node text as the tree shows it
  // An item's columns.
  QString name;
  QString description;
  QString path;
  QString recordId;
};

// An item row from a node text "name - description - path - ID", for nodes
// that carry nothing else: the name ends at the first " - ", the ID follows
// the last and the path the one before it, so hyphens inside words
// ("Jean-Luc", "2019-05-01") stay where they belong.
TreeReportRow itemRowFromNodeText(const QString& text);

// The number of hyphens under a list's text: the text's length, a third of
// it and a little more, and one more under the tree's first list.
int listRuleLength(int textLength, bool firstNode);

class TreeReport : public ReportJob {
 public:
  // Rows are asked for in order, each once, while the job prints; the
  // source must stay valid across slices (copy a tree that may be rebuilt
  // meanwhile: the vector form does).
  using RowSource = std::function<TreeReportRow(int index)>;
  TreeReport(TreeReportKind kind, int rowCount, RowSource rows, ReportStyle style);
  TreeReport(TreeReportKind kind, std::vector<TreeReportRow> rows, ReportStyle style);
  QString title() const override { return kind_.title; }

 protected:
  double printHeader(PageWriter& w) override;
  void printEntry(PageWriter& w, int index) override;

 private:
  TreeReportKind kind_;
  RowSource rows_;
};

// --------------------------------------------------- album pictures report

struct AlbumPictureEntry {
  QString name;
  QString description;
  QString path;
  QString comments;
  bool found = false;  // the picture's record was found
  QByteArray picture;  // the stored picture, encoded; decoded here one at a time
};

// "Pictures in Photo Album - " and the album's name.
QString albumPicturesTitle(const QString& albumName);
// The text printed in place of a picture that cannot be printed.
QString cannotPrintImageText(const QString& path);

// Comments broken into lines of about width characters: at the first blank
// at or after each width-th character, looking at most lookAhead further
// (a text ending within that reach stays whole), else right there. Line
// breaks in the text start new lines.
QStringList wrapComments(const QString& comments, int width = 40, int lookAhead = 20);

// Decodes a stored picture no larger than needed to print it into an area
// of the given inches at dpi pixels per inch; null when it cannot be read.
// extension: the stored file's, for picture types without a signature.
QImage decodePicture(const QByteArray& data, const QSizeF& areaInches, double dpi, const QString& extension = {});

class AlbumPicturesReport : public ReportJob {
 public:
  // Entries are asked for in order, each once, while the job prints, so
  // only one stored picture is held at a time.
  using EntrySource = std::function<AlbumPictureEntry(int index)>;
  AlbumPicturesReport(QString albumName, int entryCount, EntrySource entries, ReportStyle style);
  ~AlbumPicturesReport() override;
  QString title() const override { return albumPicturesTitle(album_); }

  // Where an entry's picture goes, from the entry's top-left (inches).
  static QRectF pictureArea(double y);
  // Comment lines an entry has room for.
  static constexpr int kMaxCommentLines = 10;
  // Pictures decoded ahead of the one printing, each on a thread of its own.
  static constexpr int kDecodeAhead = 4;

 protected:
  double printHeader(PageWriter& w) override;
  void printEntry(PageWriter& w, int index) override;

 private:
  struct Pending {
    AlbumPictureEntry entry;  // its picture moved to the decoder
    std::future<QImage> image;  // not valid: no record, nothing to decode
  };
  // Asks the source for entries up to index (in order, once each) and
  // starts decoding their pictures.
  void fetchUpTo(int index, double dpi);

  QString album_;
  EntrySource entries_;
  std::deque<Pending> ahead_;
  int fetched_ = 0;
};

}  // namespace print
