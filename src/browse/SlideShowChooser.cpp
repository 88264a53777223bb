/*
 * Supplies the shared list dialog with its captions, the stored show names and one common icon,
 * which the base class fetches through the overrides.
 */
#include "browse/SlideShowChooser.h"

#include "browse/SlideShowStore.h"
#include "core/Globals.h"
#include "core/MainWindowImages.h"

TSelSShow1* SelSShow1 = nullptr;

namespace {
constexpr int kSlideShowImage = 100;  // of the main window's large images
}  // namespace

TSelSShow1::TSelSShow1(QWidget* parent)
    : TListChooser({"SelSShow1", QStringLiteral("Select Slide Show"), QStringLiteral("Slide Show:"),
                    QStringLiteral("Run the Selected Slide Show"), QStringLiteral("Close Select Slide Show Window"),
                    QStringLiteral("Help with Slide Shows"), QStringLiteral("Creating and Running Slide Shows.htm")},
                   parent) {}

QStringList TSelSShow1::names() const {
  // A store that does not open yields an empty list, not an error, and each call opens the store
  // afresh.
  if (auto store = SlideShowStore::open()) return store->names();
  return {};
}

QIcon TSelSShow1::icon() const { return ImageList1(kSlideShowImage); }

void TSelSShow1::chosen(const QString& name) { AppGlobals.SlideShowName = name; }
