/*
 * Builds a small modeless dialog with six fixed lines of instructions in a frame and an OK button
 * that closes it. The texts and the label array run in parallel, one label to a line.
 */
#include "vaskel/UsageHelp.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const std::array<const char*, 6> kLines = {
    "This Program allows you to Add, Delete or Change Passwords for a MS Access File.",
    "First, Select the Access File by Double Clicking on the Select Access File Field.",
    "Enter the Access Database File User ID, Administrator used, but may be Left Blank.",
    "Enter the Old Password for the MS Access Database File or Leave Blank if none.",
    "Enter the New Password for the MS Access Database File or Leave Blank if none.",
    "Click the OK Button to Perform the Change Password Operation.",
};

}  // namespace

THelpFrm1::THelpFrm1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("HelpFrm1"));
  setWindowTitle(QStringLiteral("Help with Password Security on Access Files"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // Modeless, so the user can read the lines while filling in the password window.
  setModal(false);

  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  auto* text = new QVBoxLayout(frame);
  text->setSpacing(8);
  // The loop is bounded by Lines but also indexes kLines, so the two arrays must keep the same
  // length: a longer Lines would read past the end of the texts.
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

// The dialog does not delete itself on close, so it is only hidden and its owner can show it
// again.
void THelpFrm1::OKBtnClick() { close(); }
