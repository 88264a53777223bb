/*
 * Joins a folder and a Windows-style name with one slash between them, and finds the program
 * folder from the environment or the executable.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>

namespace paths {

QString join(const QString& folder, const QString& name) {
  QString rel = name;
  rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
  QString base = folder;
  while (base.size() > 1 && base.endsWith(QLatin1Char('/'))) base.chop(1);
  // Names made only of separators, such as "\", end up empty here and give the folder itself.
  if (rel.isEmpty()) return base;
  if (base.isEmpty()) return rel;
  return base == QLatin1String("/") ? base + rel : base + QLatin1Char('/') + rel;
}

QString programFolder() {
  const QString env = qEnvironmentVariable("PELMORA_HOME");
  QString f = env.isEmpty() ? QCoreApplication::applicationDirPath() : QDir(env).absolutePath();
  while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
  return f;
}

}  // namespace paths
