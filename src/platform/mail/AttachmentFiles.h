#pragma once
// Saving what a message carries. A sender's file name is never used as a
// path: it is cut to a base name without control or direction characters,
// and a file already in the folder is never replaced.

#include "platform/mail/MailTypes.h"

#include <QByteArray>
#include <QString>

namespace mail {

// The last piece of `name` after any "/" or "\", without control
// characters or Unicode direction overrides, trimmed and at most 200 bytes
// of UTF-8 (the extension kept). `fallback` when nothing usable is left
// ("", ".", "..").
QString safeBaseName(const QString& name, const QString& fallback = QStringLiteral("attachment"));

// Writes data to a new file in folder named safeBaseName(name), or
// "stem (2).ext", "stem (3).ext", ... when that name is taken. Returns the
// full path of the file written.
Result<QString> saveAttachment(const QString& folder, const QString& name, const QByteArray& data);

}  // namespace mail
