#include "shell/Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
  // With TZ unset the C library looks at the zone file again for every
  // local time conversion; catalogue dates convert by the thousand.
  if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pelmora"));
  QApplication::setOrganizationName(QStringLiteral("Pelmora"));
  QApplication::setQuitOnLastWindowClosed(false);
  return RunPelmora();
}
