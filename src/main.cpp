#include "shell/FormRegistry.h"
#include "shell/LoadForm.h"
#include "shell/Tessary.h"
#include "shell/WindowFactory.h"

#include <QApplication>

int main(int argc, char** argv) {
  // With TZ unset the C library looks at the zone file again for every
  // local time conversion; catalogue dates convert by the thousand.
  if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pelmora"));
  QApplication::setOrganizationName(QStringLiteral("Pelmora"));
  QApplication::setQuitOnLastWindowClosed(false);

  LoadForm1 = new TLoadForm1();
  LoadForm1->show();
  LoadForm1->repaint();
  QApplication::processEvents();

  windows::registerAll();
  FormRegistry::createAll();
  Tessary1->show();
  const int rc = QApplication::exec();
  FormRegistry::destroyAll();
  delete LoadForm1;
  return rc;
}
