/*
 * Checks the texts that tree nodes carry and the loaders that build the trees from the catalogue.
 * The text tests call plain functions and need no window. The loader tests store lists and items
 * through the fixture, set the current list where it matters, run a load and compare the resulting
 * tree with the globals and labels the loader also updates.
 */
#include "MainWindowFixture.h"

#include <QImage>
#include <QLabel>

using namespace mainwindow_test;

// --- node texts (pure) ---

TEST(NodeTexts, ListAndItemTexts) {
  // The clock has twelve hours and no leading zero on the hour, so 14:05:09 becomes 2:05:09 PM. An
  // empty description, as in the next case, still keeps both its separators.
  EXPECT_EQ(ListNodeText(QStringLiteral("Family"), QStringLiteral("Gatherings"),
                         QDateTime(QDate(2010, 12, 31), QTime(14, 5, 9))),
            QStringLiteral("Family - Gatherings - 12/31/2010 2:05:09 PM"));
  // Exactly midnight leaves the time out.
  EXPECT_EQ(ListNodeText(QStringLiteral("A"), QString(), QDateTime(QDate(2026, 1, 2), QTime(0, 0))),
            QStringLiteral("A -  - 1/2/2026"));
  // The ID comes last, where NodeTextRecordId() looks for it.
  EXPECT_EQ(ItemNodeText(QStringLiteral("Rose"), QStringLiteral("Red"), QStringLiteral("/p/rose.jpg"), 42),
            QStringLiteral("Rose - Red - /p/rose.jpg - 42"));
}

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
  // The name ends at the first hyphen with a space on both sides, and the ID is the number after
  // the last one. The bare hyphen in a-b.mp3 therefore splits nothing, and a last part that is
  // empty or a date gives -1.
  for (const Case& c : cases) {
    EXPECT_EQ(NodeTextListName(QString::fromUtf8(c.text)), QString::fromUtf8(c.name)) << c.text;
    EXPECT_EQ(NodeTextRecordId(QString::fromUtf8(c.text)), c.id) << c.text;
  }
}

// The same folding as SQLite's NOCASE: A to Z match a to z, while Ä and ä stay different names.
TEST(NodeTexts, ListNamesFoldAsciiOnly) {
  EXPECT_TRUE(SameListName(QStringLiteral("Holidays 2026"), QStringLiteral("hOLIDAYS 2026")));
  EXPECT_FALSE(SameListName(QStringLiteral("Äpfel"), QStringLiteral("äpfel")));
  EXPECT_FALSE(SameListName(QStringLiteral("Rose"), QStringLiteral("Roses")));
}

// --- loaders on a real catalogue ---

using TreeLoaders = MainWindowFixture;

TEST_F(TreeLoaders, EmptyListTablesGetTheirDefaultList) {
  loadAll();
  for (const ItemKind& k : ItemKinds()) {
    EXPECT_EQ(treeShape(k.kind), QStringList{k.defaultListName}) << k.listTable.toStdString();
    // The default list also becomes the current one, in the global and on the tree's label.
    EXPECT_EQ(AppGlobals.*(k.currentList), k.defaultListName);
    EXPECT_EQ(window->LabelOf(k.kind)->text(), k.defaultListName);
    EXPECT_FALSE(AppGlobals.*(k.loaderBusy));
  }
  // The default list is a stored row with a description of its own, not just a node in the tree.
  EXPECT_EQ(catalog()->scalar(QStringLiteral("SELECT PhotoAlbumDesc FROM PhotoAlbum")).toString(),
            QStringLiteral("Photo Album 1 Description"));
  // A second load finds the row and adds no other.
  load(Kind::Picture);
  EXPECT_EQ(catalog()->scalar(QStringLiteral("SELECT COUNT(*) FROM PhotoAlbum")).toInt(), 1);
}

TEST_F(TreeLoaders, ItemsGoUnderTheFirstMatchingListOnly) {
  addList(Kind::Picture, QStringLiteral("Beta"));
  addList(Kind::Picture, QStringLiteral("Alpha"));
  addList(Kind::Picture, QStringLiteral("ALPHA"));
  addItem(Kind::Picture, QStringLiteral("Alpha"), QStringLiteral("Beta"));  // named like the other album
  addItem(Kind::Picture, QStringLiteral("alpha"), QStringLiteral("a2"));
  addItem(Kind::Picture, QStringLiteral("Beta"), QStringLiteral("b1"));
  addItem(Kind::Picture, QStringLiteral("Gone"), QStringLiteral("orphan"));
  // Differs in case from the stored Beta, to show below that the lookup ignores case and that the
  // label keeps this spelling.
  AppGlobals.CurrentAlbum = QStringLiteral("beta");
  load(Kind::Picture);
  EXPECT_EQ(treeShape(Kind::Picture),
            (QStringList{"Alpha", "  a2", "  Beta", "ALPHA", "Beta", "  b1"}));
  // The index counts items as well as lists, from the top: Alpha 0, a2 1, the item Beta 2, ALPHA
  // 3, the album Beta 4. So BETA gives 4 and passes over the item of that name at 2. The orphan,
  // whose list does not exist, has no node at all.
  EXPECT_EQ(window->FindAlbumNode(QStringLiteral("alpha")), 0);
  EXPECT_EQ(window->FindAlbumNode(QStringLiteral("BETA")), 4);
  EXPECT_EQ(window->FindAlbumNode(QStringLiteral("b1")), -1);  // item nodes are never found
  // The stored current album is selected and shown as it was stored.
  EXPECT_EQ(window->TreeView1->currentItem()->data(0, NodeListRole).toString(), QStringLiteral("Beta"));
  EXPECT_EQ(window->Label1->text(), QStringLiteral("beta"));
  // Item data carries kind, list and record ID.
  QTreeWidgetItem* item = window->TreeView1->topLevelItem(0)->child(1);
  // This is the item Beta under Alpha, so its list role must name its parent and not repeat its
  // own name.
  EXPECT_EQ(item->data(0, NodeKindRole).toInt(), int(Kind::Picture));
  EXPECT_EQ(item->data(0, NodeListRole).toString(), QStringLiteral("Alpha"));
  EXPECT_EQ(item->data(0, NodeIdRole).toLongLong(), NodeTextRecordId(item->text(0)));
}

TEST_F(TreeLoaders, SoundAndDocumentLoadersMakeTheFirstListCurrent) {
  addList(Kind::Sound, QStringLiteral("Birds"));
  addList(Kind::Sound, QStringLiteral("Alarms"));
  addList(Kind::Music, QStringLiteral("Jazz"));
  addList(Kind::Music, QStringLiteral("Blues"));
  // Birds and Jazz each come second in sorted order, so keeping the stored list and taking the
  // first one give different results. Sound ends on Alarms, while Music keeps Jazz.
  AppGlobals.CurrentSoundList = QStringLiteral("Birds");
  AppGlobals.CurrentMusicList = QStringLiteral("Jazz");
  loadAll();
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
  addList(Kind::Video, QStringLiteral("B"), QStringLiteral("  ") + ico + QStringLiteral(" "));
  addList(Kind::Video, QStringLiteral("C"), png);
  addList(Kind::Video, QStringLiteral("D"), QStringLiteral("C:\\Icons\\old.ico"));
  // Four lists follow but only one new image: A and B name the same file once the spaces are
  // trimmed, C is not an icon file and D is a path that cannot be loaded here.
  const int before = window->Images().size();
  load(Kind::Video);
  EXPECT_EQ(window->Images().size(), before + 1);
  EXPECT_EQ(AppGlobals.ListIconNext, 2);
  // Two numberings meet here: 1 is the path's place in the icon cache, with 2 the next free one,
  // and 13 is the image's index in Images().
  EXPECT_EQ(window->FindIconPath(ico), 1);
  EXPECT_EQ(window->FindIconPath(png), -1);
  EXPECT_EQ(window->ListIconIndex(ico), 13);
  QTreeWidget* t = window->TreeView2;
  // Copies of one icon share a cache key, so equal keys prove that both nodes use the same image
  // and not two that look alike.
  const qint64 iconKey = window->Images().at(13).cacheKey();
  EXPECT_EQ(t->topLevelItem(0)->icon(0).cacheKey(), iconKey);
  EXPECT_EQ(t->topLevelItem(1)->icon(0).cacheKey(), iconKey);
  const qint64 defaultKey = window->Images().at(2).cacheKey();
  EXPECT_EQ(t->topLevelItem(2)->icon(0).cacheKey(), defaultKey);
  EXPECT_EQ(t->topLevelItem(3)->icon(0).cacheKey(), defaultKey);
  // Reloading reuses the cached image.
  load(Kind::Video);
  EXPECT_EQ(window->Images().size(), before + 1);
}

TEST_F(TreeLoaders, CancelledLoginLeavesTheTreeAndNoBusyFlag) {
  addList(Kind::Picture, QStringLiteral("Kept"));
  addItem(Kind::Picture, QStringLiteral("Kept"), QStringLiteral("p1"));
  load(Kind::Picture);
  const QStringList before = treeShape(Kind::Picture);
  // Open connections are closed before the file is encrypted, so that the next load has to open it
  // again and ask for the password.
  db::Database::closeAll();
  ASSERT_TRUE(testing_support::encryptFile(folder.catalog(), QStringLiteral("secret")));
  int asked = 0;
  SetLoginPrompt([&asked] {
    ++asked;
    AppGlobals.Cancelled = true;
  });
  load(Kind::Picture);
  EXPECT_EQ(asked, 1);
  // The old nodes survive only if the loader does not clear the tree before the login has
  // succeeded.
  EXPECT_EQ(treeShape(Kind::Picture), before);
  EXPECT_FALSE(AppGlobals.AlbumLoaderBusy);
  // Qt sets this attribute while a widget has a cursor of its own, so false means that no wait
  // cursor was left behind.
  EXPECT_FALSE(window->TreeView1->testAttribute(Qt::WA_SetCursor));
  EXPECT_TRUE(notices->messages.empty());
}

TEST_F(TreeLoaders, ALaterRunReplacesOneStillWorking) {
  addList(Kind::Music, QStringLiteral("Jazz"));
  for (int i = 0; i < 30; ++i) addItem(Kind::Music, QStringLiteral("Jazz"), QStringLiteral("t%1").arg(i));
  StartTreeLoader(Kind::Music);
  // StartTreeLoader() does not wait for the end, so this call can meet the first run at work. If
  // both runs filled the tree, it would have more than the 31 lines expected: one list and 30
  // items.
  StartTreeLoader(Kind::Music);
  ASSERT_TRUE(waitFor([] { return !TreeLoaderRunning(Kind::Music); }));
  EXPECT_EQ(treeShape(Kind::Music).size(), 31);
  EXPECT_FALSE(AppGlobals.MusicLoaderBusy);
}
