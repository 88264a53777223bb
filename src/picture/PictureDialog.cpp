/*
 * Builds the frame, heading, body and button row that derived dialogs share, and runs their common
 * showing and closing. The constructor lays out the fixed parts once; a subclass fills body() and
 * can make more buttons with makeButton(). A showing by the program paints first, then calls
 * FormShow(), and only then lets Qt handle the event. Cancelling ends in reject().
 */
#include "picture/PictureDialog.h"

#include "platform/DialogParts.h"
#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "platform/StyledWidgets.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

PictureDialog::PictureDialog(QWidget* parent, const char* objectName, const QString& caption, const QString& helpPage)
    : QDialog(parent), helpPage_(helpPage) {
  setObjectName(QString::fromLatin1(objectName));
  setWindowTitle(caption);
  Frame1 = DialogFrame(this, "Frame1");
  auto* lay = new QVBoxLayout(Frame1);
  lay->setContentsMargins(14, 12, 14, 12);
  lay->setSpacing(10);
  Heading = new SmoothLabel(Frame1);
  Heading->setObjectName(QStringLiteral("Heading"));
  QFont f = Heading->font();
  f.setPointSizeF(f.pointSizeF() * 1.25);
  f.setBold(true);
  Heading->setFont(f);
  lay->addWidget(Heading);
  body_ = new QVBoxLayout;
  body_->setSpacing(8);
  // Stretch 1 sends spare height to the body, not to the heading or the buttons.
  lay->addLayout(body_, 1);
  buttons_ = new QHBoxLayout;
  buttons_->setSpacing(8);
  buttons_->addStretch();
  OKBtn1 = makeButton("OKBtn1", QStringLiteral("OK"));
  CancelBtn = makeButton("CancelBtn", QStringLiteral("Cancel"));
  HelpBtn = makeButton("HelpBtn", QStringLiteral("Help"));
  OKBtn1->setDefault(true);
  OKBtn1->setAutoDefault(true);
  for (GlowButton* b : {OKBtn1, CancelBtn, HelpBtn}) buttons_->addWidget(b);
  lay->addLayout(buttons_);
  connect(OKBtn1, &QPushButton::clicked, this, [this] { OKBtn1Click(); });
  connect(CancelBtn, &QPushButton::clicked, this, &PictureDialog::CancelBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &PictureDialog::HelpBtnClick);
}

GlowButton* PictureDialog::makeButton(const char* name, const QString& caption, const QString& hint) {
  auto* b = new GlowButton(caption, Frame1);
  b->setObjectName(QString::fromLatin1(name));
  if (!hint.isEmpty()) b->setToolTip(hint);
  b->setMinimumSize(84, 30);
  // A dialog's push buttons are auto-default in Qt, so one with the focus would take Enter; the
  // constructor turns this back on for OK alone.
  b->setAutoDefault(false);
  return b;
}

void PictureDialog::HelpBtnClick() { ShowHelpPage(helpPage_); }

void PictureDialog::reject() {
  // Set before QDialog::reject(), which hides the dialog and emits rejected(), so whoever reacts
  // to that already finds the flag.
  if (cancelSetsFlag_) AppGlobals.Cancelled = true;
  QDialog::reject();
}

void PictureDialog::ApplyColors() {
  PaintForm(this, Frame1);
  PaintLabels({Heading});
  Heading->setTextColor(SchemeColor(AppGlobals.SelectionWindowTextColor));
  // Searched anew at each call, so buttons a subclass made with makeButton() are painted too.
  QList<GlowButton*> buttons = Frame1->findChildren<GlowButton*>();
  PaintGlowButtons(buttons);
  ApplyBoldText({buttons.begin(), buttons.end()});
}

void PictureDialog::showEvent(QShowEvent* e) {
  // A window system's re-show (after minimising) is no new showing.
  if (!e->spontaneous()) {
    ApplyColors();
    FormShow();
  }
  QDialog::showEvent(e);
}
