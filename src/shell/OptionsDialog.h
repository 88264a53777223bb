#pragma once
// The colours and options dialog: the 33 colours of the scheme, the program
// options and the default e-mail addresses, all kept in AppGlobals. Modal;
// opened on its colours page (mode "C") or options page ("O"). Every
// showing reloads the controls, so what a Cancel left is never kept. OK
// checks everything first and stores only when all is well; it then repaints
// the main window and saves "Colors.Ini" (the options reach "Options.INI"
// when the main window closes).

#include "platform/Colour.h"

#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class GlowButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollBar;
class QTabWidget;
class QTreeWidget;
class TGlobals;

// A colour box: a plain edit whose background is its colour; a double-click
// asks for another one. It keeps the colour as stored, so a system colour
// goes back unchanged when the user leaves it alone.
class ColourBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit ColourBox(QWidget* parent = nullptr);
  TColor colour() const { return colour_; }
  void setColour(TColor c);

 signals:
  void doubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  TColor colour_{};
};

namespace setconf {

// The resolution box's entries, top to bottom.
const QStringList& ResolutionEntries();
// The entry shown for a stored resolution; nothing for a value the box does
// not know (its selection then stays as it was).
std::optional<int> ResolutionEntryIndex(int resolution);
// The number an entry's first two characters start with: "32 Bits" 32,
// "8 Bits" 8; 0 when they hold none.
int ResolutionOf(const QString& entry);
// The real number a text begins with (blanks first are skipped, "." is the
// decimal point, an exponent may follow); 0 when it begins with none.
double LeadingReal(const QString& text);
// The tree font size typed or chosen: a whole number from 6 to 72.
std::optional<int> FontSizeOf(const QString& text);

// One row of the colours page: its label and the TGlobals fields of its
// start (B), end (E) and text (T) boxes; a row without an E or T box has
// null there.
struct ColourRow {
  const char* label;
  TColor TGlobals::*start;
  TColor TGlobals::*end;
  TColor TGlobals::*text;
};
inline constexpr int ColourRowCount = 13;
const std::array<ColourRow, ColourRowCount>& ColourRows();

}  // namespace setconf

class TSetConf1 : public QDialog {
  Q_OBJECT
 public:
  explicit TSetConf1(QWidget* parent = nullptr);

  void FormShow();
  void OKBtn1Click();
  void CancelBtnClick();
  void HelpBtnClick();
  void SCJPGQLTYChange();
  // A double-click on a colour box: the colour chooser, preset with the box's colour.
  void ColourBoxDblClick(ColourBox* box);

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;  // "Set Window Colors"
  QWidget* TabSheet2 = nullptr;  // "Set Program Options"
  QWidget* TabSheet3 = nullptr;  // "Set Email Options"

  // Colours page: BText1..13, EText1..8, TText1..12 (index 0 is BText1 ...).
  std::array<ColourBox*, 13> BText{};
  std::array<ColourBox*, 8> EText{};
  std::array<ColourBox*, 12> TText{};
  QCheckBox* CHKBOLD = nullptr;
  QCheckBox* CHKGRID = nullptr;
  QCheckBox* CHKTOOLBAR = nullptr;

  // Options page.
  QLineEdit* THeight1 = nullptr;
  QLineEdit* TWidth1 = nullptr;
  QComboBox* CMBTRESL = nullptr;
  QScrollBar* SCJPGQLTY = nullptr;
  QLabel* Label21 = nullptr;  // the scroll bar's position
  QCheckBox* CHKHTML = nullptr;
  QCheckBox* CHKWINMAX = nullptr;
  QCheckBox* CHKTWAIN1 = nullptr;
  QCheckBox* CHKSAVE = nullptr;
  QCheckBox* CHKSTARTTIPS = nullptr;
  QCheckBox* CHKEXPLORER = nullptr;
  QComboBox* CMBALBUM = nullptr;
  QComboBox* CMBVIDEO = nullptr;
  QComboBox* CMBMUSIC = nullptr;
  QComboBox* CMBFONT = nullptr;
  QComboBox* CMBFONTSIZE = nullptr;

  // E-mail page.
  QLineEdit* FREMail1 = nullptr;
  std::array<QLineEdit*, 10> TOEMail{};  // TOEMail1..10

  GlowButton* OKBtn1 = nullptr;
  GlowButton* CancelBtn = nullptr;
  GlowButton* HelpBtn = nullptr;

  // Every colour box, in the order of the rows, each with its field.
  struct BoundBox {
    ColourBox* box;
    TColor TGlobals::*field;
  };
  QList<BoundBox> ColourBoxes;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QWidget* buildColoursPage();
  QWidget* buildOptionsPage();
  QWidget* buildEMailPage();
  // Refills a current-list box from the level-0 nodes of a tree.
  static void fillListBox(QComboBox* box, const QTreeWidget* tree, const QString& current);
  // A check failed: the notice, the focus on the field.
  void refuse(const QString& text, QWidget* field);
};

extern TSetConf1* SetConf1;
