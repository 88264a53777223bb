/*
 * Drives clicks and double-clicks on the trees of a main window that these tests do not show, and
 * checks which window each one asks for. Rows go into the catalogue first, the loaders then build
 * the trees from them, and a double-click ends as an entry in requests or leaves it unchanged.
 * What a click selects is read back from the window's Selected ids and from AppGlobals. The last
 * two tests cover reopening the saved last item, called directly and at the end of the picture
 * load.
 */
#include "MainWindowFixture.h"

#include "core/FileTypes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>

using namespace mainwindow_test;
using testing_support::requestIndex;

namespace {

class Opening : public MainWindowFixture {
 protected:
  void SetUp() override {
    // The base creates the window, so it runs first. The flag is cleared by hand afterwards
    // because the trees are loaded here without a showing; while it is set, double-clicks open
    // nothing.
    MainWindowFixture::SetUp();
    StartingUp = false;  // as after the first showing
  }
  // A list node opened, as the user opens it to reach its items.
  QTreeWidgetItem* list(Kind k, int i) {
    // An index with no list gives null, which is passed on; callers that go straight on to child()
    // need the list to exist.
    QTreeWidgetItem* node = window->TreeOf(k)->topLevelItem(i);
    if (node) node->setExpanded(true);
    return node;
  }
  // A click, then the double-click, as the mouse delivers them.
  void doubleClick(Kind k, QTreeWidgetItem* node) {
    // NodeSelected is given only the kind, not the node, so the tree's current item has to be set
    // before it runs.
    window->TreeOf(k)->setCurrentItem(node);
    window->NodeSelected(k);
    window->TreeDblClick(k, node);
  }
  QString touch(const QString& name) {
    const QString path = folder.file(name);
    // Opening for writing creates the file but not its parent folders, and names such as
    // media/a.mp4 need one.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return path;
  }
};

}  // namespace

TEST_F(Opening, ClickMakesTheListCurrentAndRemembersTheItem) {
  addList(Kind::Picture, QStringLiteral("Trips - 2026"));  // a name holding the separator
  // The item names its list in another case than the list row does. It must still appear under
  // that list, and the current album must take the list's own spelling.
  const qint64 id = addItem(Kind::Picture, QStringLiteral("trips - 2026"), QStringLiteral("Lake"));
  addList(Kind::Video, QStringLiteral("Films"));
  loadAll();
  QTreeWidgetItem* item = list(Kind::Picture, 0)->child(0);
  window->TreeView1->setCurrentItem(item);
  window->AlbumNodeSelected();
  EXPECT_EQ(AppGlobals.CurrentAlbum, QStringLiteral("Trips - 2026"));
  EXPECT_EQ(window->Label1->text(), QStringLiteral("Trips - 2026"));
  EXPECT_EQ(window->SelectedPictureId, id);
  EXPECT_EQ(window->FindAlbumNode(QStringLiteral("TRIPS - 2026")), 0);
  // An empty tree: nothing happens.
  window->TreeView3->clear();
  AppGlobals.CurrentMusicList = QStringLiteral("kept");
  window->MusicNodeSelected();
  EXPECT_EQ(AppGlobals.CurrentMusicList, QStringLiteral("kept"));
}

TEST_F(Opening, DoubleClicksDoNothingBeforeTheFirstShowingHasFinished) {
  // No list row is added: the load supplies Photo Album 1 by itself when there are no albums, so
  // the item has to carry exactly that name to be found under node 0.
  const qint64 id = addItem(Kind::Picture, QStringLiteral("Photo Album 1"), QStringLiteral("P"));
  loadAll();
  StartingUp = true;
  doubleClick(Kind::Picture, list(Kind::Picture, 0)->child(0));
  EXPECT_TRUE(requests.empty());
  StartingUp = false;
  doubleClick(Kind::Picture, list(Kind::Picture, 0)->child(0));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].is<windows::PictureRequest>());
  EXPECT_EQ(requests[0].openPictureId, id);
  EXPECT_TRUE(requests[0].currentFile.isEmpty());
}

TEST_F(Opening, ItemDoubleClicksReachTheRightWindow) {
  const qint64 video = addItem(Kind::Video, QStringLiteral("Video Play List 1"), QStringLiteral("v"), QStringLiteral("/m/a.mp4"));
  addItem(Kind::Music, QStringLiteral("Music Play List 1"), QStringLiteral("m"), QStringLiteral("/m/b.mp3"));
  addItem(Kind::Sound, QStringLiteral("Sound Play List 1"), QStringLiteral("s"), QStringLiteral("/m/noext"));
  addItem(Kind::Document, QStringLiteral("Document List 1"), QStringLiteral("d"), QStringLiteral("/docs/a.txt"));
  addItem(Kind::Document, QStringLiteral("Document List 1"), QStringLiteral("e"), QStringLiteral("/home/x.com/notes.txt"));
  const qint64 gone = addItem(Kind::Music, QStringLiteral("Music Play List 1"), QStringLiteral("n"), QStringLiteral("/m/c.mp3"));
  loadAll();
  list(Kind::Music, 0);  // its items shown before one of them goes
  // The node stays in the tree without its record, so its double-click meets an id that has no
  // path.
  exec(QStringLiteral("DELETE FROM Music WHERE ID = ?"), {gone});

  doubleClick(Kind::Video, list(Kind::Video, 0)->child(0));
  doubleClick(Kind::Music, list(Kind::Music, 0)->child(0));
  doubleClick(Kind::Music, list(Kind::Music, 0)->child(1));  // record gone: nothing
  doubleClick(Kind::Sound, list(Kind::Sound, 0)->child(0));  // no extension: nothing
  doubleClick(Kind::Document, list(Kind::Document, 0)->child(0));
  // Checked between the two documents, because the second double-click sets the flag anew.
  EXPECT_FALSE(FileTypeFlags.IsBrowserFile);
  doubleClick(Kind::Document, list(Kind::Document, 0)->child(1));
  EXPECT_TRUE(FileTypeFlags.IsBrowserFile);  // ".com" anywhere in the path
  // Six item double-clicks give four requests: video, music and two documents.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_TRUE(requests[0].is<windows::PlayerRequest>());
  EXPECT_EQ(requests[0].currentFile, QStringLiteral("/m/a.mp4"));
  EXPECT_TRUE(requests[1].is<windows::PlayerRequest>());
  EXPECT_EQ(requests[1].currentFile, QStringLiteral("/m/b.mp3"));
  EXPECT_TRUE(requests[2].is<windows::DocumentRequest>());
  EXPECT_EQ(requests[2].currentFile, QStringLiteral("/docs/a.txt"));
  EXPECT_TRUE(requests[3].is<windows::DocumentRequest>());
  EXPECT_EQ(window->SelectedVideoId, video);
  // Selecting happens before the path is looked up, so the id of the deleted record is kept
  // although nothing opened.
  EXPECT_EQ(window->SelectedMusicId, gone);  // the last one clicked
  // List nodes of albums and documents open nothing.
  doubleClick(Kind::Picture, list(Kind::Picture, 0));
  doubleClick(Kind::Document, list(Kind::Document, 0));
  EXPECT_EQ(requests.size(), 4u);
}

TEST_F(Opening, PlayingAWholeList) {
  const QString a = touch(QStringLiteral("media/a.mp4")), b = touch(QStringLiteral("media/b.mp4"));
  addList(Kind::Video, QStringLiteral("Trips"));
  addList(Kind::Video, QStringLiteral("Empty"));
  addItem(Kind::Video, QStringLiteral("Trips"), QStringLiteral("1"), a);
  const qint64 gone = addItem(Kind::Video, QStringLiteral("Trips"), QStringLiteral("2"), QStringLiteral("/gone.mp4"));
  addItem(Kind::Video, QStringLiteral("Trips"), QStringLiteral("3"), b);
  loadAll();
  exec(QStringLiteral("DELETE FROM Videos WHERE ID = ?"), {gone});
  window->ListBox1->addItem(QStringLiteral("earlier queue"));

  // No: nothing changes.
  notices->answers.push_back(notices::Answer::No);
  // Lists are ordered by name: Empty is node 0 and Trips node 1, though Trips was added first. The
  // answer is queued beforehand because the question is asked during the double-click.
  doubleClick(Kind::Video, list(Kind::Video, 1));
  ASSERT_EQ(notices->messages.size(), 1u);
  EXPECT_EQ(notices->messages[0].text, QStringLiteral("Do you want Play the entire List - Trips ?"));
  EXPECT_EQ(window->ListBox1->count(), 1);
  EXPECT_FALSE(AppGlobals.PlayListRunning);

  // An empty list plays nothing.
  notices->answers.push_back(notices::Answer::Yes);
  doubleClick(Kind::Video, list(Kind::Video, 0));
  // Yes clears the earlier queue even when the list has nothing to put in its place.
  EXPECT_EQ(window->ListBox1->count(), 0);
  EXPECT_FALSE(AppGlobals.PlayListRunning);
  EXPECT_TRUE(requests.empty());

  notices->answers.push_back(notices::Answer::Yes);
  doubleClick(Kind::Video, list(Kind::Video, 1));
  ASSERT_EQ(window->ListBox1->count(), 2);  // the deleted record is left out
  EXPECT_EQ(window->ListBox1->item(0)->text(), a);
  EXPECT_EQ(window->ListBox1->item(1)->text(), b);
  EXPECT_TRUE(AppGlobals.PlayListRunning);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].is<windows::PlayerRequest>());
  // Only the first file is requested; the second waits in ListBox1.
  EXPECT_EQ(requests[0].currentFile, a);
}

TEST_F(Opening, WhileAListPlaysMusicAndSoundsWaitVideosDoNot) {
  addItem(Kind::Music, QStringLiteral("Music Play List 1"), QStringLiteral("m"), QStringLiteral("/m/b.mp3"));
  addItem(Kind::Sound, QStringLiteral("Sound Play List 1"), QStringLiteral("s"), QStringLiteral("/m/s.wav"));
  addItem(Kind::Video, QStringLiteral("Video Play List 1"), QStringLiteral("v"), QStringLiteral("/m/v.mp4"));
  loadAll();
  AppGlobals.PlayListRunning = true;
  doubleClick(Kind::Music, list(Kind::Music, 0)->child(0));
  doubleClick(Kind::Sound, list(Kind::Sound, 0)->child(0));
  doubleClick(Kind::Sound, list(Kind::Sound, 0));
  window->SShowBtnClick();
  EXPECT_TRUE(requests.empty());
  // They are refused silently: the sound list does not even ask whether to play it.
  EXPECT_TRUE(notices->messages.empty());
  doubleClick(Kind::Video, list(Kind::Video, 0)->child(0));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].is<windows::PlayerRequest>());
}

TEST_F(Opening, RestoreLastItem) {
  const QString welcome = touch(QStringLiteral("Help/Welcome.htm"));
  const QString dashed = touch(QStringLiteral("music/Artist - Song.mp3"));
  // One saved text and what reopening it must request; an empty file means the path is not
  // checked. The rows cover a Welcome.htm from another folder, replaced by the one in this
  // program's Help folder, a missing file with the explorer wanted, an existing file whose name
  // holds the separator, a picture record, and nothing saved. In the record text the name itself
  // holds " - ", so the id 17 has to be taken from the end.
  struct Case {
    QString saved;
    bool explorer;
    std::vector<size_t> expected;
    QString file;
  } cases[] = {
      {QStringLiteral("/elsewhere/docs/Welcome.htm"), false, {requestIndex<windows::DocumentRequest>()}, welcome},
      {QStringLiteral("/no/such/file.jpg"), true, {requestIndex<windows::ExplorerRequest>()}, {}},
      {dashed, false, {requestIndex<windows::PlayerRequest>()}, dashed},
      {QStringLiteral("Lake - Morning - /p/lake.jpg - 17"), false, {requestIndex<windows::PictureRequest>()}, {}},
      {QString(), false, {}, {}},
  };
  for (const Case& c : cases) {
    requests.clear();
    window->LastViewedItem = c.saved;
    AppGlobals.ExplorerAtStart = c.explorer;
    window->RestoreLastItem();
    EXPECT_EQ(requests.indexes(), c.expected) << c.saved.toStdString();
    // A failed EXPECT does not stop the test, so the size is checked again before indexing.
    if (!c.file.isEmpty() && !requests.empty()) {
      EXPECT_EQ(requests[0].currentFile, c.file);
    }
    EXPECT_FALSE(AppGlobals.OpenFromFile);
  }
  // Set by the picture record's row and left alone by the empty one after it.
  EXPECT_EQ(AppGlobals.OpenPictureID, 17);
}

TEST_F(Opening, TheAlbumLoaderReopensTheLastItemWhenDone) {
  const QString doc = touch(QStringLiteral("notes.txt"));
  window->LastViewedItem = doc;
  // The videos finish loading first, to show that only the picture load reopens the item.
  load(Kind::Video);
  EXPECT_TRUE(requests.empty());
  load(Kind::Picture);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].is<windows::DocumentRequest>());
  EXPECT_FALSE(AppGlobals.AlbumLoaderBusy);
}
