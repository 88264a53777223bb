/*
 * Picks printers and prints queued reports one at a time on the main thread, in short slices so
 * that the windows stay responsive. A queued task waits in a single ReportLine, which starts it,
 * prints a little on each zero-delay timer and moves on when it finishes, fails or is cancelled.
 * Both the line and the printer source are created on first use and shared by the functions at the
 * end.
 */
#include "output/PrintJobs.h"

#include "core/WindowRegistry.h"
#include "platform/Notices.h"
#include "platform/print/Printers.h"
#include "platform/print/Reports.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>

#include <deque>

namespace printing {

namespace {

std::unique_ptr<QPrinter> SystemPrinter(QWidget* parent, const QString& jobTitle) {
  // If the default printer cannot be made either, control falls through to the dialog. Null is
  // returned only when the user cancels there.
  if (print::hasDefaultPrinter())
    if (auto printer = print::makeDefaultPrinter()) return printer;
  // No default printer: the user picks one, or a PDF file (proposed by
  // its name, so the dialog opens on "Print to File (PDF)").
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setDocName(jobTitle);
  printer->setOutputFileName(DefaultPdfFileName(jobTitle));
  QPrintDialog dialog(printer.get(), parent);
  dialog.setWindowTitle(QStringLiteral("Print - ") + jobTitle);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return printer;
}

PrinterSource& source() {
  static PrinterSource s = SystemPrinter;
  return s;
}

// Time one slice of a report may take before the event loop gets a turn.
constexpr int kSliceMs = 40;
// A report shorter than this prints without a progress window.
constexpr int kProgressDelayMs = 500;

// Holds at most one running task in current_ and the rest in order of arrival. Each way a task can
// finish goes through end(), which undoes whatever startNext() switched on.
class ReportLine : public QObject {
 public:
  explicit ReportLine(QObject* parent) : QObject(parent) {
    // Quitting drops the job under way (the printer never gets half a
    // report) while the application can still talk to the printer.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { dropAll(); });
  }
  ~ReportLine() override { dropAll(); }

  void add(ReportTask task) {
    waiting_.push_back(std::move(task));
    startNext();
  }
  int pending() const { return int(waiting_.size()) + (current_ ? 1 : 0); }
  QProgressDialog* progress() const { return progress_; }

 private:
  void startNext() {
    // Stops at the first job that starts. One that fails to start is cleaned up and reported, and
    // the loop tries the next, so a bad job does not hold up the queue.
    while (!current_ && !waiting_.empty()) {
      current_ = std::make_unique<ReportTask>(std::move(waiting_.front()));
      waiting_.pop_front();
      ++serial_;
      if (current_->busy) AppGlobals.*(current_->busy) = true;
      if (current_->hourglass) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        cursor_ = true;
      }
      print::ReportJob& job = *current_->job;
      if (!job.start(current_->printer.get())) {
        // Copied before end(), which destroys the job that owns the text.
        const QString error = job.error();
        end();
        notices::error(error, windows::mainForm());
        continue;
      }
      showProgress(job);
      schedule();
    }
  }

  void showProgress(const print::ReportJob& job) {
    progress_ = new QProgressDialog(QStringLiteral("Printing %1 ...").arg(job.title()), QStringLiteral("Cancel"), 0,
                                    job.total(), windows::mainForm());
    progress_->setObjectName(QStringLiteral("ReportProgress"));
    progress_->setWindowTitle(job.title());
    // On a modal progress dialog, setValue() handles pending events, and a Cancel click could then
    // end the job in the middle of step().
    progress_->setWindowModality(Qt::NonModal);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setMinimumDuration(kProgressDelayMs);
    progress_->setValue(0);
    connect(progress_, &QProgressDialog::canceled, this, [this] { cancelCurrent(); });
  }

  void schedule() {
    QTimer::singleShot(0, this, [this, serial = serial_] {
      // If job 3 is cancelled with a slice still queued and job 4 starts, that slice carries 3 and
      // does nothing. Testing current_ alone would let it drive job 4 alongside that job's own
      // slices.
      if (current_ && serial == serial_) step();
    });
  }

  void step() {
    print::ReportJob& job = *current_->job;
    QElapsedTimer slice;
    slice.start();
    bool more = true;
    // At least one unit prints per slice, and the time is checked after each. Units of 15 ms give
    // three, ending at 45 ms, so a slow unit can overrun the limit.
    do more = job.printSome(1);
    while (more && slice.elapsed() < kSliceMs);
    if (progress_) progress_->setValue(job.done());
    if (more) return schedule();
    const bool failed = job.state() == print::ReportJob::State::Failed;
    const QString error = job.error();
    end();
    if (failed) notices::error(error, windows::mainForm());
    startNext();
  }

  void cancelCurrent() {
    if (!current_) return;
    current_->job->cancel();
    end();
    startNext();
  }

  // Waiting tasks go first so that nothing is left to start. A second call, from the destructor
  // after quitting, finds nothing to do.
  void dropAll() {
    waiting_.clear();
    if (current_) current_->job->cancel();
    end();
  }

  // The job and its printer go (the job first), with the busy flag, the
  // cursor and the progress window.
  void end() {
    if (current_ && current_->busy) AppGlobals.*(current_->busy) = false;
    current_.reset();
    // Override cursors stack, so one is restored only if this task set one.
    if (cursor_) {
      QGuiApplication::restoreOverrideCursor();
      cursor_ = false;
    }
    if (progress_) {
      // Disconnected first so that a late cancel signal cannot end the next job. Deletion is
      // deferred because this may be running inside the dialog's own signal.
      progress_->disconnect(this);
      progress_->hide();
      progress_->deleteLater();
      progress_ = nullptr;
    }
  }

  std::deque<ReportTask> waiting_;
  std::unique_ptr<ReportTask> current_;
  QPointer<QProgressDialog> progress_;
  bool cursor_ = false;
  int serial_ = 0;  // tells a slice queued for an ended job from one for the current job
};

ReportLine& line() {
  // The application owns the line and deletes it; the QPointer then turns null instead of
  // dangling.
  static QPointer<ReportLine> l;
  if (!l) l = new ReportLine(QCoreApplication::instance());
  return *l;
}

}  // namespace

std::unique_ptr<QPrinter> ChoosePrinter(QWidget* parent, const QString& jobTitle) {
  return source()(parent, jobTitle);
}

PrinterSource SetPrinterSource(PrinterSource s) {
  PrinterSource old = std::move(source());
  // An empty source brings back SystemPrinter, so source() can be called without a check. The old
  // one is returned for the caller to restore later.
  source() = s ? std::move(s) : PrinterSource(SystemPrinter);
  return old;
}

QString DefaultPdfFileName(const QString& jobTitle) {
  QString name;
  for (const QChar c : jobTitle.trimmed())
    name += (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QLatin1Char('_') : c;
  // "a/b:c" gives "a_b_c.pdf", a blank title "Print.pdf", and ".x" becomes "Print.x.pdf" so that
  // the file is not hidden.
  if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) name.prepend(QStringLiteral("Print"));
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

void QueueReport(ReportTask task) {
  if (!task.job) return;
  line().add(std::move(task));
}

int ReportsPending() { return line().pending(); }

QProgressDialog* ReportProgress() { return line().progress(); }

}  // namespace printing
