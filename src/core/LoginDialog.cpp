/*
 * Asks for the password of the database file and leaves the answer in AppGlobals. Showing the
 * dialog loads the stored values and sets AppGlobals.Cancelled to false; OK stores the password
 * with a fixed user ID, while each way of cancelling sets the flag and leaves the stored values as
 * they were. Both ways of closing empty the password field first, so the result is read from
 * AppGlobals and not from the dialog.
 */
#include "core/LoginDialog.h"

#include "platform/PasswordField.h"
#include "platform/StyledWidgets.h"
#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/Help.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Stays null until a dialog is assigned to it; the constructor does not do so.
TDBLogin1* DBLogin1 = nullptr;

TDBLogin1::TDBLogin1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DBLogin1"));
  setWindowTitle(QStringLiteral("Login to Database File"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
  setModal(true);

  Panel1 = new GradientPanel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Label1 = new QLabel(QStringLiteral("Enter User ID:"), Panel1);
  UserID = new QLineEdit(Panel1);
  UserID->setObjectName(QStringLiteral("UserID"));
  Label2 = new QLabel(QStringLiteral("Enter Password:"), Panel1);
  Password = new QLineEdit(Panel1);
  Password->setObjectName(QStringLiteral("Password"));
  passwordfield::MaskWithStars(Password);
  // The user ID row is built and filled but never seen. Hidden widgets take no room in a layout,
  // so the password row moves up to the top.
  Label1->hide();
  UserID->hide();

  OKBtn1 = new GlowButton(QStringLiteral("OK"), Panel1);
  OKBtn1->setObjectName(QStringLiteral("OKBtn1"));
  OKBtn1->setToolTip(QStringLiteral("Click OK to Open the Database File"));
  // As the default button, OK also answers the Enter key in the password field.
  OKBtn1->setDefault(true);
  CancelBtn = new GlowButton(QStringLiteral("Cancel"), Panel1);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setToolTip(QStringLiteral("Cancel opening the Database File"));
  HelpBtn = new GlowButton(QStringLiteral("Help"), Panel1);
  HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
  HelpBtn->setToolTip(QStringLiteral("Help with Entering User ID and Password to Open Database File"));

  auto* grid = new QGridLayout;
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(UserID, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Password, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn1);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(HelpBtn);
  auto* inner = new QVBoxLayout(Panel1);
  inner->setContentsMargins(14, 14, 14, 12);
  inner->setSpacing(12);
  inner->addLayout(grid);
  inner->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  // Without outer margins the panel reaches the dialog's edges; the spacing around the fields
  // comes from the inner layout.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Panel1);
  // Only the width is fixed here; the height follows from the layouts.
  setFixedWidth(360);

  connect(OKBtn1, &QPushButton::clicked, this, &TDBLogin1::OKBtn1Click);
  connect(CancelBtn, &QPushButton::clicked, this, &TDBLogin1::CancelBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TDBLogin1::HelpBtnClick);
}

void TDBLogin1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void TDBLogin1::FormShow() {
  ApplyColors();
  // Both fields start from the stored values, so OK without typing keeps the present password.
  UserID->setText(AppGlobals.DBUserID);
  Password->setText(AppGlobals.DBPassword);
  // Cleared at each showing, so that an earlier cancel does not count for this one.
  AppGlobals.Cancelled = false;
  Password->setFocus();
}

void TDBLogin1::ApplyColors() {
  PaintForm(this, Panel1);
  PaintLabels({Label1, Label2});
  PaintEntryFields({UserID, Password});
  PaintGlowButtons({OKBtn1, CancelBtn, HelpBtn});
  ApplyBoldText({UserID, Password, Label1, Label2, OKBtn1, CancelBtn, HelpBtn});
}

void TDBLogin1::OKBtn1Click() {
  // The hidden field is not read: whatever FormShow put there, the ID stored is this one.
  AppGlobals.DBUserID = QStringLiteral("Admin");
  AppGlobals.DBPassword = Password->text();
  Password->clear();  // the field keeps no copy of the secret
  accept();
}

void TDBLogin1::CancelBtnClick() {
  AppGlobals.Cancelled = true;
  Password->clear();
  // The base class is named on purpose. A plain reject() would call the override below, which
  // calls this method again, without end.
  QDialog::reject();
}

// Escape and the close button arrive here and so get the same flag and the same emptied field as
// the Cancel button.
void TDBLogin1::reject() { CancelBtnClick(); }

void TDBLogin1::HelpBtnClick() { ShowHelpPage(QStringLiteral("viewing database files.htm")); }
