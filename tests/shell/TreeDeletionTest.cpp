/*
 * Drives the deletion of selected tree nodes, and the dropping of files on a tree, through the
 * main window and a catalogue file. A deletion test fills one kind's tables with twoLists(),
 * selects nodes, runs a delete command and then checks such things as the IDs left in the table,
 * the notices shown and the number of reloads. The records are gone when the command returns, but
 * the tree is rebuilt later by a loader, so a test that expects a rebuild waits for the loaders
 * before it looks at the tree.
 */
#include "MainWindowFixture.h"

#include <QAction>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>

using namespace mainwindow_test;

namespace {

// The question and the notice of each tree, in the words the program uses.
struct Texts {
  Kind kind;
  const char* question;
  const char* noSelection;
};
// Tests also pick rows by position: kTexts[1] is Video and kTexts[3] is Sound. A row inserted
// before them or a changed order would make those tests compare with another tree's words.
const Texts kTexts[] = {
    {Kind::Picture, "Do You want to Delete these Files from the Photo Album ?",
     "Select Files from the Photo Album by clicking on the Item, use Shift and Ctrl for Multiple Selections."},
    {Kind::Video, "Do You want to Delete these Files from the Video Play List ?",
     "Select Files from the Video Play List by clicking on the Item, use Shift and Ctrl for Multiple Selections."},
    {Kind::Music, "Do You want to Delete these Files from the Music Play List ?",
     "Select Files from the Music Play List by clicking on the Item, use Shift and Ctrl for Multiple Selections."},
    {Kind::Sound, "Do You want to Delete these Files from the Video Sound List ?",
     "Select Files from the Sound Play List by clicking on the Item, use Shift and Ctrl for Multiple Selections."},
    {Kind::Document, "Do You want to Delete these Files from the Text/Document List ?",
     "Select Files from the Document List by clicking on the Item, use Shift and Ctrl for Multiple Selections."},
};

class TreeDeletion : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    StartingUp = false;
    // Counts loads per kind, whatever the signal's second argument says. The kind's number is the
    // index, so reloads needs a slot for each kind.
    QObject::connect(window->Trees, &CatalogTrees::treeLoaded, [this](Kind k, bool) { ++reloads[size_t(k)]; });
  }
  // Two lists: A with a1 and a2, B with b1; loaded, both lists opened.
  void twoLists(Kind k) {
    addList(k, QStringLiteral("A"));
    addList(k, QStringLiteral("B"));
    // Kept in the order of insertion: ids[0] is a1, ids[1] is a2 and ids[2] is b1. The tests name
    // the surviving records by these positions.
    ids = {addItem(k, QStringLiteral("A"), QStringLiteral("a1")), addItem(k, QStringLiteral("A"), QStringLiteral("a2")),
           addItem(k, QStringLiteral("B"), QStringLiteral("b1"))};
    load(k);
    window->TreeOf(k)->expandAll();
    // Forgets the load just made, so that a test counts only what its own command causes.
    reloads = {};
  }
  // Gives the list node itself when no item is asked for. The list must exist, as its node is used
  // unchecked. Call it again after a reload instead of keeping the pointer, because the rebuilt
  // tree has new nodes.
  QTreeWidgetItem* node(Kind k, int list, int item = -1) {
    QTreeWidgetItem* root = window->TreeOf(k)->topLevelItem(list);
    return item < 0 ? root : root->child(item);
  }
  void select(Kind k, std::initializer_list<QTreeWidgetItem*> nodes) {
    window->TreeOf(k)->clearSelection();
    for (QTreeWidgetItem* n : nodes) n->setSelected(true);
  }
  // Reads the table and not the tree, so it shows a deletion before any reload. Sorting by ID
  // makes the result comparable with ids, whose records were added in that order.
  QList<qint64> stored(Kind k) {
    QList<qint64> out;
    auto st = catalog()->prepare(QStringLiteral("SELECT ID FROM \"%1\" ORDER BY ID").arg(KindOf(k).itemTable));
    while (st.step()) out << st.int64(0);
    return out;
  }
  // A timeout is reported as a failure but ends only this helper, since a fatal assertion returns
  // from the function it stands in; the calling test goes on.
  void waitForLoaders() { ASSERT_TRUE(waitFor([this] { return loadersIdle(); })); }

  QList<qint64> ids;
  std::array<int, 5> reloads{};
};

}  // namespace

TEST_F(TreeDeletion, SelectedItemsOfEveryTreeGoInOneRoundAndTheTreeIsRebuilt) {
  for (const Texts& t : kTexts) {
    SCOPED_TRACE(KindOf(t.kind).itemTable.toStdString());
    twoLists(t.kind);
    // Items of two lists, the list node A and a node whose record ID is not
    // known yet (a bulk add's before its record is stored).
    auto* pending = new QTreeWidgetItem(QStringList{QStringLiteral("x - new - /p/x.jpg - ")});
    node(t.kind, 1)->addChild(pending);
    select(t.kind, {node(t.kind, 0), node(t.kind, 0, 0), node(t.kind, 1, 0), pending});
    // Drops what the previous kind's round left, or the count of one below would fail from the
    // second kind on.
    notices->messages.clear();
    window->PageControl1->setCurrentIndex(int(t.kind));
    window->DeleteSelectedItems(t.kind);
    ASSERT_EQ(notices->messages.size(), 1u);
    EXPECT_EQ(notices->messages[0].text, QString::fromLatin1(t.question));
    EXPECT_EQ(notices->messages[0].caption, QStringLiteral("Pelmora 7.5"));
    // Of a1, a2 and b1 only a2 was not selected. The selected list node A does not take a2 with
    // it, and the pending node, having no ID, neither stops the round nor deletes a record.
    EXPECT_EQ(stored(t.kind), QList<qint64>{ids[1]});
    waitForLoaders();
    // Two records were deleted, yet the tree is loaded once for the whole round. B stays as an
    // empty list.
    EXPECT_EQ(reloads[size_t(t.kind)], 1);
    EXPECT_EQ(treeShape(t.kind), (QStringList{"A", "  a2", "B"}));
  }
}

TEST_F(TreeDeletion, ListNodesAloneDeleteNothingButReload) {
  twoLists(Kind::Music);
  select(Kind::Music, {node(Kind::Music, 0)});
  // No answer is queued here or in the test above, and the deletions there go through: without a
  // queued answer the question counts as answered with yes.
  window->DeleteSelectedMusic();
  EXPECT_EQ(stored(Kind::Music), ids);
  waitForLoaders();
  EXPECT_EQ(reloads[size_t(Kind::Music)], 1);
}

TEST_F(TreeDeletion, NothingHappensWithoutAYesOrASelection) {
  twoLists(Kind::Video);
  // No node selected: the notice, captioned "Error".
  select(Kind::Video, {});
  window->DeleteSelectedVideos();
  ASSERT_EQ(notices->messages.size(), 1u);
  EXPECT_EQ(notices->messages[0].caption, QStringLiteral("Error"));
  EXPECT_EQ(notices->messages[0].text, QString::fromLatin1(kTexts[1].noSelection));
  // No to the question.
  select(Kind::Video, {node(Kind::Video, 0, 0)});
  // Queued before the command, because the question is asked and answered inside the call.
  notices->answers.push_back(notices::Answer::No);
  window->DeleteSelectedVideos();
  EXPECT_EQ(stored(Kind::Video), ids);
  // An empty tree: not even the notice.
  window->TreeView2->clear();
  // The notice and the question from the two steps above are still recorded and would hide that
  // this step adds none.
  notices->messages.clear();
  window->DeleteSelectedVideos();
  EXPECT_TRUE(notices->messages.empty());
  // Gives a reload started by mistake the chance to report itself before the count is compared
  // with zero.
  QCoreApplication::processEvents();
  EXPECT_EQ(reloads[size_t(Kind::Video)], 0);
}

TEST_F(TreeDeletion, AFailureKeepsEveryRecordAndShowsWhatIsStored) {
  twoLists(Kind::Picture);
  // The second deletion is refused by the file.
  exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON Pictures WHEN old.ID = %1 "
                      "BEGIN SELECT RAISE(ABORT, 'kept by the test'); END")
           .arg(ids[2]));
  select(Kind::Picture, {node(Kind::Picture, 0, 0), node(Kind::Picture, 1, 0)});
  window->DeleteSelectedPictures();
  // a1 is deleted first and b1 then hits the trigger. SQLite's ABORT undoes only the statement
  // that failed, so a1 can be back only if the whole round is undone together.
  EXPECT_EQ(stored(Kind::Picture), ids);
  EXPECT_TRUE(notices->saw(QStringLiteral("kept by the test")));
  waitForLoaders();
  // The tree is loaded even after a failure, so what it shows comes from the table and not from
  // the selection.
  EXPECT_EQ(reloads[size_t(Kind::Picture)], 1);
  EXPECT_EQ(treeShape(Kind::Picture), (QStringList{"A", "  a1", "  a2", "B", "  b1"}));
}

TEST_F(TreeDeletion, ACancelledLoginDeletesNothingAndLeavesTheTree) {
  twoLists(Kind::Sound);
  select(Kind::Sound, {node(Kind::Sound, 0, 0)});
  // Has to follow twoLists(), which needs the catalogue without a login to add its records and
  // load the tree.
  const auto asked = passwordAndCancelledLogins();
  window->DeleteSelectedSounds();
  EXPECT_EQ(*asked, 1);
  // The file is opened anew with its password, past the login prompt that cancels, to count the
  // stored records: a1, a2 and b1 make 3.
  db::Database::closeAll();
  auto d = db::Database::open(folder.catalog(), QStringLiteral("secret"), nullptr);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->scalar(QStringLiteral("SELECT count(*) FROM Sounds")).toInt(), 3);
  QCoreApplication::processEvents();
  EXPECT_EQ(reloads[size_t(Kind::Sound)], 0);
  EXPECT_FALSE(window->Trees->loaderRunning(Kind::Sound));
}

TEST_F(TreeDeletion, DelWithAnyModifierAndBothMenuCommandsDeleteOnTheActivePage) {
  twoLists(Kind::Sound);
  // The menu commands are given no kind, so the active page decides which tree they act on.
  window->PageControl1->setCurrentIndex(int(Kind::Sound));
  // Shift+Del is also the backup command's key: on a focused tree it deletes.
  select(Kind::Sound, {node(Kind::Sound, 0, 0)});
  QTest::keyClick(window->TreeView4, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_TRUE(notices->saw(QString::fromLatin1(kTexts[3].question)));
  // The three rounds use up the list step by step: a1 goes here and leaves a2 and b1, the first
  // menu command takes b1, and the second takes a2, by then the only item.
  EXPECT_EQ(stored(Kind::Sound), (QList<qint64>{ids[1], ids[2]}));
  EXPECT_TRUE(requests.of<windows::BackupRequest>().empty());
  // The next selection must be made on the rebuilt tree; nodes picked earlier would be replaced
  // under it.
  waitForLoaders();
  window->TreeView4->expandAll();
  select(Kind::Sound, {node(Kind::Sound, 1, 0)});
  window->Action(QStringLiteral("mnuRemoveFilesfromtheDatabase1"))->trigger();
  EXPECT_EQ(stored(Kind::Sound), QList<qint64>{ids[1]});
  waitForLoaders();
  window->TreeView4->expandAll();
  select(Kind::Sound, {node(Kind::Sound, 0, 0)});
  window->Action(QStringLiteral("mnuDeleteSelectedFileFromPhotoAlbum1"))->trigger();
  EXPECT_TRUE(stored(Kind::Sound).isEmpty());
}

// ---------------------------------------------------------------- drops

TEST_F(TreeDeletion, OnlyTheExplorersFileListDropsFilesOnATree) {
  // An explorer window as its opener hands it back, with its file list.
  auto* explorer = new QWidget;
  auto* files = new QListView(explorer);
  files->setObjectName(QStringLiteral("PTShellList1"));
  auto* other = new QListView(explorer);
  windows::registerOpener<windows::ExplorerRequest>([explorer](const windows::ExplorerRequest&) { return explorer; });
  testing_support::RecordedRequests opening([](const windows::Request& r) {
    return std::holds_alternative<windows::ExplorerRequest>(r);
  });
  windows::open(windows::ExplorerRequest{});
  // The opener holds a pointer to the explorer, which is deleted at the end of the test, so it
  // must not stay registered.
  windows::removeOpener<windows::ExplorerRequest>();
  QWidget stranger;
  stranger.setObjectName(QStringLiteral("PTShellList1"));

  CatalogTrees* trees = window->Trees;
  AppGlobals.FindWindowOpen = true;
  // Three things are needed together: the open flag, the list's object name and a place inside the
  // explorer's window. Each refusal below lacks at least one of them.
  EXPECT_TRUE(trees->AcceptsDrop(files));
  EXPECT_FALSE(trees->AcceptsDrop(other));
  EXPECT_FALSE(trees->AcceptsDrop(&stranger));  // same name, not in the explorer
  EXPECT_FALSE(trees->AcceptsDrop(window->TreeView1));
  EXPECT_FALSE(trees->AcceptsDrop(nullptr));
  AppGlobals.FindWindowOpen = false;
  EXPECT_FALSE(trees->AcceptsDrop(files));
  EXPECT_FALSE(trees->DropFiles(Kind::Music, files));

  // Each drop starts the tree's bulk add, a second one while the first runs too.
  AppGlobals.FindWindowOpen = true;
  EXPECT_TRUE(trees->DropFiles(Kind::Music, files));
  EXPECT_TRUE(trees->DropFiles(Kind::Music, files));
  const auto adds = opening.of<windows::BulkAddRequest>();
  // Exactly two also shows that the drop refused while the flag was off asked for no bulk add.
  ASSERT_EQ(adds.size(), 2u);
  EXPECT_EQ(adds[0].kind, Kind::Music);

  // A drop event from anywhere else (here: no drag source at all) is refused.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(folder.file(QStringLiteral("a.jpg")))});
  QWidget* viewport = window->TreeView3->viewport();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // Sent to the viewport, where a scroll area receives its drag events. The open flag is still on,
  // so the missing source alone causes the refusal.
  QCoreApplication::sendEvent(viewport, &enter);
  EXPECT_FALSE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &drop);
  EXPECT_FALSE(drop.isAccepted());
  EXPECT_EQ(opening.of<windows::BulkAddRequest>().size(), 2u);
  AppGlobals.FindWindowOpen = false;
  delete explorer;
}
