// Files picked with the mouse in the explorer go into the current album or
// list: through the main window's Add button and by dragging them onto a
// catalogue tree, with the real main window, explorer and catalogue.

#include "MainWindowFixture.h"
#include "ProgramOnScreen.h"

#include "browse/BulkAdd.h"
#include "browse/ExplorerWindow.h"
#include "browse/ExplorerViews.h"
#include "catalogue/RecordForm.h"
#include "core/ExplorerFiles.h"
#include "shell/Startup.h"
#include "platform/StyledWidgets.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace mainwindow_test;

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join("|").toStdString() << ']'; }

namespace {

class ExplorerAdd : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWindows();
    for (const char* name : {"a.jpg", "b.jpg"}) writeJpeg(files.filePath(QLatin1String(name)));
    QFile text(files.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("x");
  }
  void TearDown() override {
    windows::destroyForms();
    AppGlobals = TGlobals{};
  }

  static void writeJpeg(const QString& path) {
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path, "JPG"));
  }

  // The program as main starts it, then the explorer on the files through
  // the main window's Find button, once it lists count items (by default
  // the files in the test's folder).
  TMDIChild8* start(const QString& folder = {}, int filter = 37, int count = -1) {
    windows::createForms();
    if (!Tessary1) return nullptr;
    Tessary1->resize(1200, 800);
    Tessary1->show();
    if (!waitFor([] { return !Tessary1->Trees->anyLoaderRunning(); })) return nullptr;
    AppGlobals.ExplorerFolder = folder.isEmpty() ? files.path() : folder;
    AppGlobals.FilterIndex = filter;
    AppGlobals.ShowStartTips = false;
    QTest::mouseClick(Tessary1->Button(QStringLiteral("TSearchBtn")), Qt::LeftButton);
    const qsizetype listed = count >= 0 ? count : QDir(files.path()).entryList(QDir::Files).size();
    if (!MDIChild8 || !waitFor([&] { return !MDIChild8->loading() && MDIChild8->count() == listed; })) return nullptr;
    return MDIChild8;
  }

  // A click (or a double click) on the item's picture in the list as it is
  // shown now.
  static void click(TMDIChild8* w, const QString& caption, Qt::KeyboardModifiers keys = {}, bool twice = false) {
    QAbstractItemView* view = w->Shell->currentView();
    for (int i = 0; i < w->count(); ++i) {
      if (w->caption(i) != caption) continue;
      // Kept through a sort of the list that may still come.
      const QPersistentModelIndex item = w->Shell->item(i);
      ASSERT_TRUE(waitFor([&] { return view->visualRect(item).isValid(); })) << qPrintable(caption);
      const QPoint at = view->visualRect(item).center();
      QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, at);
      if (twice) {
        // The second press of a double click, and its release.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, keys, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, keys, at);
      }
      return;
    }
    FAIL() << "not listed: " << qPrintable(caption);
  }

  // The texts of the reports the adds showed.
  QStringList reports() {
    QStringList out;
    for (const auto& m : notices->messages)
      if (m.caption == QLatin1String("Process Finished! ")) out << m.text;
    return out;
  }
  static QStringList albumItems() { return listItems(Kind::Picture); }
  // The items of the first list node of the kind's tree.
  static QStringList listItems(Kind k) {
    QStringList out;
    QTreeWidgetItem* album = Tessary1->TreeOf(k)->topLevelItem(0);
    FillListNode(album);
    for (int i = 0; i < album->childCount(); ++i) out << NodeTextListName(album->child(i)->text(0));
    out.sort();  // in the order the explorer listed them, which may still be sorting itself
    return out;
  }

  testing_support::TempProgramFolder folder;
  testing_support::InstalledNotices notices;
  QTemporaryDir files;
};

}  // namespace

TEST_F(ExplorerAdd, AFileClickedInTheIconsGoesInWithTheAddButton) {
  TMDIChild8* w = start();
  ASSERT_TRUE(w);
  QTest::mouseClick(w->IconsLargBtn, Qt::LeftButton);
  click(w, "a.jpg");
  // The click made the explorer the active window, which the Add button asks.
  ASSERT_EQ(Tessary1->MdiArea()->activeSubWindow()->widget(), w);
  QTest::mouseClick(Tessary1->Button(QStringLiteral("TAddAlbBtn")), Qt::LeftButton);
  ASSERT_TRUE(waitFor([] { return BulkAddsPending() == 0; }));
  EXPECT_EQ(reports(), QStringList{"1 Pictures Added to Photo Album - Photo Album 1."});
  EXPECT_EQ(albumItems(), QStringList{"a.jpg"});
}

// The drag itself cannot run on the offscreen platform (its drag ends at
// once, and a drop event has a source only inside a running drag): the
// list's own drag data for the pick, then the drop as the album tree takes
// it from the list.
TEST_F(ExplorerAdd, FilesClickedInTheListGoInWhenDroppedOnTheAlbumTree) {
  TMDIChild8* w = start();
  ASSERT_TRUE(w);
  QTest::mouseClick(w->IconListBtn, Qt::LeftButton);
  click(w, "a.jpg");
  click(w, "b.jpg", Qt::ControlModifier);
  QAbstractItemView* view = w->Shell->currentView();
  std::unique_ptr<QMimeData> dragged(view->model()->mimeData(view->selectionModel()->selectedIndexes()));
  ASSERT_TRUE(dragged);
  EXPECT_EQ(ExplorerDragFiles(dragged.get()), QStringList({files.filePath("a.jpg"), files.filePath("b.jpg")}));

  ASSERT_TRUE(Tessary1->Trees->DropFiles(Kind::Picture, view));
  ASSERT_TRUE(waitFor([] { return BulkAddsPending() == 0; }));
  EXPECT_EQ(reports(), QStringList{"2 Pictures Added to Photo Album - Photo Album 1."});
  EXPECT_EQ(albumItems(), QStringList({"a.jpg", "b.jpg"}));
}

// Files picked with the mouse and dragged with it onto a catalogue tree go
// into the tree's current list: from each of the four styles of the list,
// onto each of the five trees. The drag runs the X server's own drag loop,
// so the test runs again on a screen of its own, the pointer moved there as
// a hand moves it (xdotool).
TEST_F(ExplorerAdd, FilesDraggedFromEveryStyleOntoEachTreeGoIntoItsList) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    testing_support::ProgramOnScreen screen;
    if (!screen.unavailable().isEmpty()) GTEST_SKIP() << screen.unavailable().toStdString();
    QString output;
    EXPECT_EQ(screen.runThisTest(&output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
    return;
  }
  for (const char* name : {"c.avi", "d.mpg", "e.mp3", "f.mid", "g.wav", "h.au", "i.pdf"}) {
    QFile f(files.filePath(QLatin1String(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  TMDIChild8* w = start();
  ASSERT_TRUE(w);
  // Room for the list beside the trees, and the list in its final order
  // (the names are in alphabetical order).
  Tessary1->resize(1260, 740);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Tessary1));
  ASSERT_TRUE(waitFor([&] {
    QStringList listed;
    for (int i = 0; i < w->count(); ++i) listed << w->caption(i);
    QStringList ordered = listed;
    ordered.sort(Qt::CaseInsensitive);
    return Tessary1->width() == 1260 && listed == ordered;
  }));

  const struct {
    GlowButton* style;
    Kind tree;
    QStringList picked;  // the first is pressed for the drag
    QString report;
  } drops[] = {
      {w->IconsLargBtn, Kind::Picture, {"a.jpg", "b.jpg"},
       "2 Pictures Added to Photo Album - " + AppGlobals.CurrentAlbum + "."},
      {w->IconsSmallBtn, Kind::Video, {"d.mpg", "c.avi"},
       "2 Videos Added to Current Video Play List - " + AppGlobals.CurrentVideoList + "."},
      {w->IconListBtn, Kind::Music, {"e.mp3", "f.mid"},
       "2 Music Files Added to Music Play List - " + AppGlobals.CurrentMusicList + "."},
      {w->IconReportBtn, Kind::Sound, {"h.au", "g.wav"},
       "2 Sounds Added to Sound Play List - " + AppGlobals.CurrentSoundList + "."},
      {w->IconsSmallBtn, Kind::Document, {"notes.txt", "i.pdf"},
       "2 Documents Added to Document List - " + AppGlobals.CurrentDocList + "."},
  };
  // The X server's pointer and keys, as a hand works them (xdotool): the
  // event loop runs meanwhile, and the drag's own loop within it.
  const auto xdotool = [](const QStringList& args) {
    QProcess hand;
    hand.start(QStringLiteral("xdotool"), args);
    return hand.waitForStarted() && waitFor([&] { return hand.state() == QProcess::NotRunning; }, 30000) &&
           hand.exitStatus() == QProcess::NormalExit && hand.exitCode() == 0;
  };
  const auto at = [](const QPoint& p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
  for (const auto& drop : drops) {
    SCOPED_TRACE(drop.report.toStdString());
    QTest::mouseClick(drop.style, Qt::LeftButton);
    QTest::mouseClick(Tessary1->Button(QStringLiteral("PageButton%1").arg(int(drop.tree) + 1)), Qt::LeftButton);
    ASSERT_EQ(Tessary1->ActiveKind(), drop.tree);
    QAbstractItemView* view = w->Shell->currentView();
    const auto onScreen = [&](const QString& caption) {
      for (int i = 0; i < w->count(); ++i)
        if (w->caption(i) == caption) {
          const QModelIndex item = w->Shell->item(i);
          EXPECT_TRUE(waitFor([&] { return view->visualRect(item).isValid(); })) << qPrintable(caption);
          view->scrollTo(item);
          return view->viewport()->mapToGlobal(view->visualRect(item).center());
        }
      ADD_FAILURE() << "not listed: " << qPrintable(caption);
      return QPoint();
    };
    // Picked with the mouse: a click, then Ctrl and a click.
    const QPoint from = onScreen(drop.picked[0]);
    const QPoint second = onScreen(drop.picked[1]);
    ASSERT_TRUE(xdotool(QStringList{"mousemove"} + at(from) + QStringList{"click", "1", "sleep", "0.2", "mousemove"} +
                        at(second) + QStringList{"keydown", "ctrl", "click", "1", "keyup", "ctrl", "sleep", "0.6"}));
    ASSERT_TRUE(waitFor([&] {
      QStringList picked;
      for (int i = 0; i < w->count(); ++i)
        if (w->isSelected(i)) picked << w->caption(i);
      return picked.size() == 2 && picked.contains(drop.picked[0]) && picked.contains(drop.picked[1]);
    }));

    // Pressed on the first, moved in steps over the tree, let go there.
    QTreeWidget* tree = Tessary1->TreeOf(drop.tree);
    const QPoint to = tree->viewport()->mapToGlobal(tree->viewport()->rect().center());
    QStringList hand = QStringList{"mousemove"} + at(from) + QStringList{"sleep", "0.2", "mousedown", "1"};
    for (int step = 1; step <= 12; ++step)
      hand += QStringList{"sleep", "0.05", "mousemove"} + at(from + (to - from) * step / 12);
    hand += QStringList{"sleep", "0.3", "mousemove"} + at(to + QPoint(2, 2)) + QStringList{"sleep", "0.3", "mouseup", "1"};
    const qsizetype before = reports().size();
    ASSERT_TRUE(xdotool(hand));
    waitFor([&] { return reports().size() > before && BulkAddsPending() == 0; }, 8000);
    EXPECT_EQ(reports().mid(before), QStringList{drop.report});
    QStringList expected = drop.picked;
    expected.sort();
    EXPECT_EQ(listItems(drop.tree), expected);
  }
}

// The record form the Add button shows lists the records the add made, the
// first of them current; the explorer's add-all of another folder then
// shows its records in the form that is still up, the first of them current.
TEST_F(ExplorerAdd, TheRecordFormShowsTheRecordsEachAddMade) {
  QDir root(files.path());
  ASSERT_TRUE(root.mkpath("pics/trip"));
  for (const char* name : {"pics/photo.jpg", "pics/photo2.jpg", "pics/other.jpg", "pics/trip/tide1.jpg",
                           "pics/trip/tide2.jpg", "pics/trip/tide3.jpg", "pics/trip/tide4.jpg"})
    writeJpeg(root.filePath(QLatin1String(name)));
  // The explorer's own start: JPEG files, the folder listed with them.
  TMDIChild8* w = start(root.filePath("pics"), 0, 4);
  ASSERT_TRUE(w);
  QTest::mouseClick(w->IconsLargBtn, Qt::LeftButton);
  click(w, "photo.jpg");
  click(w, "photo2.jpg", Qt::ControlModifier);
  ASSERT_EQ(Tessary1->MdiArea()->activeSubWindow()->widget(), w);
  // The form opens while the add writes its records (on a thread).
  QTest::mouseClick(Tessary1->Button(QStringLiteral("TAddAlbBtn")), Qt::LeftButton);
  ASSERT_TRUE(waitFor([] { return BulkAddsPending() == 0; }));
  ASSERT_EQ(reports(), QStringList{"2 Pictures Added to Photo Album - Photo Album 1."});

  // The records in the order they were added.
  const auto added = [this] {
    std::vector<std::pair<qint64, QString>> out;
    auto database = db::Database::open(folder.catalog(), {}, nullptr);
    db::Statement st = database->prepare(QStringLiteral("SELECT ID, PictureName FROM Pictures ORDER BY ID"));
    while (st.step()) out.emplace_back(st.int64(0), st.text(1));
    return out;
  };
  TRecordForm* form = PictInfo1;
  ASSERT_TRUE(form && form->isVisible());
  const auto shown = [form] {
    const auto& columns = form->GridModel->columns();
    int name = 0;
    while (name < int(columns.size()) && columns[size_t(name)].field != QLatin1String("PictureName")) ++name;
    QStringList out;
    for (int r = 0; r < form->DBGrid1->model()->rowCount(); ++r)
      out << form->DBGrid1->model()->index(r, name).data().toString();
    return out;
  };
  auto records = added();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(shown(), QStringList({"photo.jpg", "photo2.jpg"})) << shown().join('|').toStdString();
  EXPECT_EQ(form->ADODataSet1->id(), records[0].first);
  EXPECT_EQ(form->DBEdit2->text(), records[0].second);
  EXPECT_EQ(form->DBGrid1->currentIndex().row(), shown().indexOf(records[0].second));
  QTest::mouseClick(form->TLastBtn, Qt::LeftButton);
  EXPECT_EQ(form->DBEdit2->text(), QStringLiteral("photo2.jpg"));

  // Into the folder of four, and its add-all (answered Yes).
  click(w, "trip", {}, true);
  ASSERT_TRUE(waitFor([w] { return w->folder().endsWith(QLatin1String("trip")) && !w->loading() && w->count() == 4; }))
      << w->folder().toStdString() << " " << w->count();
  QTest::mouseClick(w->TAddFldrBtn, Qt::LeftButton);
  ASSERT_TRUE(waitFor([this] { return reports().size() == 2 && BulkAddsPending() == 0; }));
  EXPECT_EQ(reports().back(), QStringLiteral("4 Pictures Added to Photo Album - Photo Album 1."));
  records = added();
  ASSERT_EQ(records.size(), 6u);
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(shown(), QStringList({"photo.jpg", "photo2.jpg", "tide1.jpg", "tide2.jpg", "tide3.jpg", "tide4.jpg"}))
      << shown().join('|').toStdString();
  EXPECT_EQ(form->ADODataSet1->id(), records[2].first);
  EXPECT_EQ(form->DBEdit2->text(), records[2].second);
  EXPECT_EQ(form->DBGrid1->currentIndex().row(), shown().indexOf(records[2].second));
  QTest::mouseClick(form->TFirstBtn, Qt::LeftButton);
  EXPECT_EQ(form->DBEdit2->text(), QStringLiteral("photo.jpg"));
}
