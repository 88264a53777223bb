/*
 * Lets the user pick one group from a modal window of icons and passes the answer back through the
 * application's globals. Each showing repaints the colours, reloads the names from the catalogue
 * and marks the result as cancelled. Selecting an icon enables OK; OK or a double click stores the
 * name, clears the mark and closes. A caller therefore checks Cancelled before it relies on
 * CurrentGroup.
 */
#include "catalogue/SelGroup.h"

#include "platform/StyledWidgets.h"
#include "core/CatalogDb.h"
#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/TessaryImages.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QShowEvent>
#include <QVBoxLayout>

TSelGroup1* SelGroup1 = nullptr;

namespace {
constexpr int GroupImage = 80;  // in the main window's large images
}

// Builds the controls and connections once; names and colours wait for FormShow. The widgets
// belong to their Qt parents, so there is no destructor to free them.
TSelGroup1::TSelGroup1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SelGroup1"));
  setWindowTitle(QStringLiteral("Select Group"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
  setModal(true);
  resize(420, 340);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Frame1 = new GradientPanel(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  outer->addWidget(Frame1);
  auto* v = new QVBoxLayout(Frame1);
  Label1 = new SmoothLabel(QStringLiteral("Group:"), Frame1);
  Label1->setObjectName(QStringLiteral("Label1"));
  ListView1 = new QListWidget(Frame1);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setViewMode(QListView::IconMode);
  ListView1->setResizeMode(QListView::Adjust);
  ListView1->setMovement(QListView::Static);
  ListView1->setIconSize(QSize(32, 32));
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  // Follows the selection, not mouse clicks, so choosing with the keyboard enables OK too.
  connect(ListView1, &QListWidget::itemSelectionChanged, this, &TSelGroup1::ListView1Click);
  connect(ListView1, &QListWidget::itemDoubleClicked, this, &TSelGroup1::OKBtn1Click);
  v->addWidget(Label1);
  v->addWidget(ListView1, 1);
  auto* buttons = new QHBoxLayout;
  OKBtn1 = new GlowButton(QStringLiteral("OK"), Frame1);
  OKBtn1->setObjectName(QStringLiteral("OKBtn1"));
  OKBtn1->setToolTip(QStringLiteral("Select Group"));
  // Enter presses OK, but does nothing while the button is disabled for want of a choice.
  OKBtn1->setDefault(true);
  CancelBtn = new GlowButton(QStringLiteral("Cancel"), Frame1);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setToolTip(QStringLiteral("Close Group Select Window"));
  HelpBtn = new GlowButton(QStringLiteral("Help"), Frame1);
  HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
  HelpBtn->setToolTip(QStringLiteral("Help with Group Select Window"));
  buttons->addStretch(1);
  for (GlowButton* b : {OKBtn1, CancelBtn, HelpBtn}) buttons->addWidget(b);
  v->addLayout(buttons);
  connect(OKBtn1, &QPushButton::clicked, this, &TSelGroup1::OKBtn1Click);
  connect(CancelBtn, &QPushButton::clicked, this, &TSelGroup1::CancelBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TSelGroup1::HelpBtnClick);
}

void TSelGroup1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for instance on restoring a minimised
  // window. Running FormShow for those would reload the list and lose the user's selection.
  if (!e->spontaneous()) FormShow();
}

void TSelGroup1::FormShow() {
  ApplyColors();
  FillGroupNames();
  // Set before the user can act, so every way out except OK counts as cancelled.
  AppGlobals.Cancelled = true;
}

// Starts from an empty list each time, so groups changed since the last showing appear and none is
// listed twice. If the table does not open, the list stays empty and OK disabled.
void TSelGroup1::FillGroupNames() {
  ListView1->clear();
  Label1->setText(QStringLiteral("Group:"));
  db::DataSet groups;
  if (OpenCatalogTable(groups, QStringLiteral("Groups"), QStringLiteral("GroupName")) == OpenResult::Opened) {
    const QIcon icon = ImageList1(GroupImage);
    const int field = groups.fieldIndex(QStringLiteral("GroupName"));
    // An item built with the list as its parent adds itself to it and is owned by it, so the
    // pointer need not be kept.
    for (int r = 0; r < groups.recordCount(); ++r)
      new QListWidgetItem(icon, groups.valueAtRow(r, field).toString(), ListView1);
  }
  // OK needs a chosen group.
  OKBtn1->setEnabled(false);
}

void TSelGroup1::ListView1Click() {
  QListWidgetItem* item = ListView1->currentItem();
  // The current item may merely have the focus without being selected, so both are tested.
  const bool chosen = item && item->isSelected();
  OKBtn1->setEnabled(chosen);
  if (chosen) Label1->setText(QStringLiteral("Group: ") + item->text());
}

void TSelGroup1::OKBtn1Click() {
  QListWidgetItem* item = ListView1->currentItem();
  // A double click arrives here without going through the button, so its disabled state is not
  // enough of a guard.
  if (!item || !item->isSelected()) return;
  // Both globals are written before accept closes the window, so they are ready when a waiting
  // caller goes on.
  AppGlobals.Cancelled = false;
  AppGlobals.CurrentGroup = item->text();
  accept();
}

void TSelGroup1::CancelBtnClick() { reject(); }

// The Cancel button, Escape and the frame's close button meet here. CurrentGroup is left as it
// was.
void TSelGroup1::reject() {
  AppGlobals.Cancelled = true;
  QDialog::reject();
}

void TSelGroup1::HelpBtnClick() { ShowHelpPage(QStringLiteral("creating_and_maintaining_groups.htm")); }

// Runs at each showing, not in the constructor, so a changed colour scheme takes effect the next
// time the window opens.
void TSelGroup1::ApplyColors() {
  PaintForm(this, Frame1);
  Label1->setTextColor(SchemeColor(AppGlobals.SelectionWindowTextColor));
  PaintListBoxes({ListView1});
  PaintGlowButtons({OKBtn1, CancelBtn, HelpBtn});
  ApplyBoldText({Label1, ListView1});
}
