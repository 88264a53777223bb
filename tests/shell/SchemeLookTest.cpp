/*
 * Builds a stand-alone copy of the main window's layout from plain widgets, colours it through the
 * program's scheme functions and renders it, together with the real login dialog, to images.
 * Widgets are gathered in a MainWindowColorTargets while they are made, and that set is painted in
 * one call; the MDI child is painted piece by piece with the Paint functions. The test itself
 * checks only that both images exist: how they look is for a person to judge.
 */
#include "platform/StyledWidgets.h"
#include "core/ColorScheme.h"
#include "core/DBLogin.h"
#include "core/Globals.h"
#include "core/Settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QHBoxLayout>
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
#include <QVBoxLayout>

// A sample of the scheme painted on a main window, an MDI child with a grid
// and the login dialog. With PELMORA_SCREENSHOT_DIR set the pictures are saved
// there, to look at.
TEST(SchemeLook, SampleWindowsPaint) {
  // Begins from fresh globals and the default colours and options, so the pictures do not depend
  // on what an earlier test left behind.
  AppGlobals = TGlobals{};
  TMainWindowSettings settings;
  InitDefaults(settings);
  DefaultColors();
  DefaultOptions();

  QMainWindow window;
  window.resize(1000, 640);
  MainWindowColorTargets t;
  t.window = &window;
  t.menuBar = window.menuBar();
  for (const char* m : {"&File", "&Edit", "&View", "&Albums", "&Tools", "&Window", "&Help"})
    window.menuBar()->addMenu(m)->addAction("Item");
  t.toolBar = window.addToolBar("Tools");
  t.toolBar->setMovable(false);
  for (const char* caption : {"Find", "Open", "New Album", "Save", "Print", "E-Mail", "Slide Show", "Help"}) {
    auto* b = new GlowButton(caption);
    t.toolBar->addWidget(b);
    // Help is entered twice, as the help button and among the tool buttons.
    if (QString(caption) == "Help")
      t.helpButton = b;
    t.toolButtons << b;
  }
  for (const char* caption : {"Colors", "Options"}) {
    auto* b = new GlowButton(caption);
    t.toolBar->addWidget(b);
    t.plainToolButtons << b;
  }
  t.statusBar = window.statusBar();
  // The empty caption gives a status panel without text.
  for (const char* s : {"Ready", "Albums: 3", "", "Pictures: 42"}) t.statusBar->addWidget(new QLabel(s));

  auto* splitter = new QWidget;
  auto* h = new QHBoxLayout(splitter);
  h->setContentsMargins(0, 0, 0, 0);
  auto* pager = new QTabWidget;
  pager->setFixedWidth(280);
  t.pager = pager;
  const char* pages[] = {"Photo Albums", "Videos", "Music", "Sounds", "Text and Documents"};
  // Each page is one GradientPanel holding a label, a tree and a row of buttons. The same panel is
  // entered both as the page and as its frame.
  for (int i = 0; i < 5; ++i) {
    auto* frame = new GradientPanel;
    auto* v = new QVBoxLayout(frame);
    t.labels[i] = new QLabel(i == 0 ? "Photo Album 1" : "List 1");
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(tree, {i == 0 ? "Photo Album 1 - Summer - 7/4/2026" : "List 1"});
    for (const char* item : {"Beach - sunset - /pics/beach.jpg - 1", "Harbour - boats - /pics/harbour.jpg - 2"})
      new QTreeWidgetItem(root, {item});
    tree->expandAll();
    auto* buttons = new QHBoxLayout;
    for (const char* caption : {"New", "Info", "Thumbs", "Print"}) {
      auto* b = new GlowButton(caption);
      buttons->addWidget(b);
      t.pageButtons << b;
    }
    v->addWidget(t.labels[i]);
    v->addWidget(tree);
    // The buttons were made without a parent; adding their row to the panel's layout makes them
    // children of the panel, which then deletes them.
    v->addLayout(buttons);
    pager->addTab(frame, pages[i]);
    t.frames[i] = frame;
    t.pages[i] = frame;
    t.trees[i] = tree;
  }
  h->addWidget(pager);
  auto* right = new QVBoxLayout;
  auto* tabs = new QTabBar;
  tabs->addTab("Photo Album 1 - Beach");
  tabs->addTab("notes.txt");
  // This tab bar is filled by hand and not tied to the MDI area, so its tabs do not follow the
  // child window added below.
  t.mdiTabs = tabs;
  auto* mdi = new QMdiArea;
  right->addWidget(tabs);
  right->addWidget(mdi);
  h->addLayout(right);
  window.setCentralWidget(splitter);
  // Must come after the loops above, since the targets are filled in only by then.
  ApplyMainWindowColors(t);

  // An MDI child in the common pattern: background panel, labels, entry
  // fields, a grid and glow buttons.
  auto* child = new QWidget;
  auto* panel = new GradientPanel(child);
  auto* cl = new QVBoxLayout(child);
  // Without margins the panel covers the whole child, and no strip of plain background shows round
  // it.
  cl->setContentsMargins(0, 0, 0, 0);
  cl->addWidget(panel);
  auto* pl = new QVBoxLayout(panel);
  auto* title = new SmoothLabel("Picture Information");
  QFont tf = title->font();
  tf.setPointSize(14);
  title->setFont(tf);
  // An alpha of 90 out of 255 makes the shadow about 35 percent opaque.
  title->setShadowColor(QColor(0, 0, 0, 90));
  auto* nameLabel = new QLabel("Picture Name:");
  auto* name = new QLineEdit("Beach");
  auto* grid = new QTableWidget(4, 3);
  grid->setHorizontalHeaderLabels({"Name", "Description", "Group"});
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) grid->setItem(r, c, new QTableWidgetItem(QString("Cell %1.%2").arg(r).arg(c)));
  auto* okRow = new QHBoxLayout;
  auto* ok = new GlowButton("OK");
  auto* cancel = new GlowButton("Cancel");
  okRow->addStretch();
  okRow->addWidget(ok);
  okRow->addWidget(cancel);
  pl->addWidget(title);
  pl->addWidget(nameLabel);
  pl->addWidget(name);
  pl->addWidget(grid);
  pl->addLayout(okRow);
  // The form, the labels, the entry field, the grid and the buttons are each painted by their own
  // function, so a widget left out of these lists would keep its unpainted look in the picture.
  PaintForm(child, panel, SchemeRow::MainWindow);
  PaintLabels({title, nameLabel}, SchemeRow::MainWindow);
  PaintEntryFields({name});
  PaintGrid(grid);
  PaintGlowButtons({ok, cancel});
  // The area wraps the child in a subwindow and owns it from here on; title and size are set on
  // that subwindow, not on the child.
  QMdiSubWindow* sub = mdi->addSubWindow(child);
  sub->setWindowTitle("Photo Album 1 - Beach");
  sub->resize(520, 360);

  window.show();
  // One button hot, to show the hot state.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  // Sent straight to the second button, "Open", so the hot state needs no real mouse pointer.
  // Processing events afterwards lets the layout and repaints settle before the picture is taken.
  QApplication::sendEvent(t.toolButtons[1], &enter);
  QApplication::processEvents();

  TDBLogin1 login;
  login.show();
  QApplication::processEvents();

  // grab() renders the widget itself and not the screen, so other windows lying over it do not get
  // into the picture.
  const QImage main = window.grab().toImage();
  const QImage dialog = login.grab().toImage();
  ASSERT_FALSE(main.isNull());
  ASSERT_FALSE(dialog.isNull());
  const QString dir = qEnvironmentVariable("PELMORA_SCREENSHOT_DIR");
  // An unset variable reads as an empty string, and then nothing is written to disk.
  if (!dir.isEmpty()) {
    main.save(QDir(dir).filePath("scheme-main.png"));
    dialog.save(QDir(dir).filePath("scheme-login.png"));
  }
  login.CancelBtnClick();
  // Leaves fresh globals for the tests that run after this one.
  AppGlobals = TGlobals{};
}
