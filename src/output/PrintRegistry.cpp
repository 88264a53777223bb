/*
 * Ties the printing requests to the window registry: two forms, each with a factory that makes it
 * under the main window, and three request openers. The openers read PrintImg1 and ORPrint1 when a
 * request comes, so both forms must exist by then.
 */
#include "output/PrintRegistry.h"

#include "core/WindowRegistry.h"
#include "output/ListReports.h"
#include "output/AlbumReportChooser.h"
#include "output/PicturePrintDialog.h"

void RegisterPrintWindows() {
  using windows::Form;
  windows::registerForm<TPrintImg1>(Form::PrintImg1, PrintImg1, [] { return new TPrintImg1(windows::mainForm()); });
  windows::registerForm<TORPrint1>(Form::ORPrint1, ORPrint1, [] { return new TORPrint1(windows::mainForm()); });

  windows::registerOpener<windows::PrintPicturesRequest>(
      [](const windows::PrintPicturesRequest&) { return windows::showModeless(PrintImg1); });
  windows::registerOpener<windows::PrintListsRequest>(
      [](const windows::PrintListsRequest&) { return windows::showModeless(ORPrint1); });
  // This opener has no form to hand back, hence the null.
  windows::registerOpener<windows::ListReportRequest>([](const windows::ListReportRequest& r) -> QWidget* {
    PrintListReport(r.kind, windows::mainForm());
    return nullptr;
  });
}
