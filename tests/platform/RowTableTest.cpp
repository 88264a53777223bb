#include "platform/rowtable/RowTable.h"

#include <QTreeWidget>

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

}  // namespace
