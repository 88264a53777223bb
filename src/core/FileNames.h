#pragma once
// One constant per file name: on Linux two spellings would be two files.

#include <QString>

namespace files {

inline const QString Catalog = QStringLiteral("\\Kesmere.MDB");
inline const QString PackageTemplate = QStringLiteral("\\PackFile.MDB");
inline const QString MailConfig = QStringLiteral("\\FileCnfg.MDB");
inline const QString AddressBook = QStringLiteral("\\MailAddr.MLS");
inline const QString MailLog = QStringLiteral("\\EMail.Log");
inline const QString MailAttachments = QStringLiteral("\\EMailAttachments");
inline const QString MessagePage = QStringLiteral("\\a.htm");  // the text of the shown e-mail

}  // namespace files
