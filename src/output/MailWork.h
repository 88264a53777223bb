#pragma once
// What the e-mail window does off the GUI thread, as plain synchronous
// calls: opening a received message (parse, save its files, unpack its
// zips) and building the zip a Send attaches.

#include "platform/WorkControl.h"
#include "platform/mail/MimeMessage.h"

#include <QString>
#include <QStringList>

namespace mailwork {

struct OpenedMessage {
  mail::ParsedMessage message;
  QString text;             // what the page view shows: the HTML part, else the plain one
  bool html = false;        // text is HTML (the page view renders it)
  QString plain;            // what the plain view shows: the plain part, else text
  QStringList attachments;  // the attachment list: saved files, unpacked zips' files
  QString lastSaved;        // the file saved last (the zip path box)
  QStringList problems;     // files that could not be saved or unpacked, and why
};

// Parses raw (never fails) and saves each attached file into folder
// (created when missing) under a safe, unused name; a file found there
// already with the same bytes (the message opened before) is used instead
// of a copy. A name without an extension gets ".Zip" and stays packed; a
// ".zip" is unpacked into a folder of its name and listed by its files.
// The shown text is also written to pageFile when that is not empty.
OpenedMessage openMessage(const QByteArray& raw, const QString& folder, const QString& pageFile,
                          work::Control& control);

struct ZipResult {
  bool ok = false;
  QString error;
  QStringList left;  // listed files that were missing or unreadable (not zipped)
};

// Zips the attachment list's files flat into zipPath; replace: an existing
// file there is replaced (only once the new zip is complete), otherwise it
// is an error. Files that are missing are left out and named.
ZipResult makeZipFile(const QString& zipPath, const QStringList& files, bool replace, work::Control& control);

}  // namespace mailwork
