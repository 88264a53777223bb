#pragma once
// Adding the explorer's selected files to the current album or list of a
// kind: one adder for the five kinds, driven by the kinds table. A record
// is appended per file (a picture's bytes go into it), and a node is added
// to the kind's tree for each record once it is in the catalogue; a report
// says how many were added and names every file that was not, or that went
// in without its picture.
//
// The files are taken from the explorer when the add starts. A single
// selected folder is opened in the explorer and the files it lists are
// added, for every kind; a single selected file without an extension stands
// for the folder it lies in, whose listed files are added.
//
// The records are written off the GUI thread, a batch per transaction, one
// file in memory at a time; a progress window offers Cancel, which keeps
// what was added. Adds run one after another.

#include "core/ItemKinds.h"
#include "platform/WorkControl.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Database;
}
class QLabel;
class QProgressBar;
class QTreeWidget;
class QWidget;
class ExplorerFileList;

// ------------------------------------------------------------------ what is added

struct ListedItem {
  QString path;
  QString caption;
  bool isFolder = false;
  bool selected = false;
};

// Whether a listed item is a file with an extension (a folder never is).
bool HasExtension(const ListedItem& item);

// What the explorer's selection asks for.
struct AddSelection {
  enum class Pass {
    Files,        // the selected files
    EnterFolder,  // one folder selected: open it and take the files it lists
    ListedFiles,  // one file without extension: take the files listed beside it
  };
  Pass pass = Pass::Files;
  QString folder;     // EnterFolder
  QStringList files;  // Files: the selected files with an extension, in list order
};
AddSelection SelectionToAdd(const std::vector<ListedItem>& items);

// The listed items a folder pass marks and takes: those with an extension.
std::vector<int> FolderPassItems(const std::vector<ListedItem>& items);

// The paths whose extension makes them files of kind k, in order.
QStringList FilesOfKind(Kind k, const QStringList& paths);

// ------------------------------------------------------------------ the catalogue pass

struct AddTarget {
  Kind kind = Kind::Picture;
  QString list;   // the current album or list
  QString group;  // AppGlobals.CurrentGroup
};

struct AddedRecord {
  int file = 0;  // index into the files
  qint64 id = 0;
};

struct FileProblem {
  QString path;
  QString reason;
};

struct AddOutcome {
  int added = 0;
  std::vector<FileProblem> notAdded;      // no record
  std::vector<FileProblem> withoutBytes;  // a record without its picture
  int notReached = 0;                     // files never tried (cancelled, or the run stopped)
  bool cancelled = false;
  QString stopped;                        // why the run stopped early: the catalogue could not be written
};

// Appends one record per file to the kind's table. Files are written in
// batches, each one transaction; committed() is called after each batch
// with the records it made (so that only records that are in the
// catalogue get nodes). A record refused by the catalogue is skipped and
// named; a cancel commits what was added and stops. Runs on any thread.
using CommittedRecords = std::function<void(const std::vector<AddedRecord>&)>;
AddOutcome AddFilesToCatalogue(const std::shared_ptr<db::Database>& database, const AddTarget& target,
                               const QStringList& files, work::Control& control, const CommittedRecords& committed);

// The report: the count, the kind's text and the list, then what went wrong.
QString AddReportText(const ItemKind& kind, const QString& list, const AddOutcome& outcome);
// Said instead of the report when the login was cancelled.
QString CatalogueNotOpenedText(const ItemKind& kind, const QString& list);
inline const QString AddReportCaption = QStringLiteral("Process Finished! ");

// ------------------------------------------------------------------ the adder

class BulkAdder : public QObject {
  Q_OBJECT
 public:
  // Adds the open explorer's selected files of kind k to the kind's current
  // list. Null when no explorer is open (nothing happens then). The adder
  // frees itself when it is done.
  static BulkAdder* start(Kind k);
  ~BulkAdder() override;

  Kind kind() const { return kind_; }
  // The files of the kind this add takes (known once the explorer's
  // folder, when one was opened, is listed).
  const QStringList& files() const { return files_; }
  // Stops after the file being written; what was added stays.
  void cancel();
  // The progress window, once shown.
  QWidget* progressWindow() const { return progress_; }

 signals:
  // The add is over (after its report).
  void done();

 private:
  explicit BulkAdder(Kind k, QObject* parent);
  void takeSelection(ExplorerFileList* list);
  void takeFolderPass(ExplorerFileList* list);
  void prepare(const QStringList& listed);
  void run();
  void addNodes();
  void showProgress();
  void finish(const AddOutcome& outcome);
  void end();

  struct Shared;
  Kind kind_;
  AddTarget target_;
  QStringList files_;
  std::shared_ptr<db::Database> database_;
  std::shared_ptr<Shared> shared_;
  QPointer<QObject> task_;
  QWidget* progress_ = nullptr;
  QLabel* progressText_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  int done_ = 0;     // files written so far
  qint64 firstAdded_ = 0;  // the record of the first file added
  QString current_;  // the file being written
  bool waitingForFolder_ = false;  // for the explorer to list the folder entered
  bool finishing_ = false;
  bool ended_ = false;
  bool reloadTree_ = false;  // records were committed that the tree could not take
};

// How many adds are waiting or running.
int BulkAddsPending();
