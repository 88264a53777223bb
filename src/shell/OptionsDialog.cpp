/*
 * Lets the user edit the program's colours and options, which live in AppGlobals. The constructor
 * only builds widgets; each showing that the program itself starts copies AppGlobals into them,
 * and edits stay in the widgets until OK checks them and writes them back. ColourBoxes, filled
 * while the colour page is built, ties each colour box to its AppGlobals field, and both copying
 * directions run over it. OK then applies the colours to the main window and saves them, while
 * Cancel just closes. The setconf functions convert between stored values and what the fields
 * show.
 */
#include "shell/OptionsDialog.h"

#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/Settings.h"
#include "core/TreeNodes.h"
#include "platform/MemberSlot.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "platform/StyledWidgets.h"
#include "shell/CatalogTrees.h"
#include "shell/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TSetConf1* SetConf1 = nullptr;

// ---------------------------------------------------------------- values

namespace setconf {

// The order matters: ResolutionEntryIndex returns positions in this list, and ResolutionOf reads
// the number each entry starts with. A changed entry has to be matched in both.
const QStringList& ResolutionEntries() {
  static const QStringList entries{
      QStringLiteral("32 Bits"), QStringLiteral("24 Bits"), QStringLiteral("16 Bits"), QStringLiteral("8 Bits"),
      QStringLiteral("7 Bits"),  QStringLiteral("6 Bits"),  QStringLiteral("5 Bits"),  QStringLiteral("4 Bits"),
      QStringLiteral("3 Bits"),  QStringLiteral("2 Bits"),  QStringLiteral("1 Bit")};
  return entries;
}

// The position in ResolutionEntries() for a stored depth: 24 gives 1, "24 Bits". A depth with no
// entry, such as 12 or a negative one, gives nullopt, so the caller decides what to show.
std::optional<int> ResolutionEntryIndex(int resolution) {
  switch (resolution) {
    case 32: return 0;
    case 24: return 1;
    case 16:
    case 0: return 2;  // not yet chosen: the usual depth
    case 8: return 3;
    default:
      // The last seven entries run downwards from position 4: 7 gives 11 - 7 = 4, and 1 gives 10,
      // the last entry.
      if (resolution >= 1 && resolution <= 7) return 11 - resolution;  // "7 Bits" .. "1 Bit"
      return std::nullopt;
  }
}

// Reads a number from the first two characters only: "32 Bits" is cut to "32", "8 Bits" to "8 ",
// which gives 8. Text that doesn't start with a digit there, or is empty, gives 0.
int ResolutionOf(const QString& entry) {
  static const QRegularExpression digits(QStringLiteral("^\\s*(\\d+)"));
  const QRegularExpressionMatch m = digits.match(entry.left(2));
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Takes the number at the start and ignores what follows, so "2.5 cm" gives 2.5, while "2,5" stops
// at the comma and gives 2. Text without a leading number gives 0.0, which OK then refuses as
// below its lower limit.
double LeadingReal(const QString& text) {
  static const QRegularExpression real(QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
  const QRegularExpressionMatch m = real.match(text);
  if (!m.hasMatch()) return 0.0;
  bool ok = false;
  const double v = m.captured(1).toDouble(&ok);  // always "." as the decimal point
  // The pattern can match a number too large for a double, such as "1e999"; the failed conversion
  // then counts as 0.0.
  return ok ? v : 0.0;
}

// Unlike LeadingReal, the whole text must be a number: " 12 " gives 12, but "12 pt" gives nullopt.
// Both limits, 6 and 72, are accepted.
std::optional<int> FontSizeOf(const QString& text) {
  bool ok = false;
  const int size = text.trimmed().toInt(&ok);
  if (!ok || size < 6 || size > 72) return std::nullopt;
  return size;
}

// One row of the colour page per entry: the label, then the AppGlobals fields for the start, end
// and text colours. A null pointer means the row has no box in that column. The order of the rows
// also decides the numbers in the boxes' object names.
const std::array<ColourRow, ColourRowCount>& ColourRows() {
  using G = TGlobals;
  static const std::array<ColourRow, ColourRowCount> rows{{
      {"Set Main Window Background and Text Color:", &G::MainWindowColor, &G::MainWindowColorTo,
       &G::MainWindowTextColor},
      {"Set Toolbar Background and Text Color:", &G::ToolbarColor, &G::ToolbarColorTo, &G::ToolbarTextColor},
      {"Set List Boxes Background and Text Color:", &G::ListBoxColor, nullptr, &G::ListBoxTextColor},
      {"Set Entry Fields Background and Text Color:", &G::EntryFieldColor, nullptr, &G::EntryFieldTextColor},
      {"Set Display Fields Background and Text Color:", &G::DisplayFieldColor, nullptr, &G::DisplayFieldTextColor},
      {"Set ThumbNail Background and Text Color:", &G::ThumbColor, nullptr, &G::ThumbTextColor},
      {"Set ThumbNail Selected Background Color:", &G::ThumbSelectedColor, nullptr, &G::ThumbSelectedTextColor},
      {"Set Selection Window Colors:", &G::SelectionWindowColor, &G::SelectionWindowColorTo,
       &G::SelectionWindowTextColor},
      {"Set Quick Tips Window Colors:", &G::QuickTipsColor, &G::QuickTipsColorTo, &G::QuickTipsTextColor},
      {"Set Picture Background Color:", &G::PictureBackColor, &G::PictureBackColorTo, nullptr},
      {"Set Button Background and Text Color:", &G::ButtonColor, &G::ButtonColorTo, &G::ButtonTextColor},
      {"Set Hot Key Background and Text Color:", &G::ButtonHotColor, &G::ButtonHotColorTo, &G::ButtonHotTextColor},
      {"Set Table Grid Background and Text Color:", &G::TableGridColor, &G::TableGridColorTo,
       &G::TableGridTextColor},
  }};
  return rows;
}

}  // namespace setconf

using namespace setconf;

// ---------------------------------------------------------------- colour box

ColourBox::ColourBox(QWidget* parent) : QLineEdit(parent) {
  // Read-only because the field shows its colour as background and holds no text to type; the
  // value changes through setColour alone.
  setReadOnly(true);
  setFixedSize(44, 22);
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Double-click to choose the colour"));
  setColour(TColor{});
}

// Keeps the TColor as given and uses SchemeColor only for painting. A box the user never touches
// therefore hands OK exactly the value it was filled with, not a converted one.
void ColourBox::setColour(TColor c) {
  colour_ = c;
  setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid #404040; }").arg(SchemeColor(c).name()));
}

// The base class isn't called, so a double-click doesn't start QLineEdit's word selection. The box
// only reports the click; the dialog does the choosing.
void ColourBox::mouseDoubleClickEvent(QMouseEvent*) { emit doubleClicked(); }

// ---------------------------------------------------------------- the dialog

namespace {

// Suggestions only: the font box is editable, so OK stores any name typed there, whether or not it
// is in this list.
const char* const kFonts[] = {
    "Arial",         "Courier",      "Courier New",    "Courier New Baltic", "Courier New TUR", "MS Gothic",
    "MS Mincho",     "NSimSun",      "FangSun",        "SimHei",             "KaiTi",           "Modern",
    "Book Antiqua",  "Comic Sans MS", "Cordia New",    "FixedSys",           "MS Sans Serif",   "Sans Serif",
    "Roman",         "Script",       "System",         "Tahoma",             "Times New Roman", "Verdana"};

// The dialog keeps one look whatever the scheme, so a poor choice of colours
// never makes the place to mend it unreadable: the program's first buttons.
GlowColors fixedButtonColours() {
  GlowColors c;
  // Normal and hot fills get the same colours, so these settings give a button the same yellow to
  // grey under the mouse.
  c.color = c.mirrorColor = c.hotColor = c.mirrorHotColor = QColor(0xFF, 0xFF, 0x00);
  c.colorTo = c.mirrorColorTo = c.hotColorTo = c.mirrorHotColorTo = QColor(0x80, 0x80, 0x80);
  c.borderColor = c.captionColor = c.hotBorderColor = QColor(0x00, 0x00, 0x80);
  return c;
}

// The object name repeats the member's name, so the widget can be found by it, for example with
// findChild or in a style sheet.
QCheckBox* checkBox(const char* name, const char* caption, QWidget* parent) {
  auto* c = new QCheckBox(QString::fromLatin1(caption), parent);
  c->setObjectName(QString::fromLatin1(name));
  return c;
}

QComboBox* comboBox(const char* name, bool editable, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(editable);
  // Without this, pressing Enter in an editable box would add the typed text to its list of
  // choices.
  if (editable) c->setInsertPolicy(QComboBox::NoInsert);
  c->setMinimumWidth(200);
  return c;
}

QLabel* label(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

}  // namespace

// Builds the widgets without any values from AppGlobals; FormShow fills them later. The pages are
// created without a parent, and addTab hands them to the tab widget, which then owns them.
TSetConf1::TSetConf1(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Set Pelmora Program Colors and Options"));
  setModal(true);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  TabSheet1 = buildColoursPage();
  TabSheet2 = buildOptionsPage();
  TabSheet3 = buildEMailPage();
  PageControl1->addTab(TabSheet1, QStringLiteral("Set Window Colors"));
  PageControl1->addTab(TabSheet2, QStringLiteral("Set Program Options"));
  PageControl1->addTab(TabSheet3, QStringLiteral("Set Email Options"));
  outer->addWidget(PageControl1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  // Takes the button pointer by reference, so one call both creates the button and sets the member
  // that later lines use, such as OKBtn1.
  const auto button = [&](GlowButton*& b, const char* name, const char* caption, MemberSlot<TSetConf1> handler) {
    b = new GlowButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGlowColors(fixedButtonColours());
    b->setMinimumWidth(80);
    connect(b, &QPushButton::clicked, this, handler.get());
    buttons->addWidget(b);
  };
  button(OKBtn1, "OKBtn1", "OK", &TSetConf1::OKBtn1Click);
  button(CancelBtn, "CancelBtn", "Cancel", &TSetConf1::CancelBtnClick);
  button(HelpBtn, "HelpBtn", "Help", &TSetConf1::HelpBtnClick);
  // Makes OK the button that Enter presses in the dialog.
  OKBtn1->setDefault(true);
  outer->addLayout(buttons);
}

QWidget* TSetConf1::buildColoursPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet1"));
  auto* v = new QVBoxLayout(page);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(5);
  auto* heading = label(QStringLiteral("Start           End        Text"), page);
  heading->setObjectName(QStringLiteral("Label14"));
  // The heading's blanks line its words up over the three box columns.
  QFont mono = heading->font();
  mono.setStyleHint(QFont::Monospace);
  mono.setFamily(QStringLiteral("Courier New"));
  heading->setFont(mono);
  grid->addWidget(heading, 0, 1, 1, 3, Qt::AlignLeft);
  // Each column has its own counter because some rows lack an end or text box. The "Selection
  // Window" row is the eighth, yet holds BText8 and EText3, since only two rows above it have an
  // end colour.
  int b = 0, e = 0, t = 0;
  // Creates a box and records it with its field in ColourBoxes. That record is what FormShow and
  // OK go through; a box left out of it would be neither filled nor stored.
  const auto box = [&](const char* prefix, int number, TColor TGlobals::*field, int row, int column) {
    auto* c = new ColourBox(page);
    c->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(number));
    connect(c, &ColourBox::doubleClicked, this, [this, c] { ColourBoxDblClick(c); });
    grid->addWidget(c, row, column);
    ColourBoxes.append({c, field});
    return c;
  };
  // Grid row 0 holds the heading, so table row r goes to grid row r + 1.
  for (int r = 0; r < ColourRowCount; ++r) {
    const ColourRow& row = ColourRows()[r];
    grid->addWidget(label(QString::fromLatin1(row.label), page), r + 1, 0);
    BText[b] = box("BText", b + 1, row.start, r + 1, 1);
    ++b;
    if (row.end) {
      EText[e] = box("EText", e + 1, row.end, r + 1, 2);
      ++e;
    }
    if (row.text) {
      TText[t] = box("TText", t + 1, row.text, r + 1, 3);
      ++t;
    }
  }
  // The empty fifth column takes the spare width, which keeps the boxes close to their labels when
  // the dialog is widened.
  grid->setColumnStretch(4, 1);
  v->addLayout(grid);
  v->addSpacing(8);
  CHKBOLD = checkBox("CHKBOLD", "Use Bold Type on Program Text", page);
  CHKGRID = checkBox("CHKGRID", "Use Grid Lines on File Explorer", page);
  CHKTOOLBAR = checkBox("CHKTOOLBAR", "Show Toolbar on Image Viewing Windows", page);
  for (QCheckBox* c : {CHKBOLD, CHKGRID, CHKTOOLBAR}) v->addWidget(c);
  v->addStretch(1);
  return page;
}

QWidget* TSetConf1::buildOptionsPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet2"));
  auto* columns = new QHBoxLayout(page);

  // Left: thumbnails, picture quality and the switches.
  auto* left = new QVBoxLayout;
  auto* thumbs = new QGridLayout;
  THeight1 = new QLineEdit(page);
  THeight1->setObjectName(QStringLiteral("THeight1"));
  TWidth1 = new QLineEdit(page);
  TWidth1->setObjectName(QStringLiteral("TWidth1"));
  // Wide enough for 26 digits in the field's own font, so the width follows the font size.
  for (QLineEdit* edit : {THeight1, TWidth1}) edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 26);
  CMBTRESL = comboBox("CMBTRESL", false, page);
  CMBTRESL->addItems(ResolutionEntries());
  // A box that can't be edited selects its first entry when items are added. Clearing that leaves
  // it blank until FormShow finds a matching entry, and OK refuses a blank one.
  CMBTRESL->setCurrentIndex(-1);
  CMBTRESL->setMinimumWidth(120);
  thumbs->addWidget(label(QStringLiteral("Set ThumbNail Height:"), page), 0, 0);
  thumbs->addWidget(THeight1, 0, 1);
  thumbs->addWidget(label(QStringLiteral(" 0.5 - 5.0 cm"), page), 0, 2);
  thumbs->addWidget(label(QStringLiteral("Set ThumbNail Width:"), page), 1, 0);
  thumbs->addWidget(TWidth1, 1, 1);
  thumbs->addWidget(label(QStringLiteral(" 0.5 - 5.0 cm"), page), 1, 2);
  thumbs->addWidget(label(QStringLiteral("Select ThumbNail Resolution:"), page), 2, 0);
  thumbs->addWidget(CMBTRESL, 2, 1, Qt::AlignLeft);
  left->addLayout(thumbs);

  left->addSpacing(10);
  left->addWidget(label(QStringLiteral("Set JPG Quality - 0 High Quality / Large Size"), page));
  auto* quality = new QHBoxLayout;
  SCJPGQLTY = new QScrollBar(Qt::Horizontal, page);
  SCJPGQLTY->setObjectName(QStringLiteral("SCJPGQLTY"));
  // The scroll bar clamps its value to this range, so OK can't store a quality outside 1 to 99.
  SCJPGQLTY->setRange(1, 99);
  SCJPGQLTY->setPageStep(5);
  SCJPGQLTY->setMinimumWidth(200);
  Label21 = label(QString(), page);
  Label21->setObjectName(QStringLiteral("Label21"));
  // Room for three digits, so the bar beside it doesn't change length when the number goes from 9
  // to 10.
  Label21->setMinimumWidth(Label21->fontMetrics().horizontalAdvance(QStringLiteral("000")));
  quality->addWidget(label(QStringLiteral("1 "), page));
  quality->addWidget(SCJPGQLTY, 1);
  quality->addWidget(label(QStringLiteral(" 99 "), page));
  quality->addWidget(Label21);
  left->addLayout(quality);
  connect(SCJPGQLTY, &QScrollBar::valueChanged, this, &TSetConf1::SCJPGQLTYChange);

  left->addSpacing(10);
  CHKHTML = checkBox("CHKHTML", "Display HTML or DOC Source", page);
  CHKWINMAX = checkBox("CHKWINMAX", "Show Picture Windows Maximized", page);
  CHKTWAIN1 = checkBox("CHKTWAIN1", "Create New Window for each Acquired Picture by Twain", page);
  CHKSAVE = checkBox("CHKSAVE", "Save Pictures to Folder in Addition to the Photo Album Database", page);
  CHKSTARTTIPS = checkBox("CHKSTARTTIPS", "Show Start Up Tips", page);
  CHKEXPLORER = checkBox("CHKEXPLORER", "Show Folder / File Explorer on Start Up", page);
  for (QCheckBox* c : {CHKHTML, CHKWINMAX, CHKTWAIN1, CHKSAVE, CHKSTARTTIPS, CHKEXPLORER}) left->addWidget(c);
  left->addStretch(1);
  columns->addLayout(left, 1);
  columns->addSpacing(16);

  // Right: the current lists and the tree font.
  auto* right = new QVBoxLayout;
  const auto labelled = [&](const QString& caption, QComboBox* box) {
    right->addWidget(label(caption, page));
    right->addWidget(box);
    right->addSpacing(6);
  };
  // The three list boxes stay empty here; FormShow fills them from the main window's trees at each
  // showing, as the lists may have changed meanwhile.
  CMBALBUM = comboBox("CMBALBUM", false, page);
  CMBVIDEO = comboBox("CMBVIDEO", false, page);
  CMBMUSIC = comboBox("CMBMUSIC", false, page);
  CMBFONT = comboBox("CMBFONT", true, page);
  for (const char* f : kFonts) CMBFONT->addItem(QString::fromLatin1(f));
  CMBFONTSIZE = comboBox("CMBFONTSIZE", true, page);
  // The list offers 7 to 20, but other sizes can be typed; FontSizeOf sets the real limits.
  for (int size = 7; size <= 20; ++size) CMBFONTSIZE->addItem(QString::number(size));
  labelled(QStringLiteral("Current Photo Album:"), CMBALBUM);
  labelled(QStringLiteral("Current Video Play List:"), CMBVIDEO);
  labelled(QStringLiteral("Current Music Play List:"), CMBMUSIC);
  labelled(QStringLiteral("Select  TreeView Font"), CMBFONT);
  labelled(QStringLiteral("Select  TreeView Font Size"), CMBFONTSIZE);
  right->addStretch(1);
  columns->addLayout(right);
  return page;
}

QWidget* TSetConf1::buildEMailPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet3"));
  auto* v = new QVBoxLayout(page);
  FREMail1 = new QLineEdit(page);
  FREMail1->setObjectName(QStringLiteral("FREMail1"));
  v->addWidget(label(QStringLiteral("From EMail Address: "), page));
  v->addWidget(FREMail1);
  v->addSpacing(10);
  v->addWidget(label(QStringLiteral("Default To EMail Addresses: "), page));
  // Field i belongs to entry i of toAddresses(), so this array must not be longer than that one.
  // The object names count from 1.
  for (size_t i = 0; i < TOEMail.size(); ++i) {
    TOEMail[i] = new QLineEdit(page);
    TOEMail[i]->setObjectName(QStringLiteral("TOEMail%1").arg(i + 1));
    v->addWidget(TOEMail[i]);
  }
  v->addStretch(1);
  return page;
}

void TSetConf1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous event comes from the window system, for instance when a minimised window is
  // restored. Filling the fields again then would throw away edits not yet confirmed.
  if (!e->spontaneous()) FormShow();
}

namespace {

// The address fields in the order of the TOEMail boxes. FormShow and OK both use this one list, so
// reading and storing can't fall out of step.
std::array<QString TGlobals::*, 10> toAddresses() {
  using G = TGlobals;
  return {&G::ToAddress1, &G::ToAddress2, &G::ToAddress3, &G::ToAddress4, &G::ToAddress5,
          &G::ToAddress6, &G::ToAddress7, &G::ToAddress8, &G::ToAddress9, &G::ToAddress10};
}

}  // namespace

// Copies AppGlobals into the widgets. It runs at each new showing, so colours and texts left over
// from a cancelled edit are replaced by the stored ones.
void TSetConf1::FormShow() {
  TGlobals& g = AppGlobals;
  for (const BoundBox& b : ColourBoxes) b.box->setColour(g.*b.field);

  THeight1->setText(settingstext::realText(g.ThumbHeight));
  TWidth1->setText(settingstext::realText(g.ThumbWidth));
  // A depth without an entry leaves the box as it was, which is blank on the first showing.
  if (const auto entry = ResolutionEntryIndex(g.ThumbResolution)) CMBTRESL->setCurrentIndex(*entry);
  {
    // Keeps valueChanged from running SCJPGQLTYChange while the bar is filled; the label gets its
    // number further down.
    const QSignalBlocker quiet(SCJPGQLTY);
    SCJPGQLTY->setValue(g.JpegQuality);
  }
  FREMail1->setText(g.FromAddress);
  const auto to = toAddresses();
  for (size_t i = 0; i < TOEMail.size(); ++i) TOEMail[i]->setText(g.*to[i]);
  CHKBOLD->setChecked(g.BoldText);
  CHKGRID->setChecked(g.GridLines);
  CHKTOOLBAR->setChecked(g.ShowToolbar);
  CHKHTML->setChecked(g.ShowSource);
  CHKWINMAX->setChecked(g.MaximizeWindows);
  CHKTWAIN1->setChecked(g.TwainNewWindow);
  CHKSAVE->setChecked(g.SaveToFolder);
  CHKSTARTTIPS->setChecked(g.ShowStartTips);
  CHKEXPLORER->setChecked(g.ExplorerAtStart);
  // A font outside the list gives index -1, which clears the edit field; the next line then writes
  // the name there. The order matters, because setting the index replaces the edit text.
  CMBFONT->setCurrentIndex(CMBFONT->findText(g.TreeFontName, Qt::MatchExactly | Qt::MatchCaseSensitive));
  CMBFONT->setCurrentText(g.TreeFontName);
  CMBFONTSIZE->setCurrentText(QString::number(g.TreeFontSize));

  // "C" opens the colour page and "O" the options page. With any other value the tab that was last
  // in front stays there.
  if (g.SetConfMode == QLatin1String("C")) PageControl1->setCurrentWidget(TabSheet1);
  if (g.SetConfMode == QLatin1String("O")) PageControl1->setCurrentWidget(TabSheet2);
  Label21->setText(QString::number(g.JpegQuality));

  // Without a main window the boxes get a null tree and stay empty, and OK then leaves the current
  // lists alone.
  TTessary1* main = Tessary1;
  fillListBox(CMBALBUM, main ? main->TreeOf(Kind::Picture) : nullptr, g.CurrentAlbum);
  fillListBox(CMBVIDEO, main ? main->TreeOf(Kind::Video) : nullptr, g.CurrentVideoList);
  fillListBox(CMBMUSIC, main ? main->TreeOf(Kind::Music) : nullptr, g.CurrentMusicList);
}

// Offers the tree's top-level nodes, the lists, and selects the current one. A null tree leaves
// the box empty with index -1, which OK reads as "keep the current list".
void TSetConf1::fillListBox(QComboBox* box, const QTreeWidget* tree, const QString& current) {
  box->clear();
  if (!tree) return;
  int chosen = -1;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QString name = CatalogTrees::ListNameOf(tree->topLevelItem(i));
    box->addItem(name);
    if (SameListName(name, current)) chosen = i;  // of several equal ones, the last
  }
  // With three lists and no match, chosen is still -1 and max(-1, 0) selects the first, which OK
  // then stores as the current list. An empty box keeps -1.
  box->setCurrentIndex(box->count() == 0 ? -1 : std::max(chosen, 0));
}

void TSetConf1::SCJPGQLTYChange() { Label21->setText(QString::number(SCJPGQLTY->value())); }

// Changes only the box; AppGlobals follows on OK. No answer or an invalid colour leaves the box as
// it is.
void TSetConf1::ColourBoxDblClick(ColourBox* box) {
  if (const auto chosen = notices::service().colour(this, SchemeColor(box->colour())))
    if (chosen->isValid()) box->setColour(fromQColor(*chosen));
}

// Returns void so that OKBtn1Click can show the message and leave in one statement. As accept()
// isn't reached, the dialog stays open with everything typed so far.
void TSetConf1::refuse(const QString& text, QWidget* field) {
  notices::service().message(this, NoticeCaptionText, text, notices::Icon::Warning, notices::Buttons::Ok);
  field->setFocus();
}

void TSetConf1::OKBtn1Click() {
  // Everything is checked before anything is stored, so a refused OK
  // followed by Cancel leaves AppGlobals as it was.
  const double height = LeadingReal(THeight1->text());
  // Both limits are allowed: 0.5 and 5.0 pass. Unreadable text arrives here as 0.0 and is refused
  // with the same message.
  if (height < 0.5 || height > 5.0)
    return refuse(QStringLiteral("Height must be between 0.5 and 5.0 Centimeters."), THeight1);
  const double width = LeadingReal(TWidth1->text());
  if (width < 0.5 || width > 5.0)
    return refuse(QStringLiteral("Width must be between 0.5 and 5.0 Centimeters."), TWidth1);
  if (CMBTRESL->currentText().trimmed().isEmpty())
    return refuse(QStringLiteral("You must Select a Resolution for Displaying ThumbNails."), CMBTRESL);
  const std::optional<int> fontSize = FontSizeOf(CMBFONTSIZE->currentText());
  if (!fontSize)
    return refuse(QStringLiteral("The TreeView Font Size must be a whole number from 6 to 72."), CMBFONTSIZE);

  // From here on nothing can refuse, so the fields are stored in one go.
  TGlobals& g = AppGlobals;
  for (const BoundBox& b : ColourBoxes) g.*b.field = b.box->colour();
  g.ThumbHeight = height;
  g.ThumbWidth = width;
  // The blank case was refused above, so the text is one of the entries. A stored 0, shown as "16
  // Bits", becomes 16 here.
  g.ThumbResolution = ResolutionOf(CMBTRESL->currentText());
  g.JpegQuality = SCJPGQLTY->value();
  g.FromAddress = FREMail1->text();
  const auto to = toAddresses();
  for (size_t i = 0; i < TOEMail.size(); ++i) g.*to[i] = TOEMail[i]->text();
  g.BoldText = CHKBOLD->isChecked();
  g.GridLines = CHKGRID->isChecked();
  g.ShowToolbar = CHKTOOLBAR->isChecked();
  g.ShowSource = CHKHTML->isChecked();
  g.MaximizeWindows = CHKWINMAX->isChecked();
  g.TwainNewWindow = CHKTWAIN1->isChecked();
  g.SaveToFolder = CHKSAVE->isChecked();
  g.ShowStartTips = CHKSTARTTIPS->isChecked();
  g.ExplorerAtStart = CHKEXPLORER->isChecked();
  g.TreeFontName = CMBFONT->currentText();
  g.TreeFontSize = *fontSize;

  TTessary1* main = Tessary1;
  // Pairs each list box with its kind, so one loop sets both the AppGlobals field and the main
  // window's label for it.
  const std::pair<QComboBox*, Kind> lists[] = {{CMBALBUM, Kind::Picture}, {CMBVIDEO, Kind::Video}, {CMBMUSIC, Kind::Music}};
  for (const auto& [box, kind] : lists) {
    // A tree with nothing in it (its catalogue not open) offers no list:
    // the current one stays rather than being emptied.
    if (box->currentIndex() < 0) continue;
    g.*(KindOf(kind).currentList) = box->currentText();
    if (main) main->LabelOf(kind)->setText(box->currentText());
  }
  // Comes after all the assignments, so the main window is coloured from the new values.
  if (main) main->ApplyColors();
  // A failed save neither undoes the new settings nor keeps the dialog open: the user is told, and
  // accept() follows in both cases.
  if (!SaveColors()) {
    // The colours are in use for this run; the other forms take them too.
    g.ColorsChanged = true;
    notices::service().message(this, NoticeCaptionText,
                               QStringLiteral("The colors are in use now, but they could not be saved in \"%1\".")
                                   .arg(paths::join(g.ProgramFolder, ColorsFile)),
                               notices::Icon::Warning, notices::Buttons::Ok);
  }
  accept();
}

// There is nothing to restore, since edits stay in the widgets until OK stores them.
void TSetConf1::CancelBtnClick() { reject(); }

void TSetConf1::HelpBtnClick() { ShowHelpPage(QStringLiteral("Setting Pelmora Options.htm")); }
