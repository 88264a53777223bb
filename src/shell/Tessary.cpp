/*
 * Main window start-up and shutdown. Construction raises StartingUp; the first showing fills the
 * program globals, removes the splash window and lowers the flag again.
 */
#include "shell/Tessary.h"

#include "platform/Paths.h"
#include "shell/CatalogDb.h"
#include "shell/FileNames.h"
#include "shell/Globals.h"
#include "shell/LoadForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>

bool StartingUp = false;
TTessary1* Tessary1 = nullptr;

TTessary1::TTessary1(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Pelmora 7.6"));
  setCentralWidget(new QMdiArea(this));
  resize(1024, 700);
  FormCreate();
}

TTessary1::~TTessary1() = default;

void TTessary1::FormCreate() { StartingUp = true; }

void TTessary1::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Show events can come again, for example after hiding, so shown_ lets FormShow run once.
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TTessary1::FormShow() {
  AppGlobals.ProgramFolder = paths::programFolder();
  AppGlobals.ProgramTitle = QStringLiteral("Pelmora 7.6");
  // A catalogue name set before the first showing is kept.
  if (AppGlobals.CatalogFile.isEmpty()) AppGlobals.CatalogFile = files::Catalog;
  if (LoadForm1) {
    LoadForm1->hide();
    delete LoadForm1;
    // RunPelmora deletes LoadForm1 again at exit, which does nothing only because the pointer is
    // null.
    LoadForm1 = nullptr;
  }
  StartingUp = false;
}

bool TTessary1::ConnectWithLogin(const QString& fileName) { return ::ConnectWithLogin(fileName); }

void TTessary1::closeEvent(QCloseEvent* e) {
  QMainWindow::closeEvent(e);
  // Stay-on-top tool windows must not keep the program alive.
  if (e->isAccepted()) QApplication::quit();
}
