#include "MainWindowFixture.h"

#include "catalogue/SortedViews.h"
#include "platform/rowtable/RowTable.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace mainwindow_test;

namespace {

// Sort requests run for real; every request is still recorded.
class SortedViews : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    StartingUp = false;
    RegisterSortedViews();
    auto recorded = std::make_shared<windows::Recorder>();
    *recorded = windows::setRecorder([recorded](const windows::Request& r) {
      return (*recorded)(r) || std::holds_alternative<windows::SortViewRequest>(r);
    });
    previous_ = recorded;
  }
  void TearDown() override {
    windows::setRecorder(*previous_);
    MainWindowFixture::TearDown();
  }
  // The sort menu's command on the kind's page, to its end.
  void sort(Kind k, int mode) {
    window->PageControl1->setCurrentIndex(int(k));
    window->SortClick(mode);
    ASSERT_TRUE(waitFor([k, this] { return !SortedViewRunning(k) && !window->Trees->loaderRunning(k); }));
  }
  QStringList roots(Kind k) {
    QStringList out;
    QTreeWidget* t = window->TreeOf(k);
    for (int i = 0; i < t->topLevelItemCount(); ++i) out << t->topLevelItem(i)->text(0);
    return out;
  }
  // Documents "d00000".. in one list, the window on screen, the document
  // tree sorted by name. Names rise and paths fall: views by name and by
  // location order the items oppositely.
  QTreeWidget* documentsSortedByName(int count) {
    addList(Kind::Document, QStringLiteral("Docs"));
    const ItemKind& k = KindOf(Kind::Document);
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                        "INSERT INTO \"%1\" (\"%2\", \"%3\", \"%4\", \"%5\") "
                        "SELECT 'Docs', printf(?, i), 'x', printf(?, ? - i) FROM n")
             .arg(k.itemTable, k.itemListField, k.itemNameField, k.itemDescField, k.itemPathField),
         {count - 1, QStringLiteral("d%05d"), QStringLiteral("/p/%05d"), count - 1});
    loadAll();
    window->show();
    sort(Kind::Document, 1);
    return window->TreeOf(Kind::Document);
  }
  void setColumn(Kind k, qint64 id, const QString& column, const QVariant& value) {
    exec(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE ID = ?").arg(KindOf(k).itemTable, column), {value, id});
  }

 private:
  std::shared_ptr<windows::Recorder> previous_;
};

}  // namespace

TEST_F(SortedViews, ViewReplacesTheListsUntilTheLoaderRuns) {
  addList(Kind::Picture, QStringLiteral("Trips"));
  addList(Kind::Picture, QStringLiteral("Zoo"));
  const qint64 sunset = addItem(Kind::Picture, QStringLiteral("Zoo"), QStringLiteral("Sea - Sunset"), QStringLiteral("/p/s.jpg"));
  addItem(Kind::Picture, QStringLiteral("Trips"), QStringLiteral("Bear"), QStringLiteral("/p/b.jpg"));
  addList(Kind::Music, QStringLiteral("Jazz"));
  addItem(Kind::Music, QStringLiteral("Jazz"), QStringLiteral("Tune"));
  loadAll();
  const QStringList musicBefore = roots(Kind::Music);

  sort(Kind::Picture, 1);
  EXPECT_TRUE(window->AlbumTreeSorted);
  EXPECT_EQ(roots(Kind::Picture), (QStringList{QStringLiteral("Bear - Trips"), QStringLiteral("Sea - Sunset - Zoo")}));
  // Node 0 selected and its list made current.
  QTreeWidget* tree = window->TreeView1;
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
  EXPECT_EQ(AppGlobals.CurrentAlbum, QStringLiteral("Trips"));
  EXPECT_EQ(window->Label1->text(), QStringLiteral("Trips"));
  EXPECT_FALSE(AppGlobals.AlbumSorterBusy);
  EXPECT_FALSE(tree->testAttribute(Qt::WA_SetCursor));
  // Only the active page's tree; a sorted view has no list nodes.
  EXPECT_EQ(roots(Kind::Music), musicBefore);
  EXPECT_FALSE(window->MusicTreeSorted);
  EXPECT_EQ(window->FindAlbumNode(QStringLiteral("Trips")), -1);

  // An item opens by its record ID, whatever its name holds; clicking it
  // makes its own album current.
  QTreeWidgetItem* group = tree->topLevelItem(1);
  group->setExpanded(true);
  ASSERT_EQ(group->childCount(), 1);
  QTreeWidgetItem* item = group->child(0);
  EXPECT_EQ(item->text(0), QStringLiteral("Sea - Sunset - Sea - Sunset d - /p/s.jpg - %1").arg(sunset));
  EXPECT_EQ(item->data(0, NodeIdRole).toLongLong(), sunset);
  EXPECT_EQ(item->data(0, NodeKindRole).toInt(), int(Kind::Picture));
  tree->setCurrentItem(item);
  window->NodeSelected(Kind::Picture);
  EXPECT_EQ(AppGlobals.CurrentAlbum, QStringLiteral("Zoo"));
  EXPECT_EQ(window->SelectedPictureId, sunset);
  window->TreeDblClick(Kind::Picture, item);
  ASSERT_EQ(requests.of<windows::PictureRequest>().size(), 1u);
  EXPECT_EQ(requests.of<windows::PictureRequest>()[0].pictureId, sunset);

  // By album again: the loader rebuilds the lists and clears the flag.
  sort(Kind::Picture, 0);
  EXPECT_FALSE(window->AlbumTreeSorted);
  EXPECT_EQ(treeShape(Kind::Picture), (QStringList{"Trips", "  Bear", "Zoo", "  Sea"}));
  EXPECT_EQ(window->FindAlbumNode(QStringLiteral("Zoo")), 2);
}

TEST_F(SortedViews, EveryKindSortsItsOwnTableBySize) {
  for (const ItemKind& k : ItemKinds()) {
    addList(k.kind, QStringLiteral("L"));
    const qint64 big = addItem(k.kind, QStringLiteral("L"), QStringLiteral("big"));
    const qint64 small = addItem(k.kind, QStringLiteral("L"), QStringLiteral("small"));
    setColumn(k.kind, big, k.itemSizeField, 1234567);
    setColumn(k.kind, small, k.itemSizeField, 512);
    loadAll();
    sort(k.kind, 5);
    EXPECT_TRUE(window->TreeSorted(k.kind)) << k.itemTable.toStdString();
    EXPECT_EQ(roots(k.kind), (QStringList{QStringLiteral("512 - L"), QStringLiteral("1,234,567 - L")}))
        << k.itemTable.toStdString();
    // The sort image: size is mode 5, image 10.
    const QIcon image = window->Trees->Images().at(10);
    EXPECT_EQ(window->TreeOf(k.kind)->topLevelItem(0)->icon(0).cacheKey(), image.cacheKey());
  }
}

TEST_F(SortedViews, ACancelledLoginLeavesTheTreeAndItsFlagTheRightPasswordSorts) {
  addList(Kind::Video, QStringLiteral("Kept"));
  addItem(Kind::Video, QStringLiteral("Kept"), QStringLiteral("v1"));
  load(Kind::Video);
  const QStringList before = treeShape(Kind::Video);
  const auto asked = passwordAndCancelledLogins();
  sort(Kind::Video, 2);
  EXPECT_EQ(*asked, 1);
  EXPECT_EQ(treeShape(Kind::Video), before);
  EXPECT_FALSE(window->VideoTreeSorted);
  EXPECT_FALSE(AppGlobals.VideoSorterBusy);
  EXPECT_TRUE(notices->messages.empty());
  // With the password the table is read on connections of its own; its
  // key is made while the window goes on.
  std::optional<bool> derivingAtNextTurn;
  SetLoginPrompt([&] {
    AppGlobals.DBPassword = QStringLiteral("secret");
    QTimer::singleShot(0, [&] { derivingAtNextTurn = db::keyNeedsDeriving(folder.catalog(), QStringLiteral("secret")); });
  });
  sort(Kind::Video, 1);
  EXPECT_EQ(derivingAtNextTurn, std::optional<bool>(true));
  EXPECT_TRUE(window->VideoTreeSorted);
  EXPECT_EQ(roots(Kind::Video), QStringList{QStringLiteral("v1 - Kept")});
  EXPECT_TRUE(notices->messages.empty());
}

TEST_F(SortedViews, TheLastCommandOnATreeWins) {
  addList(Kind::Document, QStringLiteral("Docs"));
  for (int i = 0; i < 20; ++i) addItem(Kind::Document, QStringLiteral("Docs"), QStringLiteral("d%1").arg(i));
  loadAll();
  window->PageControl1->setCurrentIndex(int(Kind::Document));
  // A sort, then the view by list before the sort has finished.
  window->SortClick(7);
  window->SortClick(0);
  ASSERT_TRUE(waitFor([this] { return !SortedViewRunning(Kind::Document) && loadersIdle(); }));
  EXPECT_FALSE(window->TextTreeSorted);
  EXPECT_EQ(treeShape(Kind::Document).size(), 21);
  // A loader, then a sort: the sort's view stays.
  window->SortClick(0);
  window->SortClick(1);
  ASSERT_TRUE(waitFor([this] { return !SortedViewRunning(Kind::Document) && loadersIdle(); }));
  EXPECT_TRUE(window->TextTreeSorted);
  EXPECT_EQ(roots(Kind::Document).size(), 20);
  EXPECT_FALSE(AppGlobals.DocLoaderBusy);
  EXPECT_FALSE(AppGlobals.DocSorterBusy);
}

// Views of thousands of groups on the tree on screen: one replaces the
// other, and the tree shows the whole new view from its top, also when the
// first group was opened; the lists then replace the view.
TEST_F(SortedViews, AViewOfThousandsOfGroupsReplacesAnother) {
  QTreeWidget* tree = documentsSortedByName(10000);
  ASSERT_EQ(tree->topLevelItemCount(), 10000);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("d00000 - Docs"));
  // Room for every group was made before the first went in: the tree's row
  // table did not grow (by doubling) during the fill.
  EXPECT_EQ(rowtable::capacity(tree), 10000);
  tree->topLevelItem(0)->setExpanded(true);
  ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);

  sort(Kind::Document, 7);
  ASSERT_EQ(tree->topLevelItemCount(), 10000);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("/p/00000 - Docs"));
  EXPECT_EQ(tree->topLevelItem(9999)->text(0), QStringLiteral("/p/09999 - Docs"));
  EXPECT_EQ(tree->rootIndex(), QModelIndex());
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
  // What the user sees: the first groups at the top of the tree, and the
  // last one at the bottom.
  EXPECT_EQ(tree->itemAt(tree->visualItemRect(tree->topLevelItem(1)).center()), tree->topLevelItem(1));
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_End);
  ASSERT_EQ(tree->currentItem(), tree->topLevelItem(9999));
  EXPECT_EQ(tree->itemAt(tree->visualItemRect(tree->topLevelItem(9999)).center()), tree->topLevelItem(9999));

  // By list again.
  sort(Kind::Document, 0);
  EXPECT_FALSE(window->TextTreeSorted);
  EXPECT_EQ(tree->rootIndex(), QModelIndex());
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->data(0, NodeListRole).toString(), QStringLiteral("Docs"));
}

// A view replacing another: the old view's nodes go while the new view's
// rows are read, so the two are never held at once. Here the readers wait
// for a write the catalogue is in the middle of (within their busy timeout).
TEST_F(SortedViews, AReplacedViewGoesWhileTheNextIsRead) {
  QTreeWidget* tree = documentsSortedByName(5000);
  ASSERT_EQ(tree->topLevelItemCount(), 5000);

  exec(QStringLiteral("BEGIN EXCLUSIVE"));
  window->SortClick(7);
  // Nothing of the old view is left, and the tree shows nothing meanwhile.
  EXPECT_TRUE(waitFor([tree] { return tree->topLevelItemCount() <= 1; }, 1500));
  EXPECT_TRUE(SortedViewRunning(Kind::Document));
  EXPECT_EQ(tree->itemAt(QPoint(5, 5)), nullptr);
  exec(QStringLiteral("COMMIT"));
  ASSERT_TRUE(waitFor([] { return !SortedViewRunning(Kind::Document); }));
  ASSERT_EQ(tree->topLevelItemCount(), 5000);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("/p/00000 - Docs"));
  EXPECT_EQ(tree->itemAt(tree->visualItemRect(tree->topLevelItem(1)).center()), tree->topLevelItem(1));
  EXPECT_TRUE(notices->messages.empty());
}
