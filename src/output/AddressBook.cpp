/*
 * Keeps named e-mail addresses in a modeless dialog and passes chosen ones to the registered
 * e-mail window. Showing the dialog reads the file into the list box, which is then the working
 * copy: a new entry goes into it first, and the whole list is saved again. A picked line is split
 * into the two edit boxes, which feed both OK and Select, while a double click goes straight from
 * the line to the To text. Work on the e-mail window goes through openTarget, so nothing is sent
 * there while that window is closed.
 */
#include "output/AddressBook.h"

#include "platform/DialogParts.h"
#include "core/ColorScheme.h"
#include "core/FileNames.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "output/MailText.h"
#include "platform/Paths.h"
#include "platform/StyledWidgets.h"
#include "platform/TextFiles.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

TMailAddr1* MailAddr1 = nullptr;

namespace {
// Not owned. The pointer is used with no check beyond null and the open flag, so it must be reset
// before the registered object is destroyed.
AddressTarget* gTarget = nullptr;

// The e-mail window, only while it is open.
AddressTarget* openTarget() { return AppGlobals.EMailWindowOpen ? gTarget : nullptr; }
}  // namespace

void setAddressTarget(AddressTarget* target) { gTarget = target; }
AddressTarget* addressTarget() { return gTarget; }

TMailAddr1::TMailAddr1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("MailAddr1"));
  setWindowTitle(QStringLiteral("EMail Address Book"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  resize(520, 400);
  Frame1 = DialogFrame(this, "Frame1");

  Label1 = new SmoothLabel(QStringLiteral("EMail Address Name"), Frame1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new SmoothLabel(QStringLiteral("EMail Address"), Frame1);
  Label2->setObjectName(QStringLiteral("Label2"));
  Text1 = new QLineEdit(Frame1);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setMaxLength(250);
  Text1->setToolTip(QStringLiteral("Enter EMail Address Name"));
  Text2 = new QLineEdit(Frame1);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text2->setMaxLength(250);
  Text2->setToolTip(QStringLiteral("Enter EMail Address"));
  Text2->installEventFilter(this);
  ListBox1 = new QListWidget(Frame1);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setToolTip(QStringLiteral("EMail Addresses - Double Click to Select"));
  auto button = [this](const char* name, const QString& caption, const QString& hint) {
    auto* b = new GlowButton(caption, Frame1);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
  };
  OKBtn1 = button("OKBtn1", QStringLiteral("OK"), QStringLiteral("Add to EMail Address Book"));
  SelectBtn = button("SelectBtn", QStringLiteral("Select"), QStringLiteral("Select EMail Address"));
  CancelBtn = button("CancelBtn", QStringLiteral("Cancel"), QStringLiteral("Close EMail Address Book"));
  HelpBtn = button("HelpBtn", QStringLiteral("Help"), QStringLiteral("Help with EMail Address Book"));

  auto* grid = new QGridLayout(Frame1);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Text1, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Text2, 1, 1);
  grid->addWidget(ListBox1, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (GlowButton* b : {OKBtn1, SelectBtn, CancelBtn, HelpBtn}) buttons->addWidget(b);
  grid->addLayout(buttons, 3, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(2, 1);
  PopupMenu1 = EditPopupMenu(this, {Text1, Text2},
                             {{QStringLiteral("Copy"), QKeySequence(QStringLiteral("Ctrl+C")), EditCommand::Copy},
                              {QStringLiteral("Cut"), QKeySequence(QStringLiteral("Ctrl+X")), EditCommand::Cut},
                              {QStringLiteral("Paste"), QKeySequence(QStringLiteral("Ctrl+V")), EditCommand::Paste}});

  connect(OKBtn1, &QPushButton::clicked, this, &TMailAddr1::OKBtn1Click);
  connect(SelectBtn, &QPushButton::clicked, this, &TMailAddr1::SelectBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QWidget::close);
  connect(HelpBtn, &QPushButton::clicked, this, &TMailAddr1::HelpBtnClick);
  // Both signals are needed: currentRowChanged follows the arrow keys, while itemClicked also
  // covers a click on the row that is already current, where no row change is sent.
  connect(ListBox1, &QListWidget::itemClicked, this, &TMailAddr1::ListBox1Click);
  connect(ListBox1, &QListWidget::currentRowChanged, this, &TMailAddr1::ListBox1Click);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TMailAddr1::ListBox1DblClick);
  RepaintOnActivation(this, [this] { InitColors(); });
}

QString TMailAddr1::fileName() { return paths::join(AppGlobals.ProgramFolder, files::AddressBook); }

void TMailAddr1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, such as when a minimised window is
  // restored; skipping them keeps the list and its selection as they were.
  if (!e->spontaneous()) FormShow();
}

void TMailAddr1::FormShow() {
  InitColors();
  LoadEMailList();
}

bool TMailAddr1::LoadEMailList() {
  // The file is read before the list is cleared, so a failed read returns false with the old lines
  // still in place.
  const auto lines = textfiles::readLines(fileName());
  if (!lines) return false;
  ListBox1->clear();
  ListBox1->addItems(*lines);
  return true;
}

// Writes just what the list box holds, in its order, so the list must be loaded first or earlier
// entries would be missing from what is saved.
bool TMailAddr1::SaveEMailList() {
  QStringList lines;
  for (int i = 0; i < ListBox1->count(); ++i) lines << ListBox1->item(i)->text();
  return textfiles::writeLines(fileName(), lines);
}

// Compares whole lines: the same name and address in other letter case match, while the same
// address under another name counts as a new entry.
bool TMailAddr1::ChkDuplicates(const QString& text) const {
  for (int i = 0; i < ListBox1->count(); ++i)
    if (ListBox1->item(i)->text().toUpper() == text) return true;
  return false;
}

void TMailAddr1::OKBtn1Click() {
  const QString entry = mailtext::addressBookEntry(Text1->text(), Text2->text());
  if (!ChkDuplicates(entry.toUpper())) ListBox1->addItem(entry);
  SaveEMailList();
}

void TMailAddr1::ListBox1Click() {
  const QListWidgetItem* item = ListBox1->currentItem();
  // Clearing the list can leave no current item, and a current item need not be selected; in both
  // cases the edit boxes keep their text.
  if (!item || !item->isSelected()) return;
  const QString line = item->text();
  if (!line.contains(QLatin1Char('|'))) return;
  Text1->setText(mailtext::addressBookName(line));
  Text2->setText(mailtext::addressBookAddress(line));
}

// Works from the list line alone, not from the edit boxes. Unlike SelectBtnClick it neither asks
// parseToAddresses first nor adds to the To items.
void TMailAddr1::ListBox1DblClick() {
  const QListWidgetItem* item = ListBox1->currentItem();
  AddressTarget* target = openTarget();
  if (!item || !target) return;
  const QString address = mailtext::addressBookAddress(item->text()).trimmed();
  if (address.isEmpty()) return;
  target->setToText(mailtext::appendAddress(target->toText(), address));
}

void TMailAddr1::SelectBtnClick() {
  AddressTarget* target = openTarget();
  // The box is read as it stands, so an address need not be in the book to be selected. Trimming
  // serves only the empty test; the untrimmed text is what is passed on.
  const QString address = Text2->text();
  if (!target || address.trimmed().isEmpty()) return;
  if (mailtext::parseToAddresses(target->toText(), address) > 0) return;
  target->setToText(mailtext::appendAddress(target->toText(), address));
  if (!target->toItems().contains(address, Qt::CaseSensitive)) target->addToItem(address);
}

void TMailAddr1::HelpBtnClick() { ShowHelpPage(QStringLiteral("E-Mail Address List.htm")); }

void TMailAddr1::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  if (e->type() != QEvent::ActivationChange) return;
  // The book's own edit commands serve its boxes meanwhile.
  if (AddressTarget* target = openTarget()) target->setClipboardCommandsEnabled(!isActiveWindow());
}

// A press in the address box first refills both boxes from the selected line; the event then goes
// on to the base class and is not consumed here.
bool TMailAddr1::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Text2 && e->type() == QEvent::MouseButtonPress) ListBox1Click();
  return QDialog::eventFilter(watched, e);
}

// Runs at each FormShow and is also handed to RepaintOnActivation, so it must stay repeatable. A
// new control has to join the matching lists here.
void TMailAddr1::InitColors() {
  PaintForm(this, Frame1);
  const QColor text = SchemeColor(AppGlobals.SelectionWindowTextColor);
  for (SmoothLabel* l : {Label1, Label2}) l->setTextColor(text);
  PaintListBoxes({ListBox1});
  PaintEntryFields({Text1, Text2});
  PaintGlowButtons({OKBtn1, SelectBtn, CancelBtn, HelpBtn});
  PaintMenus({PopupMenu1});
  ApplyBoldText({ListBox1, Text1, Text2, Label1, Label2, OKBtn1, SelectBtn, CancelBtn, HelpBtn});
}
