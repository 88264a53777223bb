#pragma once
// Paints forms from the colour scheme in AppGlobals (33 colours, the bold
// option and the tree font). One routine per pattern: every form's own
// ApplyColors calls these with its controls, so the forms need only name
// their controls and their differences.

#include "platform/Colour.h"
#include "platform/StyledWidgets.h"

#include <QList>

#include <array>
#include <functional>
#include <vector>

class QAbstractItemView;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QToolBar;
class QWidget;

// A scheme colour as Qt sees it; system colours resolve through the
// application's palette (the desktop theme), never through a palette the
// scheme has already painted.
QColor SchemeColor(TColor c);

// The scheme rows that paint a form's background.
enum class SchemeRow { SelectionWindow, MainWindow, QuickTips };

// Row colour, colour-to, colour-to, colour: the mirror runs back.
MirrorGradient RowGradient(SchemeRow row);
// Colour, colour-to; mirror colour and mirror colour-to the same, hot the
// same with the hot row: the glow button set.
GlowColors GlowButtonColors();

// --- the common pattern of a form's colour routine ---

// The form's colour and font colour, and its gradient background panel:
// SelectionWindow for dialogs, MainWindow for MDI children, QuickTips for
// the tips dialog. panel may be null.
void PaintForm(QWidget* form, GradientPanel* panel, SchemeRow row = SchemeRow::SelectionWindow);
// Labels: transparent, in the text colour of the form's row.
void PaintLabels(const QList<QWidget*>& labels, SchemeRow row = SchemeRow::SelectionWindow);
// Edits, spin boxes, date edits: EntryField row.
void PaintEntryFields(const QList<QWidget*>& fields);
// Read-only text views: DisplayField row.
void PaintDisplayFields(const QList<QWidget*>& fields);
// List boxes, combo boxes, memos and trees: ListBox row.
void PaintListBoxes(const QList<QWidget*>& lists);
// Data grids: TableGrid row (colour, gradient background, header; text,
// header text and grid lines; selection in colour-to).
void PaintGrid(QAbstractItemView* grid);
// Thumbnail views: ThumbColor background, ThumbTextColor text and border,
// ThumbSelectedColor selection.
void PaintThumbnailView(QAbstractItemView* view);
// Picture views: PictureBack gradient behind the picture.
QBrush PictureBackBrush(const QRectF& rect);
void PaintPictureView(QWidget* view);
// Glow buttons: the glow button set.
void PaintGlowButtons(const QList<GlowButton*>& buttons);
// Menus outside the main menu bar (a child window's menus, drop-down
// menus): the main window's menu look.
void PaintMenus(const QList<QMenu*>& menus);
// A tool bar, or a row of buttons standing as one: the main window's tool
// bar look.
void PaintToolBar(QWidget* bar);
// Bold when AppGlobals.BoldText, plain otherwise.
void ApplyBoldText(const QList<QWidget*>& controls);
// Tree font name and size from AppGlobals (the bold state is kept).
void ApplyTreeFont(const QList<QWidget*>& trees);

// Runs applyColors whenever form is activated while AppGlobals.ColorsChanged
// is set, so a form already open takes colours saved meanwhile.
void RepaintOnActivation(QWidget* form, std::function<void()> applyColors);

// --- the main window ---

// The main window's components the scheme paints; null members are skipped.
struct MainWindowColorTargets {
  QWidget* window = nullptr;
  QMenuBar* menuBar = nullptr;    // menus and root items (the menu styler)
  QToolBar* toolBar = nullptr;    // tool bar background (the tool bar styler)
  QStatusBar* statusBar = nullptr;
  QTabBar* mdiTabs = nullptr;     // AdvOfficeMDITabSet1
  QList<GlowButton*> mdiTabButtons;  // its glow buttons, if any
  QTabWidget* pager = nullptr;    // PageControl1 with TabSheet1..5
  std::array<GradientPanel*, 5> frames{};  // Frame1..Frame5
  std::array<QWidget*, 5> pages{};         // TabSheet1..TabSheet5
  GradientPanel* twainFrame = nullptr;     // Frame6
  QWidget* twainSources = nullptr;         // ListBox4
  QWidget* openedItems = nullptr;          // TCMBWIN
  std::array<QWidget*, 5> trees{};         // TreeView1..TreeView5
  std::array<QLabel*, 5> labels{};         // Label1..Label5
  // Tool bar buttons that follow the bold option (TSearchBtn ... THelpBtn).
  QList<GlowButton*> toolButtons;
  // Tool bar buttons that keep their style (TClrBtn, TOptnBtn).
  QList<GlowButton*> plainToolButtons;
  // THelpBtn: the page buttons copy their hot colours from it.
  GlowButton* helpButton = nullptr;
  // Page buttons (ANewBtn ... DPrintBtn): the glow set without the hot
  // border, hot colours from THelpBtn; they keep their style.
  QList<GlowButton*> pageButtons;
};

// The main window's ApplyColors.
void ApplyMainWindowColors(const MainWindowColorTargets& t);

// The fixed menu font ("MS Sans Serif" 9 on the original platform).
QFont MenuFont();
