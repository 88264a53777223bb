/*
 * Asks for the catalogue password in a modal dialog and passes the answer on through AppGlobals.
 * Each show copies the stored user ID and password into the fields and resets the Cancelled flag.
 * OK writes both values back and accepts, while any way of cancelling sets the flag and rejects. A
 * caller learns the outcome from the dialog result or from AppGlobals.Cancelled, and takes the
 * password from AppGlobals, as the field is emptied on both ways out.
 */
#include "shell/DBLogin.h"

#include "shell/Globals.h"
#include "shell/Help.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDBLogin1* DBLogin1 = nullptr;

TDBLogin1::TDBLogin1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DBLogin1"));
  setWindowTitle(QStringLiteral("Login to Database File"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
  setModal(true);

  Label1 = new QLabel(QStringLiteral("Enter User ID:"), this);
  UserID = new QLineEdit(this);
  UserID->setObjectName(QStringLiteral("UserID"));
  Label2 = new QLabel(QStringLiteral("Enter Password:"), this);
  Password = new QLineEdit(this);
  Password->setObjectName(QStringLiteral("Password"));
  Password->setEchoMode(QLineEdit::Password);
  // The layout gives hidden widgets no room, so only the password row shows.
  Label1->hide();
  UserID->hide();

  OKBtn1 = new QPushButton(QStringLiteral("OK"), this);
  OKBtn1->setObjectName(QStringLiteral("OKBtn1"));
  OKBtn1->setToolTip(QStringLiteral("Click OK to Open the Database File"));
  // Enter in the password field presses this button.
  OKBtn1->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setToolTip(QStringLiteral("Cancel opening the Database File"));
  HelpBtn = new QPushButton(QStringLiteral("Help"), this);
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
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  setFixedWidth(360);

  connect(OKBtn1, &QPushButton::clicked, this, &TDBLogin1::OKBtn1Click);
  connect(CancelBtn, &QPushButton::clicked, this, &TDBLogin1::CancelBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TDBLogin1::HelpBtnClick);
}

void TDBLogin1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

// Runs from showEvent, because one instance can serve several logins and must start each with
// fresh values and no old cancel mark.
void TDBLogin1::FormShow() {
  UserID->setText(AppGlobals.DBUserID);
  Password->setText(AppGlobals.DBPassword);
  AppGlobals.Cancelled = false;
  Password->setFocus();
}

void TDBLogin1::OKBtn1Click() {
  // The hidden UserID field is not read; the user ID is fixed, whatever FormShow put there.
  AppGlobals.DBUserID = QStringLiteral("Admin");
  AppGlobals.DBPassword = Password->text();
  Password->clear();  // the field keeps no copy of the secret
  accept();
}

void TDBLogin1::CancelBtnClick() {
  AppGlobals.Cancelled = true;
  Password->clear();
  QDialog::reject();
}

// The cancel path ends in QDialog::reject with its class named; a plain reject() there would come
// back here without end.
void TDBLogin1::reject() { CancelBtnClick(); }

void TDBLogin1::HelpBtnClick() { ShowHelpPage(QStringLiteral("viewing database files.htm")); }
