// Vaskel: sets, changes or removes the password of a Pelmora database file.
#include "vaskel/PasswordWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vaskel"));
  TVaskel1 window;
  window.FormLoad(QApplication::arguments().mid(1));
  window.show();
  return QApplication::exec();
}
