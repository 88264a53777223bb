/*
 * Runs a modal dialog in which one name is picked from a list of icons. A subclass supplies the
 * names, their shared icon and what happens to the choice; the wording comes from the Texts given
 * at construction. Showing the dialog refills the list and marks it as cancelled in
 * AppGlobals.Cancelled, and confirming a selected name clears that mark, so the flag tells the
 * caller how the dialog ended.
 */
#include "core/ListChooser.h"

#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "platform/DialogParts.h"
#include "platform/StyledWidgets.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QShowEvent>
#include <QVBoxLayout>

TListChooser::TListChooser(const Texts& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
  setObjectName(QString::fromLatin1(texts.objectName));
  setWindowTitle(texts.title);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
  setModal(true);
  resize(440, 340);
  Frame1 = DialogFrame(this, "Frame1");
  auto* v = new QVBoxLayout(Frame1);
  Label1 = new SmoothLabel(texts.label, Frame1);
  Label1->setObjectName(QStringLiteral("Label1"));
  ListView1 = new QListWidget(Frame1);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setViewMode(QListView::IconMode);
  ListView1->setResizeMode(QListView::Adjust);
  ListView1->setMovement(QListView::Static);
  ListView1->setIconSize(QSize(32, 32));
  ListView1->setGridSize(QSize(110, 70));
  ListView1->setWordWrap(true);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(ListView1, &QListWidget::itemSelectionChanged, this, &TListChooser::ListView1Click);
  // A double-click takes the same path as OK, so the check for a selected item in OKBtn1Click
  // serves both.
  connect(ListView1, &QListWidget::itemDoubleClicked, this, &TListChooser::OKBtn1Click);
  v->addWidget(Label1);
  v->addWidget(ListView1, 1);
  v->addLayout(OkCancelHelpRow(Frame1, OKBtn1, CancelBtn, HelpBtn, texts.okHint, texts.cancelHint, texts.helpHint));
  connect(OKBtn1, &QPushButton::clicked, this, &TListChooser::OKBtn1Click);
  connect(CancelBtn, &QPushButton::clicked, this, &TListChooser::CancelBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TListChooser::HelpBtnClick);
}

void TListChooser::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show event comes from the window system, as when a minimised window is restored.
  // Refilling the list then would lose the user's selection.
  if (!e->spontaneous()) FormShow();
}

void TListChooser::FormShow() {
  ApplyColors();
  ListView1->clear();
  Label1->setText(texts_.label);
  const QIcon itemIcon = icon();
  // Giving the list as parent both appends the item and makes the list its owner, so clear()
  // deletes it at the next showing.
  for (const QString& name : names()) new QListWidgetItem(itemIcon, name, ListView1);
  // OK needs a chosen name.
  OKBtn1->setEnabled(false);
  AppGlobals.Cancelled = true;
}

void TListChooser::ListView1Click() {
  QListWidgetItem* item = ListView1->currentItem();
  // Qt tracks the current item and the selection separately: an item can be current without being
  // selected, so both are checked.
  const bool isChosen = item && item->isSelected();
  OKBtn1->setEnabled(isChosen);
  // With the label "Group:" and the item "Family" the text becomes "Group: Family". It is built
  // from texts_.label, not from the shown text, so names don't pile up.
  if (isChosen) Label1->setText(texts_.label + QLatin1Char(' ') + item->text());
}

void TListChooser::OKBtn1Click() {
  QListWidgetItem* item = ListView1->currentItem();
  if (!item || !item->isSelected()) return;
  AppGlobals.Cancelled = false;
  // chosen() runs while the dialog is still open and with Cancelled already false.
  chosen(item->text());
  accept();
}

void TListChooser::CancelBtnClick() { reject(); }

void TListChooser::reject() {
  AppGlobals.Cancelled = true;
  QDialog::reject();
}

void TListChooser::HelpBtnClick() { ShowHelpPage(texts_.helpPage); }

void TListChooser::ApplyColors() {
  PaintForm(this, Frame1);
  Label1->setTextColor(SchemeColor(AppGlobals.SelectionWindowTextColor));
  PaintListBoxes({ListView1});
  PaintGlowButtons({OKBtn1, CancelBtn, HelpBtn});
  ApplyBoldText({Label1, ListView1});
}
