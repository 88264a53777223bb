#pragma once
// One constant per file name: on Linux two spellings would be two files.

#include <QString>

namespace files {

inline const QString Catalog = QStringLiteral("\\Kesmere.MDB");
inline const QString PackageTemplate = QStringLiteral("\\PackFile.MDB");
inline const QString MailConfig = QStringLiteral("\\FileCnfg.MDB");

}  // namespace files
