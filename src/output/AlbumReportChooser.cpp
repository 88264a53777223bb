/*
 * Lets the user choose between two photo album reports and starts the chosen one. Showing the
 * dialog fixes its size, paints it and refills the album list; the radio buttons decide whether
 * that list can be used. OK reads the radio buttons at that moment and hands the work to
 * PrintListReport or PrintAlbumPictures, the second with the album name showing in the list.
 */
#include "output/AlbumReportChooser.h"

#include "platform/DialogParts.h"
#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/WindowRegistry.h"
#include "output/ListReports.h"
#include "platform/StyledWidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

TORPrint1* ORPrint1 = nullptr;

TORPrint1::TORPrint1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ORPrint1"));
  setWindowTitle(QStringLiteral("Print Photo Albums and Play Lists"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
  Frame1 = DialogFrame(this, "Frame1");
  auto* v = new QVBoxLayout(Frame1);
  v->setContentsMargins(14, 12, 14, 12);
  v->setSpacing(6);

  Label1 = new SmoothLabel(QStringLiteral("Print Photo Album and Play Lists or Print Pictures in a Photo Album"), Frame1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  // The two radio buttons switch each other off because they share Frame1 as parent; there is no
  // button group.
  RDOPTION1 = new QRadioButton(QStringLiteral("Print Photo Album and Play List Report"), Frame1);
  RDOPTION1->setObjectName(QStringLiteral("RDOPTION1"));
  OrLabel = new QLabel(QStringLiteral(" - OR - "), Frame1);
  OrLabel->setObjectName(QStringLiteral("OrLabel"));
  OrLabel->setContentsMargins(40, 0, 0, 0);
  RDOPTION2 = new QRadioButton(QStringLiteral("Print Pictures in a Photo Album"), Frame1);
  RDOPTION2->setObjectName(QStringLiteral("RDOPTION2"));
  // Set before the toggled signals are connected, so RDOPTION2Click does not run for it; the album
  // list starts enabled, which already fits this choice.
  RDOPTION2->setChecked(true);
  AlbumLabel = new QLabel(QStringLiteral("Select Photo Album to Print:"), Frame1);
  AlbumLabel->setObjectName(QStringLiteral("AlbumLabel"));
  CMBALBUMS = new QComboBox(Frame1);
  CMBALBUMS->setObjectName(QStringLiteral("CMBALBUMS"));
  // The dialog keeps its fixed size: the room the controls leave is shared
  // out above and below the choices, not left as one band over the buttons.
  v->addWidget(Label1);
  v->addSpacing(8);
  v->addStretch(1);
  // The choices sit in from the heading; the album list belongs to the second.
  auto* choices = new QVBoxLayout;
  choices->setContentsMargins(12, 0, 0, 0);
  choices->setSpacing(10);
  choices->addWidget(RDOPTION1);
  choices->addWidget(OrLabel);
  choices->addWidget(RDOPTION2);
  auto* albums = new QVBoxLayout;
  // These 22 pixels add to the 12 of the outer layout, so the album label and list start 34 pixels
  // in from the heading.
  albums->setContentsMargins(22, 4, 0, 0);
  albums->addWidget(AlbumLabel);
  albums->addWidget(CMBALBUMS);
  choices->addLayout(albums);
  v->addLayout(choices);
  v->addStretch(1);
  v->addSpacing(8);

  // Has to come before the connect calls below, because the three button pointers are null until
  // this call fills them.
  v->addLayout(OkCancelHelpRow(Frame1, OKBtn1, CancelBtn, HelpBtn,
      QStringLiteral("Print the Chosen Report"),
      QStringLiteral("Close Print Photo Albums Window"),
      QStringLiteral("Help with Printing Photo Albums")));

  // A change of choice sends toggled from both buttons, one off and one on; testing the flag runs
  // only the handler of the newly chosen one.
  connect(RDOPTION1, &QRadioButton::toggled, this, [this](bool on) {
    if (on) RDOPTION1Click();
  });
  connect(RDOPTION2, &QRadioButton::toggled, this, [this](bool on) {
    if (on) RDOPTION2Click();
  });
  connect(OKBtn1, &QPushButton::clicked, this, [this] { OKBtn1Click(); });
  connect(CancelBtn, &QPushButton::clicked, this, &TORPrint1::CancelBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TORPrint1::HelpBtnClick);
}

void TORPrint1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormShow();
}

// The radio choice is not reset here, so it survives closing and reopening, while the album list
// starts again at its first entry.
void TORPrint1::FormShow() {
  setFixedSize(344, 290);
  InitColors();
  LoadPhotoAlbums();
}

void TORPrint1::LoadPhotoAlbums() {
  CMBALBUMS->clear();
  // Without a host a null tree is passed on to AlbumNames. If no names come back the list stays
  // empty, and OK would then pass on an empty album name.
  windows::Host* host = windows::host();
  CMBALBUMS->addItems(AlbumNames(host ? host->catalogTree(Kind::Picture) : nullptr));
  if (CMBALBUMS->count() > 0) CMBALBUMS->setCurrentIndex(0);
}

void TORPrint1::RDOPTION1Click() { CMBALBUMS->setEnabled(false); }

void TORPrint1::RDOPTION2Click() { CMBALBUMS->setEnabled(true); }

bool TORPrint1::OKBtn1Click() {
  if (RDOPTION1->isChecked()) return PrintListReport(Kind::Picture, this);
  if (RDOPTION2->isChecked()) return PrintAlbumPictures(CMBALBUMS->currentText(), this);
  return false;
}

// Closing only hides the dialog, as delete-on-close is not set here, so the next show uses the
// same object.
void TORPrint1::CancelBtnClick() { close(); }

void TORPrint1::HelpBtnClick() { ShowHelpPage(QStringLiteral("Printing Photo Albums and Play Lists.htm")); }

void TORPrint1::InitColors() {
  PaintForm(this, Frame1);
  Label1->setTextColor(SchemeColor(AppGlobals.SelectionWindowTextColor));
  PaintLabels({OrLabel, AlbumLabel, RDOPTION1, RDOPTION2});
  PaintListBoxes({CMBALBUMS});
  PaintGlowButtons({OKBtn1, CancelBtn, HelpBtn});
  ApplyBoldText({Label1, OrLabel, AlbumLabel, CMBALBUMS, RDOPTION1, RDOPTION2, OKBtn1, CancelBtn, HelpBtn});
}
