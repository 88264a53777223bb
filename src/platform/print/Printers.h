#pragma once
// Choosing where a job goes. Many Linux desktops have no default printer;
// callers ask first and offer the print dialog (with printing to a PDF
// file) instead of starting a job that cannot run.

#include <QString>

#include <memory>

class QPrinter;

namespace print {

// True when the system names a default printer.
bool hasDefaultPrinter();
QString defaultPrinterName();

// A printer on the system's default printer at its full resolution; null
// when there is none.
std::unique_ptr<QPrinter> makeDefaultPrinter();

// Makes the printer write a PDF file: a Letter page with margins of 0.1 inch,
// so the printable area is the 8.3 by 10.8 inches the reports lay out.
void setUpPdfOutput(QPrinter& printer, const QString& path);
// A PDF printer as above, at full resolution.
std::unique_ptr<QPrinter> makePdfPrinter(const QString& path);

}  // namespace print
