#pragma once
// Where printed output goes, and the line the printed reports wait in.
//
// A report prints on the GUI thread in slices between turns of the event
// loop, so the program stays usable, with a progress window whose Cancel
// stops the job. Reports started one after another print one after
// another, each as its own job.

#include "core/Globals.h"

#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QProgressDialog;
class QWidget;

namespace print {
class ReportJob;
}

namespace printing {

// The printer for a job: the system's default printer; where there is none
// (common on Linux desktops), the print dialog, which also offers printing
// to a PDF file. Null when the user cancelled the dialog.
std::unique_ptr<QPrinter> ChoosePrinter(QWidget* parent, const QString& jobTitle);

// Replaces how ChoosePrinter chooses (tests print to files); an empty
// source puts the default back. Returns the one replaced.
using PrinterSource = std::function<std::unique_ptr<QPrinter>(QWidget* parent, const QString& jobTitle)>;
PrinterSource SetPrinterSource(PrinterSource source);

// The PDF file the print dialog proposes for a job: the job's title, made
// safe as a file name, in the user's documents folder.
QString DefaultPdfFileName(const QString& jobTitle);

struct ReportTask {
  std::unique_ptr<QPrinter> printer;  // outlives the job that prints on it
  std::unique_ptr<print::ReportJob> job;
  bool TGlobals::*busy = nullptr;  // raised in AppGlobals while the job prints
  bool hourglass = false;          // the wait cursor while the job prints
};

// Puts the report in line; it starts at once when nothing else prints. A
// printer that cannot be opened and a job that fails are reported to the
// user; a cancelled job leaves nothing behind.
void QueueReport(ReportTask task);

// Reports printing or waiting.
int ReportsPending();
// The progress window of the report printing now; null when none prints.
QProgressDialog* ReportProgress();

}  // namespace printing
