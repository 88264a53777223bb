/*
 * Checks how the colours and options in AppGlobals reach the widgets, by painting real forms and
 * reading back their palettes, fonts, style sheets and glow colours. Most tests build a
 * SchemeDefaults, change single fields of AppGlobals, and only then show or paint, because
 * painting reads the globals at that moment. The main window tests go through MainWindowParts,
 * whose apply() can be run again after a further change. AppGlobals is shared by the whole
 * process, so the guard resets it when a test ends.
 */
#include "TestSupport.h"

#include "platform/StyledWidgets.h"
#include "core/ColorScheme.h"
#include "core/LoginDialog.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "shell/MainWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// The start-up colours and options.
struct SchemeDefaults {
  // Starts from a blank TGlobals so that nothing set earlier survives, then runs the default
  // routines over it. The window settings w serve only as InitDefaults' argument and are dropped
  // here.
  SchemeDefaults() {
    AppGlobals = TGlobals{};
    TMainWindowSettings w;
    InitDefaults(w);
    DefaultColors();
    DefaultOptions();
  }
  // Tests declare this guard before their widgets, so it is destroyed after them and the scheme
  // stays in place while the windows are torn down.
  ~SchemeDefaults() { AppGlobals = TGlobals{}; }
};

// The real main window, painted through its own ApplyColors, with short
// names for the parts the scheme paints.
struct MainWindowParts {
  // Must stay the first member: the initialisers below read from window, and members are
  // initialised in the order of declaration.
  TTessary1 window;
  QList<QWidget*> trees;
  QList<GlowButton*> pageButtons = window.PageButtons;
  GlowButton* clr = window.Button(QStringLiteral("TClrBtn"));
  GlowButton* optn = window.Button(QStringLiteral("TOptnBtn"));
  GlowButton* search = window.Button(QStringLiteral("TSearchBtn"));
  GlowButton* help = window.Button(QStringLiteral("THelpBtn"));
  QMenuBar* menuBar = window.menuBar();
  QList<GlowButton*> toolButtons = window.ToolButtons;

  // Keeps the trees in the order of ItemKinds(), so an index into trees is a position in that
  // list.
  MainWindowParts() {
    for (const ItemKind& k : ItemKinds()) trees << window.TreeOf(k.kind);
  }
  void apply() { window.ApplyColors(); }
};

}  // namespace

TEST(ColorScheme, ConvertsSchemeColours) {
  // The system colours have no fixed value; they are expected to follow the application's palette,
  // so the last three cases take theirs from it.
  const QPalette app = QApplication::palette();
  const std::pair<TColor, QColor> cases[] = {
      {TColor(0x0000FF), QColor(255, 0, 0)},      // $00BBGGRR: red in the low byte
      {TColor(0xFF0000), QColor(0, 0, 255)},
      {TColor(0x808080), QColor(128, 128, 128)},
      {TColor(0x00FFFF), QColor(255, 255, 0)},
      {clWindow, app.color(QPalette::Base)},
      {clWindowText, app.color(QPalette::Text)},
      {cl3DLight, app.color(QPalette::Midlight)},
  };
  for (const auto& [c, q] : cases) EXPECT_EQ(SchemeColor(c), q) << c.Value;
}

TEST(ColorScheme, DialogPatternOnTheLoginDialog) {
  SchemeDefaults scheme;
  // Scheme colours hold blue, green, red from the high byte down: 0x00A0FF has red FF, green A0,
  // blue 00, hence QColor(0xFF, 0xA0, 0x00) below.
  AppGlobals.SelectionWindowColorTo = TColor(0x00A0FF);
  AppGlobals.EntryFieldColor = TColor(0xE0FFFF);
  AppGlobals.BoldText = true;
  TDBLogin1 login;
  login.show();  // FormShow paints it
  const GradientPanel& panel = *login.Panel1;
  // The gradient runs from the window colour to the selection colour and mirrors back, so the two
  // outer and the two inner stops are equal.
  EXPECT_EQ(panel.gradient(), (MirrorGradient{SchemeColor(clWindow), QColor(0xFF, 0xA0, 0x00),
                                              QColor(0xFF, 0xA0, 0x00), SchemeColor(clWindow)}));
  EXPECT_EQ(login.palette().color(QPalette::Window), SchemeColor(clWindow));
  EXPECT_EQ(login.Label2->palette().color(QPalette::WindowText), SchemeColor(clWindowText));
  EXPECT_EQ(login.Password->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE0));
  EXPECT_EQ(login.OKBtn1->glowColors(), GlowButtonColors());
  // The test sets no hot colour, so this yellow comes from the defaults.
  EXPECT_EQ(login.HelpBtn->glowColors().hotColor, QColor(255, 255, 0));
  for (QWidget* w : QList<QWidget*>{login.UserID, login.Password, login.Label1, login.Label2, login.OKBtn1,
                                    login.CancelBtn, login.HelpBtn})
    EXPECT_TRUE(w->font().bold()) << w->objectName().toStdString();
  login.CancelBtnClick();

  AppGlobals.BoldText = false;
  // Showing a visible widget again does nothing, so the dialog is cancelled first and this show
  // paints it anew. Bold must be taken away as well as given.
  login.show();
  EXPECT_FALSE(login.OKBtn1->font().bold());
  login.CancelBtnClick();
}

TEST(ColorScheme, BoldTextReachesTheNamedControlsOnly) {
  SchemeDefaults scheme;
  AppGlobals.BoldText = true;
  MainWindowParts m;
  m.apply();
  for (QWidget* tree : m.trees) EXPECT_TRUE(tree->font().bold());
  EXPECT_TRUE(m.window.TCMBWIN->font().bold());
  EXPECT_TRUE(m.search->font().bold());
  EXPECT_TRUE(m.help->font().bold());
  EXPECT_TRUE(m.menuBar->font().bold());
  EXPECT_TRUE(m.window.PageControl1->tabBar()->font().bold());
  EXPECT_TRUE(m.window.AdvOfficeMDITabSet1->font().bold());
  // The exceptions stay plain although the window's font is bold.
  EXPECT_TRUE(m.window.font().bold());
  // A Qt child inherits its parent's bold unless its own font says otherwise, so these buttons
  // need an explicit plain font.
  EXPECT_FALSE(m.clr->font().bold());
  EXPECT_FALSE(m.optn->font().bold());
  for (GlowButton* b : m.pageButtons) EXPECT_FALSE(b->font().bold());

  AppGlobals.BoldText = false;
  // The same window is painted a second time, which shows that bold left by the first pass is
  // removed.
  m.apply();
  for (QWidget* tree : m.trees) EXPECT_FALSE(tree->font().bold());
  EXPECT_FALSE(m.search->font().bold());
}

TEST(ColorScheme, TreeFontChangesOnlyTheTrees) {
  SchemeDefaults scheme;
  AppGlobals.TreeFontName = "Courier New";
  AppGlobals.TreeFontSize = 14;
  AppGlobals.BoldText = true;
  MainWindowParts m;
  m.apply();
  for (QWidget* tree : m.trees) {
    EXPECT_EQ(tree->font().family(), "Courier New");
    EXPECT_EQ(tree->font().pointSize(), 14);
    EXPECT_TRUE(tree->font().bold());
  }
  EXPECT_EQ(m.menuBar->font().family(), MenuFont().family());
  // The menu bar takes its size from neither the tree font, which is 14 here, nor the bold option.
  EXPECT_EQ(m.menuBar->font().pointSize(), 9);
  for (QWidget* other : QList<QWidget*>{m.window.Label1, m.search, m.window.TCMBWIN, m.pageButtons[0]}) {
    EXPECT_NE(other->font().family(), "Courier New");
    EXPECT_NE(other->font().pointSize(), 14);
  }
  // Index 4 is the fifth entry of ItemKinds(). Its grey background comes from the defaults and is
  // unaffected by the tree font.
  EXPECT_EQ(m.trees[4]->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
}

TEST(ColorScheme, HotColourReachesEveryButtonAndTheMenu) {
  SchemeDefaults scheme;
  AppGlobals.ButtonHotColor = TColor(0x3366CC);
  AppGlobals.ButtonHotTextColor = TColor(0x112233);
  MainWindowParts m;
  GlowColors own;
  // Dark green is a marker set before painting. It survives only if ApplyColors changes single
  // fields of a page button's colours instead of replacing the whole set.
  own.hotBorderColor = Qt::darkGreen;
  for (GlowButton* b : m.pageButtons) b->setGlowColors(own);
  m.apply();

  // 0x3366CC read from the low byte up: red CC, green 66, blue 33.
  const QColor hot(0xCC, 0x66, 0x33);
  for (GlowButton* b : m.toolButtons + m.pageButtons) {
    EXPECT_EQ(b->glowColors().hotColor, hot);
    EXPECT_EQ(b->glowColors().mirrorHotColor, hot);
  }
  // The hot text colour also serves as the hot border: 0x112233 becomes red 33, green 22, blue 11.
  EXPECT_EQ(m.search->glowColors().hotBorderColor, QColor(0x33, 0x22, 0x11));
  // Page buttons have no hot border colour of the scheme.
  for (GlowButton* b : m.pageButtons) EXPECT_EQ(b->glowColors().hotBorderColor, QColor(Qt::darkGreen));
  EXPECT_TRUE(m.menuBar->styleSheet().contains(hot.name()));
  EXPECT_EQ(m.window.Frames[2]->gradient(), RowGradient(SchemeRow::MainWindow));
}

TEST(ColorScheme, GridsListsAndThumbnails) {
  SchemeDefaults scheme;
  QTableWidget grid(3, 3);
  PaintGrid(&grid);
  EXPECT_EQ(grid.palette().color(QPalette::Highlight), QColor(128, 128, 128));  // TableGridColorTo
  EXPECT_EQ(grid.palette().color(QPalette::Text), QColor(0, 0, 128));            // $800000
  // Style sheets write #RRGGBB, so the scheme's $800000 appears here as #000080, the same navy as
  // the text.
  EXPECT_TRUE(grid.styleSheet().contains("gridline-color: #000080"));
  EXPECT_TRUE(grid.styleSheet().contains("QHeaderView::section { background-color: #ff0000"));

  QListWidget thumbs;
  PaintThumbnailView(&thumbs);
  EXPECT_EQ(thumbs.palette().color(QPalette::Base), QColor(0, 255, 255));       // $FFFF00
  EXPECT_EQ(thumbs.palette().color(QPalette::Highlight), QColor(0, 0, 255));    // $FF0000
}

TEST(ColorScheme, RepaintsOnActivationOnlyAfterColoursChanged) {
  SchemeDefaults scheme;
  QWidget form;
  int painted = 0;
  RepaintOnActivation(&form, [&] { ++painted; });
  // Sent straight to the form, so the count does not depend on the window system granting
  // activation.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&form, &activate);
  EXPECT_EQ(painted, 0);
  AppGlobals.ColorsChanged = true;
  QApplication::sendEvent(&form, &activate);
  QApplication::sendEvent(&form, &activate);
  // Two activations give two paints: repainting one form leaves ColorsChanged set, so other forms
  // can still see it.
  EXPECT_EQ(painted, 2);

  // An MDI child is activated through its sub-window.
  QMdiArea area;
  auto* first = new QWidget;
  auto* second = new QWidget;
  int childPainted = 0;
  // Registered while the widget has no sub-window yet, so the hook must also cope with being
  // placed in one afterwards.
  RepaintOnActivation(first, [&] { ++childPainted; });
  area.addSubWindow(first);
  area.addSubWindow(second);
  area.show();
  // Makes the other child active first; activating one that is already active would bring no
  // activation event.
  area.setActiveSubWindow(second->parentWidget() ? qobject_cast<QMdiSubWindow*>(second->parentWidget()) : nullptr);
  // Adding and showing the children may already have painted the first one, so the check compares
  // with this count instead of zero.
  const int before = childPainted;
  area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
  EXPECT_GT(childPainted, before);
}

TEST(ColorScheme, GlowButtonIsHotUnderTheMouse) {
  GlowButton b("OK");
  EXPECT_FALSE(b.isHot());
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(&b, &enter);
  EXPECT_TRUE(b.isHot());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&b, &leave);
  EXPECT_FALSE(b.isHot());
  // A pressed button counts as hot even with the mouse away, since the leave event came before.
  b.setDown(true);
  EXPECT_TRUE(b.isHot());
  b.setDown(false);

  // The face is painted from the hot colours while hot.
  GlowColors c;
  // The four face colours are equal within each state, so the gradient cannot affect which colour
  // is sampled.
  c.color = c.colorTo = c.mirrorColor = c.mirrorColorTo = QColor(0, 0, 255);
  c.hotColor = c.hotColorTo = c.mirrorHotColor = c.mirrorHotColorTo = QColor(255, 0, 0);
  b.setGlowColors(c);
  b.resize(80, 30);
  // Each call renders the button afresh. In an 80 by 30 button the point (40, 22) is centred
  // across and lies below the middle line at 15.
  const auto faceAt = [&b] { return b.grab().toImage().pixelColor(40, 22); };
  EXPECT_GT(faceAt().blue(), faceAt().red());
  QApplication::sendEvent(&b, &enter);
  EXPECT_GT(faceAt().red(), faceAt().blue());
}
