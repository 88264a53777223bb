#include "shell/Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
  // With TZ unset the C library looks at the zone file again for every
  // local time conversion; catalogue dates convert by the thousand.
  if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
  // The web engine shares its OpenGL context with the windows that show
  // pages; that can only be set up before the application object exists.
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pelmora"));
  QApplication::setOrganizationName(QStringLiteral("Pelmora"));
  QApplication::setQuitOnLastWindowClosed(false);
  return RunPelmora();
}
