#pragma once
// The texts the e-mail window and the address book build and take apart:
// the ";"-joined To text, the address book's "name | address" lines, node
// texts of the message tree, the log lines of "EMail.Log", and the file
// names chosen for zips and attachments. Pure functions, no widgets.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace mailtext {

// The To text's addresses (at most this many are looked at; the rest of a
// longer text is ignored).
inline constexpr int ToAddressCapacity = 100;

// The To text cut at every ";" into entries 1..100, untrimmed; an empty last
// piece is not counted.
QStringList toAddressTable(const QString& toText);

// With text "9999": the number of addresses in toText. Otherwise the index
// (1..100) of the first address equal to text ignoring letter case, -1 when
// none is, and 0 for an empty text.
int parseToAddresses(const QString& toText, const QString& text);

// toText + ";" + address, or just address when toText is blank.
QString appendAddress(const QString& toText, const QString& address);

// The addresses a Send goes to: the To text cut at ";", each trimmed; the
// first blank one ends the list.
QStringList sendAddresses(const QString& toText);

// Address book lines: name + " | " + address.
QString addressBookEntry(const QString& name, const QString& address);
// The name before the first "|" (without the blank before it) and the
// address after "| "; both empty when the line has no "|".
QString addressBookName(const QString& line);
QString addressBookAddress(const QString& line);

// A message node: sender + " | " + subject + " | " + number.
QString messageNodeText(const QString& sender, const QString& subject, int number);
// A sent message's node: recipient + " | " + subject + " | ".
QString sentNodeText(const QString& recipient, const QString& subject);

// One line of the e-mail log: path, " - ", address, " - ", date, " ", time.
QString logLine(const QString& attachment, const QString& address, const QDateTime& when);

// The zip a Send builds when the zip path box is empty: the first
// attachment's own folder and whole base name (everything before its last
// "."), with ".Zip".
QString defaultZipName(const QString& firstAttachment);

// The files of a folder that belong with a picked file: every name that
// starts like the picked one up to and including its last "." (letter case
// ignored); every file when the picked name has no ".".
bool belongsWith(const QString& pickedName, const QString& fileName);

// The folder a received zip is unpacked into: its name up to the first "."
// that is not its first character.
QString zipFolderName(const QString& zipFileName);

// Whether a file name has an extension (a received file without one is
// saved with ".Zip" added).
bool hasExtension(const QString& fileName);

}  // namespace mailtext
