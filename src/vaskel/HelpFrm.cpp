/*
 * Builds a fixed-size, modeless help dialog with lines of text in a frame and an OK button that
 * closes it.
 */
#include "vaskel/HelpFrm.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The constructor's loop runs to Lines.size() and uses the same index here, so Lines must not have
// more entries than this array.
const std::array<const char*, 6> kLines = {
    "This Program allows you to Add, Delete or Change the Password of a Pelmora Database File.",
    "First, Select the Database File by Double Clicking on the Select Access File Field.",
    "The User ID is not used. Passwords count exactly as typed, Blanks included.",
    "Enter the Old Password of the Database File or Leave it Blank if it has none.",
    "Enter the New Password Twice, or Leave both Blank to Remove the Password.",
    "Close Pelmora, then Click the OK Button to Perform the Change Password Operation.",
};

}  // namespace

THelpFrm1::THelpFrm1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("HelpFrm1"));
  setWindowTitle(QStringLiteral("Help with Password Security on Access Files"));
  // This call replaces the whole flag set, and CustomizeWindowHint turns off the default title bar
  // hints, so the title and close button are named explicitly.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setModal(false);

  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  auto* text = new QVBoxLayout(frame);
  text->setSpacing(8);
  for (size_t i = 0; i < Lines.size(); ++i) {
    Lines[i] = new QLabel(QString::fromUtf8(kLines[i]), frame);
    text->addWidget(Lines[i]);
  }

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setToolTip(QStringLiteral("Close Window"));
  OKBtn->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(OKBtn, &QPushButton::clicked, this, &THelpFrm1::OKBtnClick);
}

// close() hides the dialog; it would free it only with Qt::WA_DeleteOnClose, which the constructor
// does not set.
void THelpFrm1::OKBtnClick() { close(); }
