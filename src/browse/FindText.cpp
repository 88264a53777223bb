/*
 * Prompts for the text to find and hands it over through AppGlobals.FindTextString. OKBtn1Click
 * stores the line and accepts; the ways of cancelling meet in the reject override, which empties
 * the string, so a caller can go by the string alone. Colours are applied at each showing the
 * program starts, and again on activation when the scheme has changed.
 */
#include "browse/FindText.h"

#include "platform/DialogParts.h"
#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/WindowRegistry.h"
#include "platform/StyledWidgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

TFindText1* FindText1 = nullptr;

TFindText1::TFindText1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FindText1"));
  setWindowTitle(QStringLiteral("Find Text"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
  setModal(true);
  resize(380, 150);
  Frame1 = DialogFrame(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  auto* v = new QVBoxLayout(Frame1);
  v->setContentsMargins(14, 12, 14, 12);
  Label1 = new SmoothLabel(QStringLiteral("Enter Text below to Find in Text File."), Frame1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Text1 = new QLineEdit(Frame1);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setToolTip(QStringLiteral("Enter letters and/or numbers to match"));
  v->addWidget(Label1);
  v->addWidget(Text1);
  v->addStretch(1);
  v->addLayout(OkCancelHelpRow(Frame1, OKBtn1, CancelBtn, HelpBtn));
  connect(OKBtn1, &QPushButton::clicked, this, &TFindText1::OKBtn1Click);
  connect(CancelBtn, &QPushButton::clicked, this, &TFindText1::CancelBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TFindText1::HelpBtnClick);
}

void TFindText1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for instance when the window is restored;
  // skipping it keeps the cursor and selection the user had.
  if (!e->spontaneous()) FormShow();
}

bool TFindText1::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(e);
}

void TFindText1::FormShow() {
  ApplyColors();
  // The text of the last search stays in the field but is selected, so the first key typed
  // replaces it.
  Text1->selectAll();
  Text1->setFocus();
}

void TFindText1::FormActivate() {
  if (AppGlobals.ColorsChanged) ApplyColors();
}

void TFindText1::ApplyColors() {
  PaintForm(this, Frame1);
  Label1->setTextColor(SchemeColor(AppGlobals.SelectionWindowTextColor));
  PaintGlowButtons({OKBtn1, CancelBtn, HelpBtn});
  ApplyBoldText({Text1, Label1, OKBtn1, CancelBtn, HelpBtn});
}

void TFindText1::OKBtn1Click() {
  // The text is stored untrimmed; an empty field gives the same empty string as a cancel.
  AppGlobals.FindTextString = Text1->text();
  accept();
}

void TFindText1::CancelBtnClick() { reject(); }

void TFindText1::reject() {
  // Cleared before the base call, because QDialog::reject emits the signals that tell listeners
  // the dialog is done.
  AppGlobals.FindTextString.clear();
  QDialog::reject();
}

void TFindText1::HelpBtnClick() { ShowHelpPage(QStringLiteral("searching_for_specific_text_in_files.htm")); }

void RegisterFindText() {
  windows::registerForm<TFindText1>(windows::Form::FindText1, FindText1,
                                    [] { return new TFindText1(windows::mainForm()); });
}
