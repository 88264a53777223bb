#include "output/DistributionRegistry.h"

#include <QRadioButton>

#include "core/WindowRegistry.h"
#include "output/BackupRestoreDialog.h"
#include "output/DistributionWindow.h"

void RegisterDistributionWindows() {
  windows::registerForm<TBkUpRest1>(windows::Form::BkUpRest1, BkUpRest1,
                                    [] { return new TBkUpRest1(windows::mainForm()); });
  windows::registerOpener<windows::BackupRequest>([](const windows::BackupRequest& r) -> QWidget* {
    if (!BkUpRest1) return nullptr;
    (r.restore ? BkUpRest1->RDOPTION2 : BkUpRest1->RDOPTION1)->setChecked(true);
    BkUpRest1->show();
    BkUpRest1->raise();
    BkUpRest1->activateWindow();
    return BkUpRest1;
  });
  // One window: a second request brings it forward in the mode it has.
  windows::registerOpener<windows::DistributionRequest>([](const windows::DistributionRequest&) -> QWidget* {
    if (!MDIChild7) MDIChild7 = new TMDIChild7();
    return MDIChild7;
  });
}
