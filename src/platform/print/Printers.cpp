/*
 * Looks up the system's default printer and builds high-resolution QPrinter objects that the
 * caller owns; makePdfPrinter() takes its page from setUpPdfOutput().
 */
#include "platform/print/Printers.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace print {

bool hasDefaultPrinter() { return !QPrinterInfo::defaultPrinter().isNull(); }

QString defaultPrinterName() { return QPrinterInfo::defaultPrinter().printerName(); }

std::unique_ptr<QPrinter> makeDefaultPrinter() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return nullptr;
  return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

void setUpPdfOutput(QPrinter& printer, const QString& path) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  // With full page off, the painter's origin is the corner inside the margins, which is where
  // PageWriter measures its positions from.
  printer.setFullPage(false);
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                    QMarginsF(0.1, 0.1, 0.1, 0.1), QPageLayout::Inch));
}

std::unique_ptr<QPrinter> makePdfPrinter(const QString& path) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  setUpPdfOutput(*printer, path);
  return printer;
}

}  // namespace print
