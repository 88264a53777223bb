#include "platform/rowtable/RowTable.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

QList<QTreeWidgetItem*> rows(int n) {
  QList<QTreeWidgetItem*> out;
  for (int i = 0; i < n; ++i) out << new QTreeWidgetItem(QStringList{QString::number(i)});
  return out;
}

// Room made for a fill's rows lasts through everything a fill does to the
// tree: rows added in batches and laid out after each, a row opened and
// closed, the tree cleared; the table never shrinks below what it has.
TEST(RowTable, RoomMadeAheadLastsThroughLayoutsAndClearing) {
  QTreeWidget tree;
  tree.resize(300, 200);
  tree.show();
  ASSERT_TRUE(rowtable::reserve(&tree, 5000));
  EXPECT_EQ(rowtable::capacity(&tree), 5000);
  for (int batch = 0; batch < 5; ++batch) {
    tree.addTopLevelItems(rows(1000));
    tree.visualItemRect(tree.topLevelItem(0));  // lays the rows out
    EXPECT_EQ(rowtable::capacity(&tree), 5000) << "after batch " << batch;
  }
  tree.topLevelItem(0)->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("child")}));
  tree.topLevelItem(0)->setExpanded(true);
  tree.visualItemRect(tree.topLevelItem(0));
  EXPECT_GE(rowtable::capacity(&tree), 5001);
  const qsizetype grown = rowtable::capacity(&tree);
  tree.topLevelItem(0)->setExpanded(false);
  tree.clear();
  tree.visualItemRect(nullptr);
  EXPECT_EQ(rowtable::capacity(&tree), grown);
  ASSERT_TRUE(rowtable::reserve(&tree, 10));  // less than it has: kept
  EXPECT_EQ(rowtable::capacity(&tree), grown);
  EXPECT_FALSE(rowtable::reserve(nullptr, 10));
}

// Writing ahead to the room made for rows: only the room is written, never
// the rows already there nor past the room's end, and the tree's rows and
// layout are as they were.
TEST(RowTable, TouchWritesTheRoomMadeAheadOnly) {
  QTreeWidget tree;
  tree.resize(300, 200);
  tree.show();
  tree.addTopLevelItems(rows(100));
  tree.visualItemRect(tree.topLevelItem(0));  // lays the 100 rows out
  ASSERT_TRUE(rowtable::reserve(&tree, 5000));
  struct Case {
    qsizetype from, to, ready;
  };
  const Case cases[] = {
      {0, 3000, 3000},     // over the rows there are: they are left alone
      {3000, 9000, 5000},  // the room ends first
      {6000, 7000, 6000},  // no room there
      {40, 60, 60},        // rows only
  };
  for (const Case& c : cases) EXPECT_EQ(rowtable::touch(&tree, c.from, c.to), c.ready) << c.from << ".." << c.to;
  EXPECT_EQ(rowtable::capacity(&tree), 5000);
  for (int i : {0, 50, 99}) {
    QTreeWidgetItem* item = tree.topLevelItem(i);
    EXPECT_EQ(tree.itemAt(tree.visualItemRect(item).center()), item) << i;
  }
  tree.addTopLevelItems(rows(4900));
  tree.scrollToItem(tree.topLevelItem(4999));
  EXPECT_EQ(tree.itemAt(tree.visualItemRect(tree.topLevelItem(4999)).center()), tree.topLevelItem(4999));
  EXPECT_EQ(rowtable::capacity(&tree), 5000);
  EXPECT_EQ(rowtable::touch(nullptr, 5, 10), 5);
}

// A tree on screen as the catalogue's are, given rows it has not laid out
// yet: row 5 has a row under it, row 7 shows it can be opened. Its style
// draws the lines between rows and their siblings.
void fill(QTreeWidget& tree, int n) {
  QStyle* lines = QStyleFactory::create(QStringLiteral("Windows"));
  lines->setParent(&tree);
  tree.setStyle(lines);
  tree.setUniformRowHeights(true);
  tree.resize(300, 200);
  tree.show();
  QList<QTreeWidgetItem*> items = rows(n);
  items[5]->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("child")}));
  items[7]->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  tree.addTopLevelItems(items);
}

// As the window system delivers it: a click, then the second press.
void doubleClick(QTreeWidget& tree, int row) {
  const QPoint at = tree.visualItemRect(tree.topLevelItem(row)).center();
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
}

// What the tree shows, as the active window with the focus (a selected row
// looks otherwise in a window in the background).
QImage shot(QTreeWidget& tree) {
  tree.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&tree));
  tree.setFocus();
  return tree.grab().toImage();
}

// Laid out in parts, a tree shows its first rows before the rest, and then
// what it shows when it lays itself out at once: the same picture at the
// top and at the bottom, a row opened by the mouse, the End key.
TEST(RowTable, TopLevelLaidOutInPartsShowsWhatALayoutAtOnceShows) {
  QTreeWidget whole, parts;
  fill(whole, 10000);
  whole.visualItemRect(whole.topLevelItem(0));  // lays it out at once
  fill(parts, 10000);
  ASSERT_TRUE(rowtable::beginTopLevel(&parts));
  EXPECT_EQ(rowtable::layOutTopLevel(&parts, 0, 4000), 4000);
  EXPECT_EQ(parts.itemAt(parts.visualItemRect(parts.topLevelItem(1)).center()), parts.topLevelItem(1));
  EXPECT_TRUE(parts.visualItemRect(parts.topLevelItem(9999)).isEmpty());
  // The scroll bar spans the rows there are so far (a step a row).
  EXPECT_EQ(parts.verticalScrollBar()->maximum(), whole.verticalScrollBar()->maximum() - 6000);
  EXPECT_EQ(rowtable::layOutTopLevel(&parts, 4000, 8000), 4000);
  EXPECT_EQ(rowtable::layOutTopLevel(&parts, 8000, 12000), 2000);  // the rows there are
  QCoreApplication::processEvents();

  EXPECT_EQ(parts.verticalScrollBar()->maximum(), whole.verticalScrollBar()->maximum());
  EXPECT_EQ(shot(parts), shot(whole)) << "top";
  for (QTreeWidget* t : {&whole, &parts}) doubleClick(*t, 5);
  ASSERT_TRUE(parts.topLevelItem(5)->isExpanded());
  EXPECT_EQ(shot(parts), shot(whole)) << "row 5 opened";
  for (QTreeWidget* t : {&whole, &parts}) {
    t->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(t));
    t->setFocus();
    QTest::keyClick(t, Qt::Key_End);
  }
  ASSERT_EQ(parts.currentItem(), parts.topLevelItem(9999));
  EXPECT_EQ(parts.itemAt(parts.visualItemRect(parts.topLevelItem(9999)).center()), parts.topLevelItem(9999));
  EXPECT_EQ(shot(parts), shot(whole)) << "bottom";
}

// A tree changed between two parts no longer matches the rows laid out so
// far: the next part says so and the tree lays itself out, all of it: its
// last row, and the row under a row opened, can be scrolled to.
TEST(RowTable, ATreeChangedBetweenPartsLaysItselfOut) {
  struct Case {
    const char* change;
    std::function<void(QTreeWidget&)> make;
    int rows;  // the tree has then
    bool opened;
  };
  const Case cases[] = {
      {"a row opened", [](QTreeWidget& t) { doubleClick(t, 5); }, 10000, true},
      {"rows added", [](QTreeWidget& t) { t.addTopLevelItems(rows(10)); }, 10010, false},
      {"a row taken out", [](QTreeWidget& t) { delete t.takeTopLevelItem(2); }, 9999, false},
      {"a row hidden", [](QTreeWidget& t) { t.setRowHidden(3, QModelIndex(), true); }, 10000, false},
  };
  for (const Case& c : cases) {
    QTreeWidget tree;
    fill(tree, 10000);
    ASSERT_TRUE(rowtable::beginTopLevel(&tree)) << c.change;
    ASSERT_EQ(rowtable::layOutTopLevel(&tree, 0, 4000), 4000) << c.change;
    QTreeWidgetItem* opens = tree.topLevelItem(5);
    c.make(tree);
    EXPECT_EQ(rowtable::layOutTopLevel(&tree, 4000, 8000), -1) << c.change;
    QCoreApplication::processEvents();
    ASSERT_EQ(tree.topLevelItemCount(), c.rows) << c.change;
    ASSERT_EQ(opens->isExpanded(), c.opened) << c.change;
    QList<QTreeWidgetItem*> shown{tree.topLevelItem(c.rows - 1)};
    if (c.opened) shown << opens->child(0);
    for (QTreeWidgetItem* item : shown) {
      tree.scrollToItem(item);
      EXPECT_EQ(tree.itemAt(tree.visualItemRect(item).center()), item) << c.change << ": " << qPrintable(item->text(0));
    }
  }
}

// Where the tree would not lay out its top level from nothing, it is left
// to lay itself out.
TEST(RowTable, OnlyAPendingLayoutOfTheWholeTopLevelIsTakenOver) {
  struct Case {
    const char* tree;
    std::function<void(QTreeWidget&)> make;
  };
  const Case cases[] = {
      {"laid out already", [](QTreeWidget& t) { t.visualItemRect(t.topLevelItem(0)); }},
      {"rooted at a row", [](QTreeWidget& t) { t.setRootIndex(t.model()->index(5, 0)); }},
      {"a row hidden", [](QTreeWidget& t) { t.setRowHidden(3, QModelIndex(), true); }},
      {"no rows", [](QTreeWidget& t) { t.clear(); }},
  };
  for (const Case& c : cases) {
    QTreeWidget tree;
    fill(tree, 100);
    c.make(tree);
    EXPECT_FALSE(rowtable::beginTopLevel(&tree)) << c.tree;
  }
  EXPECT_FALSE(rowtable::beginTopLevel(nullptr));

  // A row shown open has rows under it: the first part gives way to the
  // tree's own layout.
  QTreeWidget open;
  fill(open, 100);
  open.topLevelItem(5)->setExpanded(true);
  ASSERT_TRUE(rowtable::beginTopLevel(&open));
  EXPECT_EQ(rowtable::layOutTopLevel(&open, 0, 100), -1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(open.visualItemRect(open.topLevelItem(5)->child(0)).isEmpty());
}

}  // namespace
