#include "browse/BrowseRegistry.h"

#include "browse/BulkAdd.h"
#include "browse/DocumentViewer.h"
#include "browse/MediaPlayer.h"
#include "browse/SlideShowEditor.h"
#include "browse/ThumbnailWindow.h"
#include "browse/ExplorerWindow.h"
#include "browse/FindFile.h"
#include "browse/NewFolder.h"
#include "browse/QuickSlideShow.h"
#include "browse/SlideShowRunner.h"
#include "browse/SlideShowChooser.h"
#include "browse/QuickFolderEditor.h"
#include "core/WindowRegistry.h"

void RegisterBrowseWindows() {
  using windows::Form;
  windows::registerForm<TNewFolder1>(Form::NewFolder1, NewFolder1, [] { return new TNewFolder1(windows::mainForm()); });
  windows::registerForm<TFindFile1>(Form::FindFile1, FindFile1, [] { return new TFindFile1(windows::mainForm()); });
  windows::registerForm<TSetFolder1>(Form::SetFolder1, SetFolder1, [] { return new TSetFolder1(windows::mainForm()); });
  windows::registerForm<TSelSShow1>(Form::SelSShow1, SelSShow1, [] { return new TSelSShow1(windows::mainForm()); });
  windows::registerForm<TQuikShow1>(Form::QuikShow1, QuikShow1, [] { return new TQuikShow1(windows::mainForm()); });

  // One explorer: a second request shows the one that is open.
  windows::registerOpener<windows::ExplorerRequest>([](const windows::ExplorerRequest&) -> QWidget* {
    if (MDIChild8) return MDIChild8;
    auto* w = new TMDIChild8();
    // Alone (no main window to place it), it shows itself.
    if (!windows::host()) w->show();
    return w;
  });
  // Each request makes a thumbnail window of its own, with its own entry
  // in the host's list of opened items.
  windows::registerOpener<windows::ThumbnailRequest>([](const windows::ThumbnailRequest& r) -> QWidget* {
    auto* w = new TMDIChild5(r);
    if (windows::Host* h = windows::host())
      h->addWindowItem(w, r.caption);
    else
      w->show();
    return w;
  });
  // Adding opens no window: the adder reports when it is done.
  windows::registerOpener<windows::BulkAddRequest>([](const windows::BulkAddRequest& r) -> QWidget* {
    BulkAdder::start(r.kind);
    return nullptr;
  });
  windows::registerOpener<windows::FolderListRequest>([](const windows::FolderListRequest&) -> QWidget* {
    if (!SetFolder1) return nullptr;
    SetFolder1->show();
    SetFolder1->raise();
    SetFolder1->activateWindow();
    return SetFolder1;
  });

  // One slide show editor: a second request shows the one that is open.
  windows::registerOpener<windows::SlideShowEditorRequest>([](const windows::SlideShowEditorRequest&) -> QWidget* {
    if (MDIChild4) return MDIChild4;
    auto* w = new TMDIChild4();
    if (!windows::host()) w->show();
    return w;
  });
  windows::registerOpener<windows::SlideShowChooserRequest>([](const windows::SlideShowChooserRequest&) -> QWidget* {
    if (!SelSShow1) return nullptr;
    SelSShow1->exec();
    return SelSShow1;
  });
  windows::registerOpener<windows::QuickSlideShowRequest>([](const windows::QuickSlideShowRequest&) -> QWidget* {
    if (!QuikShow1) return nullptr;
    QuikShow1->exec();
    return QuikShow1;
  });
  // A new runner for every run, freed when it closes.
  windows::registerOpener<windows::SlideShowRunRequest>([](const windows::SlideShowRunRequest&) -> QWidget* {
    auto* w = new TSLSRun1(windows::mainForm());
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (!w->LoadFromGlobals()) {
      delete w;
      return nullptr;
    }
    w->exec();
    return nullptr;
  });
  RegisterDocumentViewer();
  RegisterMediaPlayer();
}
