// Files picked with the mouse in the explorer go into the current photo
// album: through the main window's Add button and by dropping them on the
// album tree, with the real main window, explorer and catalogue.

#include "MainWindowFixture.h"

#include "browse/BulkAdd.h"
#include "browse/ExplorerWindow.h"
#include "browse/ExplorerViews.h"
#include "core/ExplorerFiles.h"
#include "shell/Startup.h"
#include "platform/StyledWidgets.h"

#include <QAbstractItemView>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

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
  // the main window's Find button.
  TMDIChild8* start() {
    windows::createForms();
    if (!Tessary1) return nullptr;
    Tessary1->resize(1200, 800);
    Tessary1->show();
    if (!waitFor([] { return !Tessary1->Trees->anyLoaderRunning(); })) return nullptr;
    AppGlobals.ExplorerFolder = files.path();
    AppGlobals.FilterIndex = 37;
    AppGlobals.ShowStartTips = false;
    QTest::mouseClick(Tessary1->Button(QStringLiteral("TSearchBtn")), Qt::LeftButton);
    if (!MDIChild8 || !waitFor([] { return !MDIChild8->loading() && MDIChild8->count() == 3; })) return nullptr;
    return MDIChild8;
  }

  // A click on the item's picture in the list as it is shown now.
  static void click(TMDIChild8* w, const QString& caption, Qt::KeyboardModifiers keys = {}) {
    QAbstractItemView* view = w->Shell->currentView();
    for (int i = 0; i < w->count(); ++i) {
      if (w->caption(i) != caption) continue;
      // Kept through a sort of the list that may still come.
      const QPersistentModelIndex item = w->Shell->item(i);
      ASSERT_TRUE(waitFor([&] { return view->visualRect(item).isValid(); })) << qPrintable(caption);
      QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, view->visualRect(item).center());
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
  static QStringList albumItems() {
    QStringList out;
    QTreeWidgetItem* album = Tessary1->TreeView1->topLevelItem(0);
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
