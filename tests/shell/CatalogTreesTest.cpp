/*
 * Checks the texts of the catalogue tree nodes and the loaders that fill the main window's trees.
 * The text tests are pure; the others store lists and items in a real catalogue, set the current
 * list in AppGlobals where it matters, and only then run a loader. Results are read from the
 * tree's shape, the labels, the node data and the globals for the current list and the busy state.
 * A list's items may not exist as nodes until something needs them, so counts and positions have
 * to include items that are not made yet.
 */
#include "MainWindowFixture.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>

#include <sys/stat.h>

using namespace mainwindow_test;

// --- node texts (pure) ---

TEST(NodeTexts, ListAndItemTexts) {
  // Month, day and hour carry no leading zero and the clock has twelve hours, so 14:05:09 becomes
  // 2:05:09 PM. An empty description still keeps its place between two separators, as in "A -  -
  // 1/2/2026".
  EXPECT_EQ(ListNodeText(QStringLiteral("Family"), QStringLiteral("Gatherings"),
                         QDateTime(QDate(2010, 12, 31), QTime(14, 5, 9))),
            QStringLiteral("Family - Gatherings - 12/31/2010 2:05:09 PM"));
  // Exactly midnight leaves the time out.
  EXPECT_EQ(ListNodeText(QStringLiteral("A"), QString(), QDateTime(QDate(2026, 1, 2), QTime(0, 0))),
            QStringLiteral("A -  - 1/2/2026"));
  EXPECT_EQ(ItemNodeText(QStringLiteral("Rose"), QStringLiteral("Red"), QStringLiteral("/p/rose.jpg"), 42),
            QStringLiteral("Rose - Red - /p/rose.jpg - 42"));
}

// The name is what stands before the first " - " and the ID is the number after the last one. A
// hyphen without spaces separates nothing, so "/m/a-b.mp3" stays whole and "a-b" has no name. A
// last part that is empty or not a number, such as 12/31/2010, gives -1.
TEST(NodeTexts, ReadersTakeNameAndId) {
  struct Case {
    const char* text;
    const char* name;
    qint64 id;
  } cases[] = {
      {"Rose - Red - /p/rose.jpg - 42", "Rose", 42},
      {"Artist - Song - /m/a-b.mp3 - 7", "Artist", 7},
      {"no separator", "", -1},
      {"Bulk - added - /p/x.jpg - ", "Bulk", -1},  // ID not yet known
      {"a-b", "", -1},
      {"List - 12/31/2010", "List", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NodeTextListName(QString::fromUtf8(c.text)), QString::fromUtf8(c.name)) << c.text;
    EXPECT_EQ(NodeTextRecordId(QString::fromUtf8(c.text)), c.id) << c.text;
  }
}

TEST(NodeTexts, ListNamesFoldAsciiOnly) {
  EXPECT_TRUE(SameListName(QStringLiteral("Holidays 2026"), QStringLiteral("hOLIDAYS 2026")));
  // Letters outside ASCII must match exactly, so names that differ in the case of an umlaut are
  // two lists.
  EXPECT_FALSE(SameListName(QStringLiteral("Äpfel"), QStringLiteral("äpfel")));
  EXPECT_FALSE(SameListName(QStringLiteral("Rose"), QStringLiteral("Roses")));
}

// --- loaders on a real catalogue ---

using TreeLoaders = MainWindowFixture;

TEST_F(TreeLoaders, EmptyListTablesGetTheirDefaultList) {
  struct Case {
    Kind kind;
    const char* table;
    const char* descColumn;
    const char* name;
    const char* description;
    // Pointers to members let one loop check the globals that belong to the kind in the row.
    QString TGlobals::*current;
    bool TGlobals::*busy;
  };
  const Case cases[] = {
      {Kind::Picture, "PhotoAlbum", "PhotoAlbumDesc", "Photo Album 1", "Photo Album 1 Description",
       &TGlobals::CurrentAlbum, &TGlobals::AlbumLoaderBusy},
      {Kind::Video, "VideoLists", "VideoListDesc", "Video Play List 1", "Video Play List 1 Description",
       &TGlobals::CurrentVideoList, &TGlobals::VideoLoaderBusy},
      {Kind::Music, "MusicLists", "MusicListDesc", "Music Play List 1", "Music Play List 1 Description",
       &TGlobals::CurrentMusicList, &TGlobals::MusicLoaderBusy},
      {Kind::Sound, "SoundLists", "SoundListDesc", "Sound Play List 1", "Sound Play List 1 Description",
       &TGlobals::CurrentSoundList, &TGlobals::SoundLoaderBusy},
      {Kind::Document, "TextLists", "TextListDesc", "Document List 1", "Document List 1 Description",
       &TGlobals::CurrentDocList, &TGlobals::DocLoaderBusy},
  };
  loadAll();
  for (const Case& c : cases) {
    const QString name = QString::fromLatin1(c.name);
    EXPECT_EQ(treeShape(c.kind), QStringList{name}) << c.table;
    EXPECT_EQ(AppGlobals.*(c.current), name);
    EXPECT_EQ(window->LabelOf(c.kind)->text(), name);
    EXPECT_FALSE(AppGlobals.*(c.busy));
    // Read back from the catalogue, which shows that the default list was stored and not merely
    // put in the tree.
    EXPECT_EQ(catalog()->scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(c.descColumn, c.table)).toString(),
              QString::fromLatin1(c.description));
  }
  // A second load finds the row and adds no other.
  load(Kind::Picture);
  EXPECT_EQ(catalog()->scalar(QStringLiteral("SELECT COUNT(*) FROM PhotoAlbum")).toInt(), 1);
}

TEST_F(TreeLoaders, ItemsGoUnderTheFirstMatchingListOnly) {
  // Stored out of order on purpose: the tree sorts by name without regard to case, and Alpha and
  // ALPHA, equal in that order, come out as they were stored.
  addList(Kind::Picture, QStringLiteral("Beta"));
  addList(Kind::Picture, QStringLiteral("Alpha"));
  addList(Kind::Picture, QStringLiteral("ALPHA"));
  addItem(Kind::Picture, QStringLiteral("Alpha"), QStringLiteral("Beta"));  // named like the other album
  // Matches both Alpha and ALPHA but goes under the first; ALPHA stays empty. The item of the list
  // "Gone" below has no list to go under and is left out.
  const qint64 a2 = addItem(Kind::Picture, QStringLiteral("alpha"), QStringLiteral("a2"));
  addItem(Kind::Picture, QStringLiteral("Beta"), QStringLiteral("b1"));
  addItem(Kind::Picture, QStringLiteral("Gone"), QStringLiteral("orphan"));
  AppGlobals.CurrentAlbum = QStringLiteral("beta");
  load(Kind::Picture);
  EXPECT_EQ(treeShape(Kind::Picture),
            (QStringList{"Alpha", "  a2", "  Beta", "ALPHA", "Beta", "  b1"}));
  EXPECT_EQ(window->FindAlbumNode(QStringLiteral("alpha")), 0);
  // Positions run down the tree with items included: Alpha 0, a2 1, the item Beta 2, ALPHA 3, the
  // list Beta 4. The item of the same name at 2 is passed over.
  EXPECT_EQ(window->FindAlbumNode(QStringLiteral("BETA")), 4);
  EXPECT_EQ(window->FindAlbumNode(QStringLiteral("b1")), -1);  // item nodes are never found
  // The stored current album is selected and shown as it was stored.
  EXPECT_EQ(window->TreeView1->currentItem()->data(0, NodeListRole).toString(), QStringLiteral("Beta"));
  EXPECT_EQ(window->Label1->text(), QStringLiteral("beta"));
  // Item data carries kind, list and record ID; the text ends with the ID.
  QTreeWidgetItem* item = window->TreeView1->topLevelItem(0)->child(0);
  EXPECT_EQ(item->data(0, NodeKindRole).toInt(), int(Kind::Picture));
  EXPECT_EQ(item->data(0, NodeListRole).toString(), QStringLiteral("Alpha"));
  EXPECT_EQ(item->data(0, NodeIdRole).toLongLong(), a2);
  EXPECT_EQ(item->text(0), QStringLiteral("a2 - a2 d -  - %1").arg(a2));
}

TEST_F(TreeLoaders, SoundAndDocumentLoadersMakeTheFirstListCurrent) {
  addList(Kind::Sound, QStringLiteral("Birds"));
  addList(Kind::Sound, QStringLiteral("Alarms"));
  addList(Kind::Music, QStringLiteral("Jazz"));
  addList(Kind::Music, QStringLiteral("Blues"));
  AppGlobals.CurrentSoundList = QStringLiteral("Birds");
  AppGlobals.CurrentMusicList = QStringLiteral("Jazz");
  loadAll();
  // Alarms comes first by name, so it replaces the stored Birds. The music loader keeps Jazz,
  // although Blues comes first.
  EXPECT_EQ(AppGlobals.CurrentSoundList, QStringLiteral("Alarms"));
  EXPECT_EQ(window->Label4->text(), QStringLiteral("Alarms"));
  EXPECT_EQ(AppGlobals.CurrentMusicList, QStringLiteral("Jazz"));
  EXPECT_EQ(window->TreeView3->currentItem()->data(0, NodeListRole).toString(), QStringLiteral("Jazz"));
}

TEST_F(TreeLoaders, ListIconsAreLoadedOnceAndUnusableOnesGiveTheDefault) {
  const QString ico = folder.file(QStringLiteral("list.ico"));
  const QString png = folder.file(QStringLiteral("list.png"));
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(ico, "ICO"));
  ASSERT_TRUE(img.save(png, "PNG"));
  addList(Kind::Video, QStringLiteral("A"), ico);
  // The same path with blanks around it must lead to the image already cached for list A, not to a
  // second one.
  addList(Kind::Video, QStringLiteral("B"), QStringLiteral("  ") + ico + QStringLiteral(" "));
  addList(Kind::Video, QStringLiteral("C"), png);
  // Neither this path nor the PNG yields a list icon, so C and D fall back to the default.
  addList(Kind::Video, QStringLiteral("D"), QStringLiteral("C:\\Icons\\old.ico"));
  CatalogTrees* trees = window->Trees;
  const int before = trees->Images().size();
  EXPECT_EQ(before, 13);  // the program's own images 0 to 12
  load(Kind::Video);
  EXPECT_EQ(trees->Images().size(), before + 1);
  // Slot 1 went to the one icon that was added, so the next free slot is 2.
  EXPECT_EQ(AppGlobals.ListIconNext, 2);
  EXPECT_EQ(trees->FindIconPath(ico), 1);
  EXPECT_EQ(trees->FindIconPath(png), -1);
  EXPECT_EQ(window->IconCache.value(1), ico);
  // The first icon added is image 13 = 12 + slot 1.
  EXPECT_EQ(trees->ListIconIndex(ico), 13);
  QTreeWidget* t = window->TreeView2;
  // Qt gives copies of one image the same cache key, so equal keys mean that the nodes share the
  // cached image and do not just look alike.
  const qint64 iconKey = trees->Images().at(13).cacheKey();
  EXPECT_EQ(t->topLevelItem(0)->icon(0).cacheKey(), iconKey);
  EXPECT_EQ(t->topLevelItem(1)->icon(0).cacheKey(), iconKey);
  // Video lists without a usable icon show image 2.
  const qint64 defaultKey = trees->Images().at(2).cacheKey();
  EXPECT_EQ(t->topLevelItem(2)->icon(0).cacheKey(), defaultKey);
  EXPECT_EQ(t->topLevelItem(3)->icon(0).cacheKey(), defaultKey);
  // Reloading reuses the cached image.
  load(Kind::Video);
  EXPECT_EQ(trees->Images().size(), before + 1);
}

TEST_F(TreeLoaders, CancelledLoginLeavesTheTreeAndNoBusyFlag) {
  addList(Kind::Picture, QStringLiteral("Kept"));
  addItem(Kind::Picture, QStringLiteral("Kept"), QStringLiteral("p1"));
  load(Kind::Picture);
  const QStringList before = treeShape(Kind::Picture);
  // Open connections are dropped before the file is encrypted, so that the next load has to open
  // it again and ask for the password.
  db::Database::closeAll();
  ASSERT_TRUE(testing_support::encryptFile(folder.catalog(), QStringLiteral("secret")));
  int asked = 0;
  SetLoginPrompt([&asked] {
    ++asked;
    AppGlobals.Cancelled = true;
  });
  load(Kind::Picture);
  EXPECT_EQ(asked, 1);
  // The nodes of the earlier load stay: a cancelled login must not empty the tree.
  EXPECT_EQ(treeShape(Kind::Picture), before);
  EXPECT_FALSE(AppGlobals.AlbumLoaderBusy);
  // Qt sets this attribute while a widget has a cursor of its own, so false means that no busy
  // cursor was left on the tree.
  EXPECT_FALSE(window->TreeView1->testAttribute(Qt::WA_SetCursor));
  EXPECT_TRUE(notices->messages.empty());
}

// A new catalogue that cannot be written: no tree can store its default
// list. The reason is shown once for the round, not five times, and no
// tree is left busy.
TEST_F(TreeLoaders, ACatalogueThatCannotBeWrittenIsReportedOnce) {
  db::Database::closeAll();
  const QByteArray dir = QFile::encodeName(folder.path());
  // The folder loses its write permission as well as the file, so nothing can be created beside
  // the catalogue either.
  ASSERT_EQ(::chmod(dir.constData(), 0555), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(folder.catalog()).constData(), 0444), 0);
  {
    // Root is not bound by file modes, so the loaders run as an ordinary user. The block ends
    // before the folder's mode is restored.
    testing_support::AsOrdinaryUser user;
    if (!user.ok()) GTEST_SKIP() << "this process cannot give up root's rights, so file modes do not hold for it";
    loadAll();
    db::Database::closeAll();
  }
  ::chmod(dir.constData(), 0700);
  // An assertion, because the next line reads the first message.
  ASSERT_EQ(notices->messages.size(), 1u);
  const QString text = notices->messages[0].text;
  EXPECT_TRUE(text.contains(QStringLiteral("cannot be written")) && text.contains(folder.catalog())) << text.toStdString();
  for (const ItemKind& k : ItemKinds()) {
    // A default list that could not be stored must not appear in the tree either.
    EXPECT_EQ(window->TreeOf(k.kind)->topLevelItemCount(), 0);
    EXPECT_FALSE(AppGlobals.*(k.loaderBusy));
  }
}

TEST_F(TreeLoaders, ALaterRunReplacesOneStillWorking) {
  addList(Kind::Music, QStringLiteral("Jazz"));
  // Thirty items under one list make 31 lines in the tree; a replaced run that still added its
  // nodes would give more.
  for (int i = 0; i < 30; ++i) addItem(Kind::Music, QStringLiteral("Jazz"), QStringLiteral("t%1").arg(i));
  std::vector<std::pair<Kind, bool>> ends;
  QObject::connect(window->Trees, &CatalogTrees::treeLoaded, [&ends](Kind k, bool completed) { ends.emplace_back(k, completed); });
  window->Trees->startLoader(Kind::Music);
  // Started with no event processing in between, so the first run has had no chance to report its
  // end.
  window->Trees->startLoader(Kind::Music);
  // Waiting on the loader's state and not on the signal lets a wrong extra report be collected
  // too.
  ASSERT_TRUE(waitFor([this] { return !window->Trees->loaderRunning(Kind::Music); }));
  EXPECT_EQ(treeShape(Kind::Music).size(), 31);
  EXPECT_FALSE(AppGlobals.MusicLoaderBusy);
  // Only the run that was current reports its end.
  EXPECT_EQ(ends, (std::vector<std::pair<Kind, bool>>{{Kind::Music, true}}));
}

TEST_F(TreeLoaders, AListsItemsAreMadeWhenItIsFirstNeeded) {
  addList(Kind::Music, QStringLiteral("Blues"));
  addList(Kind::Music, QStringLiteral("Jazz"));
  // Stored out of name order and under "blues" in lower case: the items must still be counted for
  // Blues and later come out sorted.
  for (const char* name : {"c", "A", "b"}) addItem(Kind::Music, QStringLiteral("blues"), QString::fromLatin1(name), QStringLiteral("/m/%1.mp3").arg(QLatin1String(name)));
  const qint64 j1 = addItem(Kind::Music, QStringLiteral("Jazz"), QStringLiteral("j1"), QStringLiteral("/m/j1.mp3"));
  load(Kind::Music);
  QTreeWidget* t = window->TreeView3;
  QTreeWidgetItem* blues = t->topLevelItem(0);
  QTreeWidgetItem* jazz = t->topLevelItem(1);
  // Not opened yet: counted, shown with an expander, not made.
  EXPECT_EQ(blues->childCount(), 0);
  // childCount() sees just the nodes that exist; ChildCountOf also counts the items still waiting
  // to be made.
  EXPECT_EQ(ChildCountOf(blues), 3);
  // Without this policy Qt shows no expander on a node that has no children, and the user could
  // not open the list.
  EXPECT_EQ(blues->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  // Positions count the items of lists not opened.
  EXPECT_EQ(window->FindMusicListNode(QStringLiteral("jazz")), 4);
  // Blues is 0, its unmade items take 1 to 3, Jazz is 4, so 5 is the first item of Jazz. Asking
  // for that position has to make the node, as Jazz was never opened.
  QTreeWidgetItem* first = window->NodeAtIndex(t, 5);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->data(0, NodeIdRole).toLongLong(), j1);
  EXPECT_EQ(first->parent(), jazz);
  // A list plays also before it was opened.
  AppGlobals.CurrentMusicList = QStringLiteral("Blues");
  window->PlayMusicList();
  // The play list is filled although Blues has not been expanded yet.
  EXPECT_EQ(window->ListBox1->count(), 3);
  // Ends the playing state, so that it does not carry over into the loads below.
  AppGlobals.PlayListRunning = false;
  // A record stored after the load waits for the next one; opening shows
  // the list as it was loaded, in name order.
  addItem(Kind::Music, QStringLiteral("Blues"), QStringLiteral("later"));
  // Expanding makes the nodes from what the load found, so "later" is not among them until the
  // next load.
  blues->setExpanded(true);
  QStringList names;
  for (int i = 0; i < blues->childCount(); ++i) names << NodeTextListName(blues->child(i)->text(0));
  EXPECT_EQ(names, (QStringList{"A", "b", "c"}));
  load(Kind::Music);
  // The new load finds four items for Blues, with "later" sorted in after "c".
  EXPECT_EQ(treeShape(Kind::Music), (QStringList{"Blues", "  A", "  b", "  c", "  later", "Jazz", "  j1"}));
}
