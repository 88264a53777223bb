#include "TestSupport.h"

#include "platform/db/Database.h"
#include "core/ItemKinds.h"

#include <gtest/gtest.h>

using namespace testing_support;

// Every column the kind table names exists in the shipped schema.
TEST(ItemKinds, NameRealColumns) {
  TempProgramFolder folder;
  auto database = db::Database::open(folder.catalog(), {}, nullptr);
  ASSERT_TRUE(database);
  for (const ItemKind& k : ItemKinds()) {
    QStringList listCols, itemCols;
    for (const auto& c : database->columns(k.listTable)) listCols << c.name;
    for (const auto& c : database->columns(k.itemTable)) itemCols << c.name;
    for (const QString& f : {k.listNameField, k.listDescField, k.listIconField, k.listCommentsField,
                             k.listLastUpdatedField})
      EXPECT_TRUE(listCols.contains(f)) << f.toStdString();
    for (const QString& f : {k.itemListField, k.itemNameField, k.itemFileNameField, k.itemPathField,
                             k.itemDescField, k.itemSearchField, k.itemGroupField, k.itemCommentsField,
                             k.itemLastUpdatedField, k.itemSizeField})
      EXPECT_TRUE(itemCols.contains(f)) << f.toStdString();
    // Packages copy by position: the file name is the fourth column, the path the fifth.
    EXPECT_EQ(itemCols.value(3), k.itemFileNameField);
    EXPECT_EQ(itemCols.value(4), k.itemPathField);
  }
}
