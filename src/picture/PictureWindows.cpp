#include "picture/PictureWindows.h"

#include "core/Windows.h"
#include "picture/ChildWin1.h"
#include "picture/CopyImg.h"

#include <memory>

void RegisterPictureWindows() {
  windows::registerForm<TCopyImg1>(windows::Form::CopyImg1, CopyImg1, [] { return new TCopyImg1(windows::mainForm()); });
  windows::registerOpener<windows::PictureRequest>([](const windows::PictureRequest& r) -> QWidget* {
    auto window = std::make_unique<TMDIChild1>(r);
    // Nothing to show (or a record that is gone, said already): no window.
    if (!window->Start()) return nullptr;
    return window.release();
  });
}
