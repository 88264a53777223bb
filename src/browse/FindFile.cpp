/*
 * Builds the find dialog from one table and turns its state into a search request. FindChoices
 * drives the constructor, which makes one radio button per entry, and OKBtn1Click, which reads the
 * entry at the checked button's index, so table and buttons must keep the same order. The start of
 * the search comes from CHKBEGINFOLDER or chosenFolder_, two choices that switch each other off.
 * FormShow resets the start at each showing, while the type, the typed name and the checkbox keep
 * their last state.
 */
#include "browse/FindFile.h"

#include "platform/DialogParts.h"
#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "platform/Notices.h"
#include "platform/StyledWidgets.h"
#include "platform/finder/FileFinder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TFindFile1* FindFile1 = nullptr;

// The position in the table is the button's index, not the filter code: the PNG entry sits at
// index 15 but carries code 17. The typed name has to stay last, because the constructor ties
// RDFIND.last() to Text1, and its null mask is what makes OKBtn1Click read the typed text.
// FindChoiceCount has to match the number of entries; with fewer, the rest would be zeroed and
// have null captions.
const std::array<FindChoice, FindChoiceCount>& FindChoices() {
  static const std::array<FindChoice, FindChoiceCount> t{{
      {"JPEG and JPEG 2000 Files", 0, "*.JPG;*.JPEG;*J2K;*.JP2"},
      {"TIFF Formats (TIF and TIFF)", 1, "*.TIF;*.TIFF"},
      {"BMP Formats", 2, "*.BMP"},
      {"Icons and Cursors", 3, "*.ICO;*.CUR"},
      {"PCX Formats", 4, "*.PCX;*.DCX"},
      {"Kodak Formats (PCD)", 5, "*.PCD"},
      {"Microsoft Fax Formats", 6, "*.AWD"},
      {"Graphics Interchange Format (GIF)", 7, "*.GIF"},
      {"Windows MetaFile Format (WMF, EMF)", 8, "*.WMF;*.EMF"},
      {"Fax File Format (FAX)", 9, "*.FAX"},
      {"XPICMap (XPM)", 10, "*.XPM"},
      {"Microsoft HD Photo (HDP)", 11, "*.HDP"},
      {"Portable Bitmap Utilities (PBM)", 12, "*.PBM"},
      {"Dr. Halo (CUT)", 13, "*.CUT"},
      {"PhotoShop 3.0 Format (PSD)", 14, "*.PSD"},
      {"Portable Graphics Format (PNG)", 17, "*.PNG"},
      {"TrueVision TARGET Format (TGA)", 15, "*.TGA"},
      {"Encapsulated PostScript Format (EPS)", 16, "*.EPS"},
      {"SUN Raster Format (RAS,SUN)", 18, "*.RAS;*.SUN"},
      {"PostScript Format (PS)", 19, "*.PS"},
      {"Macintosh Pict Format (PCT)", 20, "*.PCT"},
      {"Microsoft Windows Clipboard Format (CLP)", 21, "*.CLP"},
      {"XWindow Dump File (XWD)", 22, "*.XWD"},
      {"Kodak Cineon Format (CIN)", 23, "*.CIN"},
      {"Windows Animated Cursor Format (ANI)", 24, "*.ANI"},
      {"Silicon Graphics Image Format (SGI)", 25, "*.SGI"},
      {"Wave Files (WAV)", 26, "*.SND;*.WAV"},
      {"MIDI Files (RMI, MID)", 27, "*.MID;*.RMI"},
      {"Audio/Video Format (AVI,MPG,FLV,WMV,MP4)", 28,
       "*.AVI;*.MPG;*.MPEG;*.MOV;*.ASF;*.ASX;*.WMV;*.MP2;*.MP4;*.FLV"},
      {"Music Files (WMA, MP3)", 29, "*.MID;*.RMI;*.MP3;*.M3U;*.WMA"},
      {"Portable Bitmap (PPM, PXM, MTV, AVS, PGM)", 30, "*.PPM;*.PXM;*.MTV;*.AVS;*.PGM"},
      {"Any or all Picture Files", 31,
       "*.JPG;*.JPE;*.JPEG;*.GIF;*.J2K;*.TIFF;*.TIF;*.JP2;*.BMP;*.ICO;*.CUR;*.PCX;*.DCX;*.PCD;*.FPX;*.DIC;*.WMF;"
       "*.EMF;*.FAX;*.AWD;*.XPM;*.HDP;*.PBM;*.CUT;*.PSD;*.PNG;*.TGA;*.EPS;*.JBG;*.RAS;*.PS;*.PCT;*.CLP;*.XBM;"
       "*.CIN;*.ANI;*.SGI;*.PPM;*.PXM;*.MTV;*.AVS;*.PGM"},
      {"Text Files (TXT, HTML, etc.)", 34,
       "*.TXT;*.RTF;*.INI;*.LOG;*.BAT;*.BAK;*.DOS;*.SYS;*.DOC;*.WPS;*.WDB;*.WRI;*.LST;*.HTM;*.HTML;*.SHTM;*.SHTML;"
       "*.ASP;*.URL;*.MSG;*.PDF;*.PHP"},
      {"Database Files (DBF, DB, MDB)", 35, "*.DBF;*.DB;*.MDB;*.XLS"},
      {"Enter File Name or letters to Locate", finder::kTypedNameCode, nullptr},
  }};
  return t;
}


TFindFile1::TFindFile1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FindFile1"));
  setWindowTitle(QStringLiteral("Find Files or File Types"));
  Panel1 = DialogFrame(this);
  auto* lay = new QVBoxLayout(Panel1);
  lay->setContentsMargins(12, 10, 12, 10);

  Label1 = new QLabel(QStringLiteral("Find Files or File Types"), Panel1);
  QFont f = Label1->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 1);
  Label1->setFont(f);
  lay->addWidget(Label1);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(2);
  auto* group = new QButtonGroup(this);
  const auto& choices = FindChoices();
  // Index 17 ends the first column at row 17; index 18 opens the second at row 0 and index 34
  // lands on row 16. That leaves row 17 of the second column for Text1, right under the typed
  // name's button; a 36th choice would land on the same cell.
  for (int i = 0; i < FindChoiceCount; ++i) {
    auto* r = new QRadioButton(QString::fromLatin1(choices[size_t(i)].caption), Panel1);
    // Counts from 1 and pads to two digits: index 0 becomes RDFIND01.
    r->setObjectName(QStringLiteral("RDFIND%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    group->addButton(r, i);
    RDFIND << r;
    // The first column holds choices 1 to 18, the second the rest.
    if (i < 18)
      grid->addWidget(r, i, 0);
    else
      grid->addWidget(r, i - 18, 1);
  }
  // With one button checked from the start and an exclusive group, OKBtn1Click finds one checked
  // button.
  RDFIND.first()->setChecked(true);
  Text1 = new QLineEdit(Panel1);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setToolTip(QStringLiteral("Enter File Name or Global Search Name"));
  grid->addWidget(Text1, 17, 1);
  lay->addLayout(grid);
  connect(RDFIND.last(), &QRadioButton::clicked, Text1, [this] { Text1->setFocus(); });

  auto* start = new QHBoxLayout;
  CHKBEGINFOLDER = new QCheckBox(QStringLiteral("Start from the Begining of Disk"), Panel1);
  CHKBEGINFOLDER->setObjectName(QStringLiteral("CHKBEGINFOLDER"));
  CHKBEGINFOLDER->setToolTip(QStringLiteral("Start Searching from the Begining of Disk"));
  StrtSrchBtn = DialogButton(Panel1, "StrtSrchBtn", QStringLiteral("Start Folder..."),
                       QStringLiteral("Start Search at Folder Chosen Here."));
  start->addWidget(CHKBEGINFOLDER);
  start->addStretch();
  start->addWidget(StrtSrchBtn);
  lay->addSpacing(6);
  lay->addLayout(start);

  lay->addSpacing(6);
  // OkCancelHelpRow sets the three button pointers, which are null until then, so the connections
  // below have to follow it.
  lay->addLayout(OkCancelHelpRow(Panel1, OKBtn1, CancelBtn, HelpBtn, {}, QStringLiteral("Return to Main Window")));

  connect(OKBtn1, &QPushButton::clicked, this, &TFindFile1::OKBtn1Click);
  connect(CancelBtn, &QPushButton::clicked, this, &TFindFile1::CancelBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TFindFile1::HelpBtnClick);
  connect(StrtSrchBtn, &QPushButton::clicked, this, &TFindFile1::StrtSrchBtnClick);
  // Only checking drops the folder. StrtSrchBtnClick unchecks the box after storing its folder,
  // and clearing on that signal as well would lose the choice just made.
  connect(CHKBEGINFOLDER, &QCheckBox::toggled, this, [this](bool on) {
    if (on) chosenFolder_.clear();
  });
  RepaintOnActivation(this, [this] { ApplyColors(); });
}

TFindFile1::~TFindFile1() = default;

void TFindFile1::showEvent(QShowEvent* e) {
  FormShow();
  QDialog::showEvent(e);
}

// The start falls back to Continue with no folder, so a cancelled dialog leaves nothing of an
// earlier choice in StartAt.
void TFindFile1::FormShow() {
  ApplyColors();
  chosenFolder_.clear();
  StartAt = {};
}

void TFindFile1::ApplyColors() {
  PaintForm(this, Panel1);
  QList<QWidget*> labels{Label1, CHKBEGINFOLDER};
  for (QRadioButton* r : RDFIND) labels << r;
  PaintLabels(labels);
  PaintEntryFields({Text1});
  PaintGlowButtons({OKBtn1, CancelBtn, HelpBtn, StrtSrchBtn});
  ApplyBoldText(labels + QList<QWidget*>{Text1});
}

void TFindFile1::OKBtn1Click() {
  for (int i = 0; i < FindChoiceCount; ++i) {
    if (!RDFIND[i]->isChecked()) continue;
    const FindChoice& c = FindChoices()[size_t(i)];
    AppGlobals.FindFilterIndex = c.code;
    // A null mask marks the typed name. Blanks around the text are cut, and an empty entry leaves
    // the mask empty although the dialog is accepted.
    AppGlobals.FindFileMask = c.mask ? QString::fromLatin1(c.mask) : Text1->text().trimmed();
  }
  // The folder of DiskStart stays empty here; DiskRootOf answers an empty folder with the home
  // directory's disk.
  if (CHKBEGINFOLDER->isChecked())
    StartAt = {SearchStart::Kind::DiskStart, {}};
  else if (!chosenFolder_.isEmpty())
    StartAt = {SearchStart::Kind::Folder, chosenFolder_};
  else
    StartAt = {};
  accept();
}

// Leaves AppGlobals as it was, so the mask is empty after a cancel only if it was empty when the
// dialog opened.
void TFindFile1::CancelBtnClick() { reject(); }

void TFindFile1::HelpBtnClick() { ShowHelpPage(QStringLiteral("Finding MultiMedia Files.htm")); }

void TFindFile1::StrtSrchBtnClick() {
  const QString folder =
      notices::service().folder(this, QStringLiteral("Start Search at Folder"), AppGlobals.ExplorerFolder);
  // Without an answer, a folder chosen earlier and the checkbox stay as they are.
  if (folder.isEmpty()) return;
  chosenFolder_ = folder;
  CHKBEGINFOLDER->setChecked(false);
}
