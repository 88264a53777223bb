// The editor's tree rules (moves, deletes, read-back texts) and the walks
// over the main window's catalogue trees that fill it.
#include "SlideShowFixture.h"

#include "browse/SlideShowTree.h"

namespace {

QStringList texts(const QTreeWidgetItem* parent) {
  QStringList out;
  for (int i = 0; i < parent->childCount(); ++i) out << parent->child(i)->text(0);
  return out;
}

// Builds seven nodes: the two group roots, three pictures and two audio files. Reset comes first
// because the add calls put their nodes under those roots. An audio node's path differs from its
// text by "/m/", so a test can tell which of the two was read back.
QTreeWidget* showTree(QTreeWidget& t) {
  slidetree::Reset(&t);
  for (const char* p : {"p1", "p2", "p3"}) slidetree::AddPicture(&t, QString::fromLatin1(p), 1, QString::fromLatin1(p));
  for (const char* a : {"a1", "a2"}) slidetree::AddAudio(&t, QString::fromLatin1(a), 2, QStringLiteral("/m/") + a);
  return &t;
}

TEST(SlideShowTree, MovesStayInsideTheirGroup) {
  // The node is named by its text, up gives the direction, and moves is the expected return value.
  // Both groups are listed after each move, so a node that slipped into the other group shows up
  // as well.
  struct Case {
    const char* node;
    bool up;
    bool moves;
    QStringList pictures;
    QStringList audio;
  };
  const Case cases[] = {
      {"p3", false, false, {"p1", "p2", "p3"}, {"a1", "a2"}},  // the last stays
      {"p2", false, true, {"p1", "p3", "p2"}, {"a1", "a2"}},   // the last but one becomes last
      {"p1", true, false, {"p1", "p2", "p3"}, {"a1", "a2"}},   // the first stays
      {"a1", true, false, {"p1", "p2", "p3"}, {"a1", "a2"}},   // never into the pictures
      {"a2", true, true, {"p1", "p2", "p3"}, {"a2", "a1"}},
      {"Audio", true, false, {"p1", "p2", "p3"}, {"a1", "a2"}},
      {"Pictures", false, false, {"p1", "p2", "p3"}, {"a1", "a2"}},
  };
  for (const Case& c : cases) {
    // A fresh tree for each case keeps the moves from adding up.
    QTreeWidget t;
    showTree(t);
    // The recursive match looks at every depth, which lets the table name the roots "Pictures" and
    // "Audio" as well as their children.
    QTreeWidgetItem* node = t.findItems(QString::fromLatin1(c.node), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_TRUE(node) << c.node;
    const bool moved = c.up ? slidetree::MoveUp(&t, node) : slidetree::MoveDown(&t, node);
    EXPECT_EQ(moved, c.moves) << c.node;
    EXPECT_EQ(texts(slidetree::PicturesRoot(&t)), c.pictures) << c.node;
    EXPECT_EQ(texts(slidetree::AudioRoot(&t)), c.audio) << c.node;
    // A move that succeeds must leave the moved node current. Nothing is asked of the current item
    // after a refused move.
    if (moved) {
      EXPECT_EQ(t.currentItem(), node);
    }
  }
  // A moved audio node keeps its path.
  QTreeWidget t;
  showTree(t);
  // Both audio entries carry the ID 2, so it is the paths that prove the order after the move.
  slidetree::MoveDown(&t, slidetree::AudioRoot(&t)->child(0));
  EXPECT_EQ(slidetree::Audio(&t), (std::vector<SlideShowItem>{{"/m/a2", 2}, {"/m/a1", 2}}));
}

TEST(SlideShowTree, DeletingARootIsIgnored) {
  QTreeWidget t;
  showTree(t);
  // A root and a null node are both refused with false and leave the tree as it is.
  EXPECT_FALSE(slidetree::Delete(&t, slidetree::PicturesRoot(&t)));
  EXPECT_FALSE(slidetree::Delete(&t, nullptr));
  EXPECT_TRUE(slidetree::Delete(&t, slidetree::AudioRoot(&t)->child(1)));
  // Seven nodes less the one deleted; the two roots are part of the count.
  EXPECT_EQ(slidetree::NodeCount(&t), 6);
  EXPECT_EQ(texts(slidetree::AudioRoot(&t)), QStringList{"a1"});
}

TEST(SlideShowTree, ReadBackTexts) {
  // Only "/p/a.jpg" has a description, so the second picture shows the replacement text. The parts
  // are file name, description, full path and ID joined by " - ", but a path without a folder
  // gives the bare name. An audio text repeats the file name where a picture has its description.
  const QHash<QString, QString> descs{{"/p/a.jpg", "At the sea"}};
  EXPECT_EQ(slidetree::PictureNodeText({"/p/a.jpg", 4}, descs), QStringLiteral("a.jpg - At the sea - /p/a.jpg - 4"));
  EXPECT_EQ(slidetree::PictureNodeText({"/p/b.jpg", 5}, descs),
            QStringLiteral("b.jpg - No Description Found - /p/b.jpg - 5"));
  EXPECT_EQ(slidetree::PictureNodeText({"b.jpg", 5}, descs), QStringLiteral("b.jpg"));
  EXPECT_EQ(slidetree::AudioNodeText({"C:\\Music\\x.mp3", 9}), QStringLiteral("x.mp3 - x.mp3 - C:\\Music\\x.mp3 - 9"));
}

TEST(SlideShowTree, SelectButtonChecks) {
  struct Case {
    // The rule depends on the kind. In these cases a picture needs a selection even with 5 nodes,
    // a video needs one node, and music and sound need three whether or not something is selected.
    // A document is refused even with 9 nodes and a selection.
    Kind kind;
    int nodes;
    bool selection;
    bool allowed;
  };
  const Case cases[] = {
      {Kind::Picture, 5, false, false}, {Kind::Picture, 5, true, true},  {Kind::Video, 0, true, false},
      {Kind::Video, 1, false, true},    {Kind::Music, 2, true, false},   {Kind::Music, 3, false, true},
      {Kind::Sound, 2, true, false},    {Kind::Sound, 3, true, true},    {Kind::Document, 9, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(slidetree::SelectAllowed(c.kind, c.nodes, c.selection), c.allowed) << int(c.kind) << ' ' << c.nodes;
}

class CatalogWalkTest : public SlideShowFixture {};

TEST_F(CatalogWalkTest, PathsAndIdsComeFromItemDataNotFromTheText) {
  FakeCatalogHost host;
  // The list name contains a dash and begins with the name of the other list, "2004", and the
  // first item's text contains " - ". Cutting the node texts apart at dashes would give wrong
  // names and paths.
  QTreeWidgetItem* trip = host.addList(Kind::Picture, QStringLiteral("2004-Trip"));
  host.addItem(trip, QStringLiteral("Artist - Title"), QStringLiteral("/p/Artist - Title.jpg"), 11);
  host.addItem(trip, QStringLiteral("b"), QStringLiteral("/p/b.jpg"), 12);
  host.addItem(host.addList(Kind::Picture, QStringLiteral("2004")), QStringLiteral("c"), QStringLiteral("/p/c.jpg"), 13);

  // The list is asked for in another case and must still be found. Two items, not three, show that
  // the picture under "2004" was left out.
  const auto items = slidetree::ListItems(host.trees[0], QStringLiteral("2004-trip"));
  ASSERT_EQ(items.size(), 2u);
  QTreeWidget show;
  slidetree::Reset(&show);
  // The return value is the number of nodes added, here both items.
  EXPECT_EQ(slidetree::AddCatalogItems(&show, Kind::Picture, items), 2);
  EXPECT_EQ(slidetree::Pictures(&show),
            (std::vector<SlideShowItem>{{"/p/Artist - Title.jpg", 11}, {"/p/b.jpg", 12}}));
  EXPECT_TRUE(slidetree::ListItems(host.trees[0], QStringLiteral("Nowhere")).empty());
  // Documents add nothing.
  EXPECT_EQ(slidetree::AddCatalogItems(&show, Kind::Document, items), 0);
}

TEST_F(CatalogWalkTest, SelectedItemsInTreeOrderWithoutListNodes) {
  FakeCatalogHost host;
  QTreeWidgetItem* list = host.addList(Kind::Music, QStringLiteral("Rock"));
  auto* x = host.addItem(list, QStringLiteral("x"), QStringLiteral("/m/x.mp3"), 1);
  auto* y = host.addItem(list, QStringLiteral("y"), QStringLiteral("/m/y.mp3"), 2);
  // The nodes are selected in the order y, list, x. The expected result is x, y, so it follows the
  // tree and not the order of selecting, and the list node is dropped.
  y->setSelected(true);
  list->setSelected(true);
  x->setSelected(true);
  const auto selected = slidetree::SelectedItems(host.trees[2]);
  EXPECT_EQ(selected, (std::vector<QTreeWidgetItem*>{x, y}));
  // A node without a path in its data finds it through its record.
  const qint64 id = database->exec(QStringLiteral("INSERT INTO Music (MusicList, MusicName, MusicPathName) VALUES "
                                                  "('Rock', 'z', '/m/z.mp3')"))
                        ? database->lastInsertId()
                        : -1;
  // This node is made with text only and does not go through addItem as the others do, so no path
  // was put into its item data.
  auto* z = new QTreeWidgetItem(list, {ItemNodeText("z", "d", "/m/z.mp3", id)});
  EXPECT_EQ(slidetree::CatalogItemPath(Kind::Music, z), QStringLiteral("/m/z.mp3"));
}

}  // namespace
