#include "shell/Startup.h"

#include "browse/BrowseRegistry.h"
#include "catalogue/CatalogueRegistry.h"
#include "core/LoginDialog.h"
#include "core/MainWindowImages.h"
#include "core/WindowRegistry.h"
#include "output/EMail.h"
#include "output/PrintRegistry.h"
#include "output/DistributionRegistry.h"
#include "picture/PictureRegistry.h"
#include "platform/WindowPlacement.h"
#include "platform/work/Background.h"
#include "shell/About.h"
#include "shell/HelpWindow.h"
#include "shell/SplashWindow.h"
#include "shell/QuickTips.h"
#include "shell/OptionsDialog.h"
#include "shell/MainWindow.h"

#include <QApplication>

namespace {

using windows::Form;

void registerShellWindows() {
  windows::registerForm<TTessary1>(Form::Tessary1, Tessary1, [] { return new TTessary1(); });
  windows::registerForm<TDBLogin1>(Form::DBLogin1, DBLogin1, [] { return new TDBLogin1(); });
  windows::registerForm<TAbout1>(Form::About1, About1, [] { return new TAbout1(); });
  windows::registerForm<TQuikTips1>(Form::QuikTips1, QuikTips1, [] { return new TQuikTips1(); });
  windows::registerForm<TSetConf1>(Form::SetConf1, SetConf1, [] { return new TSetConf1(windows::mainForm()); });

  windows::registerOpener<windows::QuikTipsRequest>(
      [](const windows::QuikTipsRequest& r) { return ShowQuikTips(r.about); });
  windows::registerOpener<windows::AboutRequest>([](const windows::AboutRequest&) -> QWidget* {
    if (!About1) return nullptr;
    About1->show();
    About1->raise();
    About1->activateWindow();
    return About1;
  });
  // Modal: the caller reads AppGlobals once it has closed.
  windows::registerOpener<windows::OptionsRequest>([](const windows::OptionsRequest&) -> QWidget* {
    if (!SetConf1) return nullptr;
    SetConf1->exec();
    return SetConf1;
  });
  RegisterHelpWindow();
}

}  // namespace

void RegisterWindows() {
  RegisterCatalogueWindows();
  RegisterBrowseWindows();
  RegisterMailWindows();
  RegisterPrintWindows();
  RegisterDistributionWindows();
  RegisterPictureWindows();
  registerShellWindows();
}

int RunPelmora() {
  // Every window from the splash on opens inside the screen, and dialogs
  // above the window they were opened from.
  placement::install();
  // Every window, and a maximised child's corner on the menu bar, shows the
  // program's own album picture instead of the toolkit's logo.
  QApplication::setWindowIcon(TreeImages().at(0));
  LoadForm1 = new TLoadForm1();
  LoadForm1->show();
  LoadForm1->repaint();
  QApplication::processEvents();

  RegisterWindows();
  windows::createForms();
  Tessary1->show();
  const int rc = QApplication::exec();
  // Background work stops before the windows it reports to go.
  work::stopAll();
  windows::destroyForms();
  delete LoadForm1;
  return rc;
}
