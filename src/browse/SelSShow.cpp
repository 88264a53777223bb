/*
 * Offers the stored slide shows as icons and reports the choice through AppGlobals rather than
 * through a return value of its own. Each show of the dialog reloads the names and presets
 * Cancelled to true, so a caller sees a cancel unless OK went through. Selecting an icon enables
 * OK, and a double click runs the same handler as the button.
 */
#include "browse/SelSShow.h"

#include "browse/DialogParts.h"
#include "browse/SlideShowStore.h"
#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/TessaryImages.h"
#include "platform/StyledWidgets.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QShowEvent>
#include <QVBoxLayout>

TSelSShow1* SelSShow1 = nullptr;

namespace {
constexpr int kSlideShowImage = 7;  // of the tree images
const QString kLabel = QStringLiteral("Slide Show:");
}  // namespace

TSelSShow1::TSelSShow1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SelSShow1"));
  setWindowTitle(QStringLiteral("Select Slide Show"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
  setModal(true);
  resize(440, 340);
  Frame1 = DialogFrame(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  auto* v = new QVBoxLayout(Frame1);
  Label1 = new SmoothLabel(kLabel, Frame1);
  Label1->setObjectName(QStringLiteral("Label1"));
  ListView1 = new QListWidget(Frame1);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setViewMode(QListView::IconMode);
  ListView1->setResizeMode(QListView::Adjust);
  // Static keeps the user from dragging the icons about.
  ListView1->setMovement(QListView::Static);
  ListView1->setIconSize(QSize(32, 32));
  ListView1->setGridSize(QSize(110, 70));
  ListView1->setWordWrap(true);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  // This signal also follows selection by keyboard, which a click signal would miss.
  connect(ListView1, &QListWidget::itemSelectionChanged, this, &TSelSShow1::ListView1Click);
  connect(ListView1, &QListWidget::itemDoubleClicked, this, &TSelSShow1::OKBtn1Click);
  v->addWidget(Label1);
  v->addWidget(ListView1, 1);
  auto* buttons = new QHBoxLayout;
  OKBtn1 = DialogButton(Frame1, "OKBtn1", QStringLiteral("OK"), QStringLiteral("Run the Selected Slide Show"));
  OKBtn1->setDefault(true);
  CancelBtn = DialogButton(Frame1, "CancelBtn", QStringLiteral("Cancel"), QStringLiteral("Close Select Slide Show Window"));
  HelpBtn = DialogButton(Frame1, "HelpBtn", QStringLiteral("Help"), QStringLiteral("Help with Slide Shows"));
  buttons->addStretch(1);
  for (GlowButton* b : {OKBtn1, CancelBtn, HelpBtn}) buttons->addWidget(b);
  v->addLayout(buttons);
  connect(OKBtn1, &QPushButton::clicked, this, &TSelSShow1::OKBtn1Click);
  connect(CancelBtn, &QPushButton::clicked, this, &TSelSShow1::CancelBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TSelSShow1::HelpBtnClick);
}

void TSelSShow1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events, such as restoring a minimized window, are passed over, so they do not
  // reload the list and lose the selection.
  if (!e->spontaneous()) FormShow();
}

void TSelSShow1::FormShow() {
  ApplyColors();
  ListView1->clear();
  Label1->setText(kLabel);
  // If the store does not open, the list stays empty, OK stays disabled and the user can only
  // cancel.
  if (auto store = SlideShowStore::open()) {
    const QIcon icon = MakeTreeImages().value(kSlideShowImage);
    // Giving the list as parent both inserts the item and makes the list its owner, so clear()
    // deletes it.
    for (const QString& name : store->names()) new QListWidgetItem(icon, name, ListView1);
  }
  // OK needs a chosen show.
  OKBtn1->setEnabled(false);
  AppGlobals.Cancelled = true;
}

// Follows the selection, not just the current item, because an item can stay current after it is
// deselected. OK is then disabled again, while the label keeps the last chosen name.
void TSelSShow1::ListView1Click() {
  QListWidgetItem* item = ListView1->currentItem();
  const bool chosen = item && item->isSelected();
  OKBtn1->setEnabled(chosen);
  if (chosen) Label1->setText(QStringLiteral("Slide Show: ") + item->text());
}

void TSelSShow1::OKBtn1Click() {
  QListWidgetItem* item = ListView1->currentItem();
  // Repeats the selection test because a double click gets here without passing through the OK
  // button's enabled state.
  if (!item || !item->isSelected()) return;
  // Both globals are set before accept(), so they are ready when the dialog closes.
  AppGlobals.Cancelled = false;
  AppGlobals.SlideShowName = item->text();
  accept();
}

void TSelSShow1::CancelBtnClick() { reject(); }

// CancelBtnClick ends up here as well, so each way of cancelling sets the flag before the dialog
// closes.
void TSelSShow1::reject() {
  AppGlobals.Cancelled = true;
  QDialog::reject();
}

void TSelSShow1::HelpBtnClick() { ShowHelpPage(QStringLiteral("Creating and Running Slide Shows.htm")); }

void TSelSShow1::ApplyColors() {
  PaintForm(this, Frame1);
  Label1->setTextColor(SchemeColor(AppGlobals.SelectionWindowTextColor));
  PaintListBoxes({ListView1});
  PaintGlowButtons({OKBtn1, CancelBtn, HelpBtn});
  ApplyBoldText({Label1, ListView1});
}
