/*
 * Builds and splits the strings used by the mail windows: address lists, "|"-separated lines and
 * file names. The functions keep no state; parseToAddresses builds on toAddressTable, and
 * addressBookName and addressBookAddress undo addressBookEntry.
 */
#include "output/MailText.h"

#include "platform/DateText.h"

#include <QFileInfo>

namespace mailtext {

QStringList toAddressTable(const QString& toText) {
  QStringList pieces;
  qsizetype start = 0;
  // Blank pieces in the middle keep their place: "a;;b;" gives "a", "" and "b", and only the empty
  // rest after the last ";" is dropped.
  while (pieces.size() < ToAddressCapacity) {
    const qsizetype semi = toText.indexOf(QLatin1Char(';'), start);
    if (semi < 0) {
      const QString last = toText.mid(start);
      if (!last.isEmpty()) pieces << last;
      break;
    }
    pieces << toText.mid(start, semi - start);
    start = semi + 1;
  }
  return pieces;
}

int parseToAddresses(const QString& toText, const QString& text) {
  const QStringList table = toAddressTable(toText);
  if (text == QLatin1String("9999")) return int(table.size());
  // Has to come before the search, or an empty text would match the blank piece in "a;;b" and
  // return 2.
  if (text.isEmpty()) return 0;
  for (int k = 0; k < table.size(); ++k)
    if (table[k].compare(text, Qt::CaseInsensitive) == 0) return k + 1;
  return -1;
}

QString appendAddress(const QString& toText, const QString& address) {
  return toText.trimmed().isEmpty() ? toText + address : toText + QLatin1Char(';') + address;
}

QStringList sendAddresses(const QString& toText) {
  QStringList out;
  for (const QString& piece : toText.split(QLatin1Char(';'))) {
    const QString address = piece.trimmed();
    // "a; b;;c" therefore goes to a and b only.
    if (address.isEmpty()) break;
    out << address;
  }
  return out;
}

QString addressBookEntry(const QString& name, const QString& address) {
  return name + QStringLiteral(" | ") + address;
}

QString addressBookName(const QString& line) {
  const qsizetype bar = line.indexOf(QLatin1Char('|'));
  if (bar < 0) return {};
  // The blank before the bar belongs to the separator.
  return line.left(bar > 0 && line.at(bar - 1) == QLatin1Char(' ') ? bar - 1 : bar);
}

QString addressBookAddress(const QString& line) {
  const qsizetype bar = line.indexOf(QLatin1Char('|'));
  if (bar < 0) return {};
  // Skips the bar and the blank after it: in "Office | x" the bar is at 7 and the address starts
  // at 9. A line that ends sooner gives an empty address.
  return line.mid(bar + 2);
}

QString messageNodeText(const QString& sender, const QString& subject, int number) {
  return sender + QStringLiteral(" | ") + subject + QStringLiteral(" | ") + QString::number(number);
}

QString sentNodeText(const QString& recipient, const QString& subject) {
  return recipient + QStringLiteral(" | ") + subject + QStringLiteral(" | ");
}

QString logLine(const QString& attachment, const QString& address, const QDateTime& when) {
  return attachment + QStringLiteral(" - ") + address + QStringLiteral(" - ") + datetext::date(when.date()) +
         QLatin1Char(' ') + datetext::time(when.time());
}

QString defaultZipName(const QString& firstAttachment) {
  const QFileInfo fi(firstAttachment);
  QString base = fi.completeBaseName();
  // A name like ".profile" has no base name, so the whole name is used and gives ".profile.Zip".
  if (base.isEmpty()) base = fi.fileName();
  const QString name = base + QStringLiteral(".Zip");
  // A bare file name stays bare; fi.path() would put "./" in front of it.
  return firstAttachment.contains(QLatin1Char('/')) ? fi.path() + QLatin1Char('/') + name : name;
}

bool belongsWith(const QString& pickedName, const QString& fileName) {
  const qsizetype dot = pickedName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return true;
  // The dot is part of the prefix, so "report.txt" takes in "report.pdf" but not "report2.txt".
  return fileName.startsWith(pickedName.left(dot + 1), Qt::CaseInsensitive);
}

QString zipFolderName(const QString& zipFileName) {
  // Searching from 1 passes over a leading dot: ".a.zip" gives ".a", while "a.b.zip" gives "a".
  const qsizetype dot = zipFileName.indexOf(QLatin1Char('.'), 1);
  return dot > 0 ? zipFileName.left(dot) : zipFileName;
}

bool hasExtension(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  // Neither ".profile" (dot at 0) nor "name." (dot at the end) counts as having an extension.
  return dot > 0 && dot < fileName.size() - 1;
}

}  // namespace mailtext
