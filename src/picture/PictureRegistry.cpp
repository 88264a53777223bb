/*
 * Gives the window registry its ways to make picture windows: a factory parents the paste form to
 * the main form, and an opener builds a picture window per request.
 */
#include "picture/PictureRegistry.h"

#include "core/WindowRegistry.h"
#include "picture/PictureWindow.h"
#include "picture/PasteWindow.h"
#include "picture/EffectDialogs.h"
#include "picture/InternetDialog.h"
#include "picture/MergePhotosDialog.h"
#include "picture/NewImageDialog.h"
#include "picture/ToolDialogs.h"

#include <memory>

void RegisterPictureWindows() {
  RegisterToolDialogs();
  RegisterEffectDialogs();
  windows::registerForm<TCopyImg1>(windows::Form::CopyImg1, CopyImg1, [] { return new TCopyImg1(windows::mainForm()); });
  windows::registerOpener<windows::PictureRequest>([](const windows::PictureRequest& r) -> QWidget* {
    // Owned here until Start succeeds, so a refusal destroys it; release then hands it to the
    // caller.
    auto window = std::make_unique<TMDIChild1>(r);
    // Nothing to show (or a record that is gone, said already): no window.
    if (!window->Start()) return nullptr;
    return window.release();
  });
  RegisterNewImage();
  RegisterMergePic();
  RegisterGetURL();
}
