// A package exported from a page of the main window as the user builds it:
// the page's view chosen on the tree's right-click menu, the whole page
// taken into the distribution window with its button, and OK. A sorted
// view groups the album's pictures by name, so one album heads several
// groups; the package still holds each album once, with all its pictures.

#include "MainWindowFixture.h"

#include "catalogue/SortedViews.h"
#include "output/DistributionWindow.h"
#include "platform/StyledWidgets.h"
#include "shell/Startup.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace mainwindow_test;

namespace {

class SortedPageExport : public ::testing::Test {
 protected:
  void SetUp() override { RegisterWindows(); }
  void TearDown() override {
    windows::destroyForms();
    AppGlobals = TGlobals{};
  }

  void addPicture(const QString& album, const QString& name) {
    auto d = db::Database::open(folder.catalog(), {}, nullptr);
    ASSERT_TRUE(d);
    db::Error e;
    ASSERT_TRUE(d->exec(QStringLiteral("INSERT INTO \"Pictures\" (\"PhotoAlbum\", \"PictureName\", \"PictDesc\", "
                                       "\"PictPathName\") VALUES (?, ?, ?, ?)"),
                        {album, name, name + QStringLiteral(" desc"), QStringLiteral("/p/") + name + QStringLiteral(".jpg")},
                        &e))
        << e.message.toStdString();
  }
  void addAlbum(const QString& album) {
    auto d = db::Database::open(folder.catalog(), {}, nullptr);
    ASSERT_TRUE(d);
    db::Error e;
    ASSERT_TRUE(d->exec(QStringLiteral("INSERT INTO \"PhotoAlbum\" (\"PhotoAlbum\", \"PhotoAlbumDesc\") VALUES (?, ?)"),
                        {album, album + QStringLiteral(" desc")}, &e))
        << e.message.toStdString();
  }

  // The photo albums page in the view an item of the tree's right-click
  // menu gives; false when it did not come.
  static bool view(const char* item, int groups) {
    QAction* a = Tessary1->Action(QLatin1String(item));
    if (!a) return false;
    a->trigger();
    return waitFor([groups] {
      return !SortedViewRunning(Kind::Picture) && !Tessary1->Trees->loaderRunning(Kind::Picture) &&
             Tessary1->TreeView1->topLevelItemCount() == groups;
    });
  }

  // Rows of a table of the package database, "column - column" each, in
  // the package's order.
  static QStringList rows(const QString& package, const QString& sql) {
    db::Error e;
    auto d = db::Database::openPrivate(package, {}, &e);
    EXPECT_TRUE(d) << db::errorText(e).toStdString();
    QStringList out;
    if (!d) return out;
    db::Statement st = d->prepare(sql);
    while (st.step()) out << st.text(0) + QStringLiteral(" - ") + st.text(1);
    return out;
  }

  testing_support::TempProgramFolder folder;
  testing_support::InstalledNotices notices;
  QTemporaryDir out;
};

}  // namespace

TEST_F(SortedPageExport, EachAlbumGoesIntoThePackageOnceWithAllItsPictures) {
  addAlbum(QStringLiteral("Trip"));
  addAlbum(QStringLiteral("Zoo"));
  for (const char* name : {"Harbour", "Beach", "Dunes"}) addPicture(QStringLiteral("Trip"), QLatin1String(name));
  addPicture(QStringLiteral("Zoo"), QStringLiteral("Bear"));
  windows::createForms();
  ASSERT_TRUE(Tessary1);
  Tessary1->show();
  ASSERT_TRUE(waitFor([] { return !Tessary1->Trees->anyLoaderRunning(); }));
  ASSERT_EQ(Tessary1->ActiveKind(), Kind::Picture);

  const struct {
    const char* view;  // the tree's right-click menu item
    int groups;        // the page's level-0 nodes in that view
    const char* package;
  } cases[] = {
      {"SortbyPhotoAlbum1", 2, "Albums"},
      {"SortByName1", 4, "Names"},  // Beach - Trip, Bear - Zoo, Dunes - Trip, Harbour - Trip
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    ASSERT_TRUE(view(c.view, c.groups));
    Tessary1->Action(QStringLiteral("mnuExportPackages1"))->trigger();
    TMDIChild7* w = nullptr;
    ASSERT_TRUE(waitFor([&] {
      QMdiSubWindow* sub = Tessary1->MdiArea()->activeSubWindow();
      w = sub ? qobject_cast<TMDIChild7*>(sub->widget()) : nullptr;
      return w && w->isVisible();
    }));
    // Export mode starts from an empty batch.
    QTest::mouseClick(w->DSExportBtn, Qt::LeftButton);
    QTest::mouseClick(w->ORAddAllBtn, Qt::LeftButton);
    w->DSText1->clear();
    testing_support::typeInto(w->DSText1, out.filePath(QLatin1String(c.package) + QStringLiteral(".zip")));
    QSignalSpy ended(w, &TMDIChild7::runFinished);
    QTest::mouseClick(w->OKBtn1, Qt::LeftButton);
    if (w->Busy()) {
      ASSERT_TRUE(ended.wait(20000));
    }
    ASSERT_TRUE(w->StatusText().startsWith(QStringLiteral("4 Files Exported On "))) << w->StatusText().toStdString();

    const QString package = out.filePath(QLatin1String(c.package) + QStringLiteral(".Mdb"));
    QStringList albums = rows(package, QStringLiteral("SELECT \"PhotoAlbum\", \"PhotoAlbumDesc\" FROM \"PhotoAlbum\""));
    albums.sort();
    EXPECT_EQ(albums.join(QStringLiteral("; ")).toStdString(), "Trip - Trip desc; Zoo - Zoo desc");
    QStringList pictures = rows(package, QStringLiteral("SELECT \"PhotoAlbum\", \"PictureName\" FROM \"Pictures\""));
    pictures.sort();
    EXPECT_EQ(pictures.join(QStringLiteral("; ")).toStdString(), "Trip - Beach; Trip - Dunes; Trip - Harbour; Zoo - Bear");
  }
}
