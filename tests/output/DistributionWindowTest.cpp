// The distribution window offscreen: building the selection from the main
// window's trees, the checks before OK, copy and delete on a catalogue with
// stored pictures, and export and import through the window.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <memory>

#include "CatalogueFixture.h"
#include "FileBytes.h"
#include "StoppedMidWay.h"
#include "TestSupport.h"
#include "core/CatalogDb.h"
#include "core/Globals.h"
#include "core/TreeNodes.h"
#include "output/DistributionWindow.h"
#include "output/DistributionRegistry.h"
#include "platform/StyledWidgets.h"
#include "platform/zip/ZipArchive.h"

using testing_support::CatalogueFixture;
using testing_support::fileBytes;
using testing_support::folderNames;
using testing_support::InstalledNotices;
using testing_support::putFileBytes;
using testing_support::RecordingHost;
using testing_support::rowCount;

namespace {

// The LL suffix makes the product 64 bits wide, so multiples such as 3 * GiB, beyond the 32-bit
// range, stay exact.
constexpr qint64 GiB = 1024LL * 1024 * 1024;

// The name comes from fileName with its folders cut off, and a missing extension is taken from
// pathName: "../x" with "/p/x.png" gives "x.png". Backslashes count as separators too. Names that
// are empty or consist only of dots are refused, even when pathName would offer a usable one.
TEST(DistributionHelpersTest, CopyTargetNamesStayInTheChosenFolder) {
  const struct {
    const char* fileName;
    const char* pathName;
    const char* target;  // empty: refused
  } cases[] = {
      {"beach.jpg", "/photos/beach.jpg", "beach.jpg"},
      {"beach", "/photos/beach.jpg", "beach.jpg"},
      {"beach", "/photos/trip.2010/beach", "beach"},  // a folder's dot is no extension
      {"../x", "/p/x.png", "x.png"},
      {"C:\\Pics\\y.gif", "", "y.gif"},
      {"..", "/p/x.png", ""},
      {".", "/p/x.png", ""},
      {"", "/p/x.png", ""},
  };
  for (const auto& c : cases) {
    QString why;
    const QString name = CopyTargetName(QString::fromUtf8(c.fileName), QString::fromUtf8(c.pathName), &why);
    EXPECT_EQ(name, QString::fromUtf8(c.target)) << c.fileName;
    // A reason is given exactly when the name is refused, so a caller may test either one.
    EXPECT_EQ(why.isEmpty(), !name.isEmpty()) << c.fileName;
  }
}

// The space must cover the need plus 50000 bytes. With 1000000 free, a need of 950000 passes and
// 950001 fails; with nothing free even a need of 0 fails.
TEST(DistributionHelpersTest, DiskSpaceCheckCountsSixtyFourBitSizesAndTheMargin) {
  const struct {
    qint64 free, needed;
    bool enough;
  } cases[] = {
      {5 * GiB, 3 * GiB + 2 * GiB - 50000, true},  // over 4 GiB free
      {5 * GiB, 5 * GiB, false},
      {1000000, 1000000 - 50000, true},  // the margin exactly
      {1000000, 1000000 - 49999, false},
      {-1, 0, false},  // the disk cannot be read
      {0, 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(EnoughDiskSpace(c.free, c.needed), c.enough) << c.free << " " << c.needed;
}

// The main window's five trees as the loaders fill them.
class TreeHost : public RecordingHost {
 public:
  TreeHost() {
    for (auto& t : trees) t = std::make_unique<QTreeWidget>();
  }
  // The kind's number is the index into trees, so it has to stay below 5. The tests rely on
  // Picture being 0 and Video being 1.
  QTreeWidget* catalogTree(Kind k) override { return trees[size_t(k)].get(); }
  Kind activeKind() const override { return active; }

  QTreeWidgetItem* addList(Kind k, const QString& name) {
    // Passing the tree as parent both appends the node and gives the tree ownership of it, so the
    // returned pointer is only borrowed.
    auto* node = new QTreeWidgetItem(trees[size_t(k)].get(), QStringList{ListNodeText(name, name + " desc", {})});
    node->setData(0, NodeKindRole, int(k));
    node->setData(0, NodeListRole, name);
    return node;
  }
  QTreeWidgetItem* addItem(QTreeWidgetItem* list, const QString& name, qint64 id) {
    auto* node = new QTreeWidgetItem(list, QStringList{ItemNodeText(name, "d", "/p/" + name, id)});
    // Kind and list name are copied from the parent, so an item cannot disagree with the list it
    // hangs under. The id has to be the catalogue's row ID when a test goes on to run the
    // selection against the database.
    node->setData(0, NodeKindRole, list->data(0, NodeKindRole));
    node->setData(0, NodeListRole, list->data(0, NodeListRole));
    node->setData(0, NodeIdRole, id);
    return node;
  }

  std::array<std::unique_ptr<QTreeWidget>, 5> trees;
  // The add buttons take from this kind's tree. A test that selects from several kinds changes it
  // between clicks.
  Kind active = Kind::Picture;
};

// Each test prepares the catalogue through f and mirrors it in the host's trees, since the window
// builds its selection from the trees but reads files and pictures through the catalogue. Answers
// and file names are queued in notices before the action that asks for them, because the dialogs
// are answered from there.
class DistributionWindowTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the bodies can use f.catalogue
  // without checking it.
  void SetUp() override { ASSERT_TRUE(f.catalogue); }

  TMDIChild7& open(QChar mode) {
    // The mode travels through the global, so it has to be set before the window is constructed.
    AppGlobals.DistributeMode = QString(mode);
    // The new window is built before the assignment destroys an old one. A test that opens a
    // second time resets window first, so that two never exist together.
    window = std::make_unique<TMDIChild7>();
    window->show();
    return *window;
  }

  // Clicks OK and waits for a run that went off the GUI thread.
  void clickOk() {
    // The spy is made before the click so that an early runFinished is not missed. A window that
    // is not busy afterwards has refused or finished within the click, and waiting would then only
    // time out.
    QSignalSpy ended(window.get(), &TMDIChild7::runFinished);
    QTest::mouseClick(window->OKBtn1, Qt::LeftButton);
    if (window->Busy()) {
      ASSERT_TRUE(ended.wait(20000));
    }
  }

  // The video list "Trip" with one clip, exported through the window as
  // out/Trip.ZIP; the window stays in export mode.
  TMDIChild7& exportTrip(const QByteArray& clip) {
    // The row ID returned by addItem goes straight into the tree node, which ties the node to its
    // catalogue row.
    f.addList(Kind::Video, "Trip");
    auto* films = host.addList(Kind::Video, "Trip");
    host.addItem(films, "Clip", f.addItem(Kind::Video, "Trip", "Clip", f.makeMedia("clip.mp4", clip)));
    host.active = Kind::Video;
    TMDIChild7& w = open('E');
    QTest::mouseClick(w.ORAddAllBtn, Qt::LeftButton);
    w.DSText1->setText(out.filePath("Trip"));
    clickOk();
    // The method returns a reference, so it can only use EXPECT, and a failed ASSERT inside
    // clickOk leaves only clickOk. Callers check HasFailure before they build on the package.
    EXPECT_TRUE(w.StatusText().startsWith("1 Files Exported On ")) << w.StatusText().toStdString();
    return w;
  }

  // Presses OK and waits for a run that went off the GUI thread.
  void ok() {
    QSignalSpy ended(window.get(), &TMDIChild7::runFinished);
    // Calls the handler directly instead of sending a mouse event, so the button's own state plays
    // no part, unlike in clickOk.
    window->DSOKBtnClick();
    if (window->Busy()) {
      ASSERT_TRUE(ended.wait(20000));
    }
  }

  QStringList selectionTexts() const {
    QStringList out;
    // Walks the whole tree from top to bottom and indents by two spaces for each level, so an item
    // two levels down reads "    Clip". Only the name is cut to 20 characters, not the indent.
    for (QTreeWidgetItemIterator it(window->TreeView3); *it; ++it) {
      int depth = 0;
      for (auto* p = (*it)->parent(); p; p = p->parent()) ++depth;
      out << QString(depth * 2, ' ') + NodeTextListName((*it)->text(0) + " - ").left(20);
    }
    return out;
  }

  QStringList logLines(const QString& name) const { return textLines(f.program.file(name)); }
  static QStringList textLines(const QString& path) {
    // Empty parts are dropped because the line end after the last entry would otherwise count as
    // one more line.
    return QString::fromUtf8(fileBytes(path)).split('\n', Qt::SkipEmptyParts);
  }

  // The window is declared last so that it is destroyed first, while the host, the notices, the
  // folders and the catalogue it works with still exist.
  CatalogueFixture f;
  InstalledNotices notices;
  TreeHost host;
  QTemporaryDir out;
  std::unique_ptr<TMDIChild7> window;
};

// The tips stay on top but cannot be closed while the package chooser holds
// the program: they come once the chooser has been answered.
TEST_F(DistributionWindowTest, StartTipsComeAfterThePackageChooserOfAnImport) {
  AppGlobals.ShowStartTips = true;
  notices->fileNames.push_back(QString());  // the chooser is cancelled
  std::vector<bool> chooserAnswered;
  windows::registerOpener<windows::QuikTipsRequest>([&](const windows::QuikTipsRequest& r) -> QWidget* {
    EXPECT_EQ(r.mode, QLatin1Char('D'));
    // The queued name is used up once the chooser has been answered, so an empty queue at this
    // moment proves the order. The final comparison with a single true also shows that the tips
    // were asked for just once.
    chooserAnswered.push_back(notices->fileNames.empty());
    return nullptr;
  });
  open('I');
  // The opener captures locals of this test by reference, so it must be gone before they are.
  windows::removeOpener<windows::QuikTipsRequest>();
  AppGlobals.ShowStartTips = false;
  EXPECT_EQ(chooserAnswered, std::vector<bool>{true});
}

TEST_F(DistributionWindowTest, OneWindowThatKeepsItsModeAndEndsItsStateWhenClosed) {
  RegisterDistributionWindows();
  QPointer<QWidget> first = windows::open(windows::DistributionRequest{QLatin1Char('C')});
  ASSERT_TRUE(first);
  first->show();
  // The second request asks for export but gets the window already open, which stays in copy mode.
  // The host is still asked to place it, hence two placements.
  EXPECT_EQ(windows::open(windows::DistributionRequest{QLatin1Char('E')}), first.data());
  EXPECT_EQ(host.placed.size(), 2u);
  EXPECT_EQ(MDIChild7->Mode, QLatin1Char('C'));
  first->close();
  // Closing only schedules the deletion, and no event loop runs here to carry it out. Without this
  // call the QPointer would still be set.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first);
  EXPECT_EQ(MDIChild7, nullptr);
  EXPECT_FALSE(AppGlobals.DistributeOpen);
  // Openers outlive the test, so both are taken out again before other tests run.
  windows::removeOpener<windows::DistributionRequest>();
  windows::removeOpener<windows::BackupRequest>();
}

TEST_F(DistributionWindowTest, ModesSetTheirTitleLogAndSelection) {
  // Has to be written before the window opens, since the copy mode reads its log then; the two
  // lines become the two nodes expected in TreeView1.
  putFileBytes(f.program.file("CopyLog.Txt"), "a - b - c - d\ne - f - g - h\n");
  TMDIChild7& w = open('C');
  EXPECT_EQ(w.windowTitle(), "Distribute Files");
  EXPECT_EQ(w.DSLabel2->text(), " - Copy -");
  EXPECT_EQ(w.TreeView1->topLevelItemCount(), 2);
  EXPECT_TRUE(AppGlobals.DistributeOpen);
  EXPECT_EQ(w.TreeView3->topLevelItemCount(), 5);
  EXPECT_EQ(w.TreeView3->topLevelItem(0)->text(0), "Pictures");
  EXPECT_EQ(w.TreeView3->topLevelItem(4)->text(0), "Documents");

  auto* album = host.addList(Kind::Picture, "Trip");
  host.addItem(album, "Beach", 7);
  w.DSAddAllBtnClick();
  ASSERT_EQ(w.TreeView3->topLevelItem(0)->childCount(), 1);
  // Pressing copy while already in copy mode leaves the selection alone, whereas the change to
  // delete below empties the lists under the kinds.
  w.DSCopyBtnClick();  // copy keeps the selection
  EXPECT_EQ(w.TreeView3->topLevelItem(0)->childCount(), 1);
  w.DSDeleteBtnClick();
  EXPECT_EQ(w.DSLabel2->text(), " - Delete -");
  EXPECT_EQ(AppGlobals.DistributeMode, "D");
  EXPECT_EQ(w.TreeView3->topLevelItem(0)->childCount(), 0);
  // The log view follows the mode: the two copy entries are gone because the delete log has no
  // file.
  EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);  // no delete log yet
  w.DSExportBtnClick();
  EXPECT_EQ(w.DSLabel2->text(), " - Export - Click OK to Create Package File to Export.");

  EXPECT_FALSE(w.LogView);
  // The log takes the place of the selection, so just one of the two trees is visible.
  w.DSLogBtn_Click();
  EXPECT_TRUE(w.TreeView1->isVisible());
  EXPECT_FALSE(w.TreeView3->isVisible());
}

// Delete removes the files where they lie: in its mode the window shows no
// location at all; the copy folder comes back with the copy mode.
TEST_F(DistributionWindowTest, DeleteModeShowsNoLocation) {
  TMDIChild7& w = open('C');
  testing_support::typeInto(w.DSText1, out.path());
  EXPECT_TRUE(w.DSText1->isVisible());
  EXPECT_EQ(w.DSLabel3->text(), "Select Folder / Location:");
  QTest::mouseClick(w.DSDeleteBtn, Qt::LeftButton);
  EXPECT_EQ(w.Mode, QLatin1Char('D'));
  EXPECT_FALSE(w.DSText1->isVisible());
  EXPECT_FALSE(w.DSLabel3->isVisible());
  QTest::mouseClick(w.DSCopyBtn, Qt::LeftButton);
  EXPECT_TRUE(w.DSText1->isVisible());
  EXPECT_TRUE(w.DSLabel3->isVisible());
  // The folder typed before the visit to delete mode is still there; the field was hidden, not
  // cleared.
  EXPECT_EQ(w.DSText1->text(), out.path());
  QTest::mouseClick(w.DSExportBtn, Qt::LeftButton);
  EXPECT_TRUE(w.DSText1->isVisible());
  EXPECT_EQ(w.DSLabel3->text(), "Select Package File Name / Path:");

  // Opened in delete mode, too.
  window.reset();
  TMDIChild7& d = open('D');
  EXPECT_FALSE(d.DSText1->isVisible());
  EXPECT_FALSE(d.DSLabel3->isVisible());
}

TEST_F(DistributionWindowTest, SelectionTakesListsBeforeItemsAndKeepsKindsApart) {
  auto* trip = host.addList(Kind::Picture, "Trip");
  host.addItem(trip, "Beach", 1);
  host.addItem(trip, "Hill", 2);
  auto* other = host.addList(Kind::Picture, "Other");
  host.addItem(other, "Sea", 3);
  auto* films = host.addList(Kind::Video, "Trip");
  host.addItem(films, "Clip", 4);
  TMDIChild7& w = open('E');

  // Child 1 is Hill. Beach must stay out, while the list Trip comes along as the parent that Hill
  // needs in the selection.
  host.trees[0]->topLevelItem(0)->child(1)->setSelected(true);  // Hill only: its list comes first
  w.DSAddBtnClick();
  host.trees[0]->topLevelItem(0)->child(1)->setSelected(true);  // the same item again: twice
  w.DSAddBtnClick();
  host.active = Kind::Video;
  host.trees[1]->topLevelItem(0)->setSelected(true);  // a list alone
  w.DSAddBtnClick();
  EXPECT_EQ(selectionTexts(), (QStringList{"Pictures", "  Trip", "    Hill", "    Hill", "Videos", "  Trip", "Music",
                                           "Sounds", "Documents"}));
  // The kinds' own nodes are not entries. Trip, Hill, Hill and the video list Trip make four, in
  // tree order, so index 1 is the first Hill and index 3 the video list.
  const auto entries = w.SelectionEntries(false);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_TRUE(entries[0].isList);
  EXPECT_EQ(entries[1].id, 2);
  EXPECT_EQ(entries[3].kind, Kind::Video);
  // Nodes are counted from 0 through all levels: Pictures 0, Trip 1, Hill 2, Hill 3, Videos 4. The
  // name matches whatever its case, and -1 means not found.
  EXPECT_EQ(w.FindSelectionNode("VIDEOS"), 4);
  EXPECT_EQ(w.FindSelectionNode("NOTHING"), -1);

  // A drop is taken from the main trees only.
  EXPECT_EQ(w.TreeView3->kindOfSource(host.trees[1].get()), Kind::Video);
  EXPECT_FALSE(w.TreeView3->kindOfSource(w.TreeView1));

  // Without its root a kind takes nothing; the Delete key asks first.
  w.TreeView3->setCurrentItem(w.TreeView3->topLevelItem(0));
  // One answer is used per question: the first Delete is declined and leaves all five kinds, the
  // second removes Pictures with everything under it.
  notices->answers = {notices::Answer::No, notices::Answer::Yes};
  w.TreeView3Delete();
  EXPECT_EQ(w.TreeView3->topLevelItemCount(), 5);
  w.TreeView3Delete();
  ASSERT_EQ(w.TreeView3->topLevelItemCount(), 4);
  EXPECT_TRUE(
      notices->messages[0].text.startsWith("Do You want to Delete the File from the Distribution List - Pictures"));
  host.active = Kind::Picture;
  w.DSAddAllBtnClick();
  // Adding all pictures changes nothing, as their root is gone. Videos has moved up to index 0 and
  // still holds only its own list.
  EXPECT_EQ(w.TreeView3->topLevelItem(0)->text(0), "Videos");
  EXPECT_EQ(w.TreeView3->topLevelItem(0)->childCount(), 1);
}

TEST_F(DistributionWindowTest, OkChecksTheSelectionAndTheLocation) {
  TMDIChild7& w = open('C');
  // This removes the kinds' nodes too. ResetSelection brings them back, and that alone gets past
  // the first check although no file is selected, so the next complaint is about the location.
  w.TreeView3->clear();
  w.DSOKBtnClick();
  ASSERT_EQ(notices->messages.size(), 1u);
  EXPECT_EQ(notices->messages[0].text, "You must Select Files to Export, Import, Copy, or Delete Files");
  EXPECT_EQ(notices->messages[0].caption, "Pelmora 7.5");

  w.ResetSelection();
  w.DSOKBtnClick();
  EXPECT_EQ(notices->messages.back().text, "You must Enter a Location to Export, Import, Copy, or Delete Files");

  // The folder is never created, so the location is filled in but not valid.
  w.DSText1->setText(out.filePath("missing"));
  w.DSOKBtnClick();
  EXPECT_EQ(notices->messages.back().text,
            "Invalid Location to Copy, Move, Rename or Zip Files - Double Click Location Entry Field to Find Location");
  EXPECT_EQ(w.StatusText(), "Copy Unsuccessful");

  // Delete mode needs no location; No to its question ends it.
  w.DSDeleteBtnClick();
  w.DSText1->clear();
  notices->answers = {notices::Answer::No};
  w.DSOKBtnClick();
  EXPECT_EQ(notices->messages.back().text, " Are you sure you want to Permanently Delete these Files?");
  EXPECT_EQ(w.StatusText(), "Delete Unsuccessful");

  // An export needs a file name, and an existing package is replaced only
  // on Yes.
  w.DSExportBtnClick();
  w.DSText1->setText(out.path());
  w.DSOKBtnClick();
  EXPECT_TRUE(notices->messages.back().text.endsWith("is a folder. Enter the name of the package file to make in it."));
  EXPECT_EQ(w.StatusText(), "Export Unsuccessful");
  putFileBytes(out.filePath("Old.ZIP"), "old");
  // The extension is added before the check for an existing package, so entering "Old" finds
  // Old.ZIP. After No its bytes must be unchanged.
  w.DSText1->setText(out.filePath("Old"));
  notices->answers = {notices::Answer::No};
  w.DSOKBtnClick();
  EXPECT_EQ(notices->messages.back().text, "Do You want to Replace Package File - " + out.filePath("Old.ZIP") + " ?");
  EXPECT_EQ(w.StatusText(), "Export Unsuccessful");
  EXPECT_EQ(fileBytes(out.filePath("Old.ZIP")), QByteArray("old"));
}

TEST_F(DistributionWindowTest, CopyWritesTheStoredPicturesAndLogsOnlyWhatWasWritten) {
  f.addList(Kind::Picture, "Trip");
  // Nothing exists at these paths; the copies can only come from the bytes stored in the rows.
  const qint64 a = f.addItem(Kind::Picture, "Trip", "Beach", "/photos/beach.jpg", "beach bytes");
  const qint64 b = f.addItem(Kind::Picture, "Trip", "Hill", "/photos/hill.png", "hill bytes");
  const qint64 c = f.addItem(Kind::Picture, "Trip", "Sneaky", "/photos/x.gif", "sneaky bytes");
  // The stored name tries to climb out of the chosen folder. Only its last part is used and the
  // extension comes from the path, which gives sneaky.gif.
  f.catalogue->exec("UPDATE \"Pictures\" SET \"PictFileName\" = '../sneaky' WHERE \"ID\" = ?", {c});
  auto* list = host.addList(Kind::Picture, "Trip");
  host.addItem(list, "Beach", a);
  host.addItem(list, "Hill", b);
  host.addItem(list, "Sneaky", c);
  // The target is a subfolder so that a file written one level up would show in out, where the
  // later listing expects nothing but copies.
  const QString folder = out.filePath("copies");
  QDir().mkpath(folder);
  putFileBytes(folder + "/hill.png", "older hill");

  TMDIChild7& w = open('C');
  w.DSAddAllBtnClick();
  w.DSText1->setText(folder);
  // One answer is enough, because hill.png is the only target that already exists.
  notices->answers = {notices::Answer::No};  // keep the older hill
  ok();
  EXPECT_EQ(fileBytes(folder + "/beach.jpg"), QByteArray("beach bytes"));
  EXPECT_EQ(fileBytes(folder + "/hill.png"), QByteArray("older hill"));
  EXPECT_EQ(fileBytes(folder + "/sneaky.gif"), QByteArray("sneaky bytes"));
  EXPECT_EQ(folderNames(out.path()), QStringList{"copies"});
  EXPECT_EQ(notices->messages[0].text,
            "Do You want to Replace the Picture on Disk with the Picture in the Photo Album - hill.png?");
  // Beach and Sneaky count as copied. Hill was kept at the user's word, so it is missing from both
  // the count and the log.
  EXPECT_TRUE(w.StatusText().startsWith("2 Files Copied On ")) << w.StatusText().toStdString();
  const QStringList log = logLines("CopyLog.Txt");
  ASSERT_EQ(log.size(), 2);
  EXPECT_TRUE(log[0].startsWith("Trip - beach.jpg - /photos/beach.jpg - "));
  EXPECT_EQ(w.TreeView1->topLevelItemCount(), 2);
}

TEST_F(DistributionWindowTest, CopyRefusesWhenTheSelectionOutgrowsTheFreeSpace) {
  f.addList(Kind::Picture, "Trip");
  f.addList(Kind::Video, "Films");
  auto* pics = host.addList(Kind::Picture, "Trip");
  // The size is only a number in the row, so gigabytes can be claimed while the stored picture is
  // a single byte.
  host.addItem(pics, "Big", f.addItem(Kind::Picture, "Trip", "Big", "/p/big.jpg", "b", 3 * GiB));
  auto* films = host.addList(Kind::Video, "Films");
  host.addItem(films, "Film", f.addItem(Kind::Video, "Films", "Film", "/p/film.mp4", {}, 2 * GiB));
  // With 4.5 GiB free, the 3 GiB picture and the 2 GiB film each fit alone but not together. A sum
  // kept in 32 bits would wrap from 5 GiB to 1 GiB and pass.
  qint64 free = 4 * GiB + GiB / 2;
  // The probe holds free by reference, so assigning a new value later is enough to change the
  // answer. The previous probe must be put back before free goes out of scope.
  const FreeSpaceProbe previous = SetFreeSpaceProbe([&free](const QString&) { return free; });

  TMDIChild7& w = open('C');
  w.DSAddAllBtnClick();
  host.active = Kind::Video;
  w.DSAddAllBtnClick();
  w.DSText1->setText(out.path());
  EXPECT_EQ(w.SelectionSize(), 5 * GiB);  // videos count too
  ok();
  EXPECT_EQ(notices->messages.back().text, "Not enough Disk Space to Copy, Move, Rename, or Zip Files");
  EXPECT_EQ(w.StatusText(), "Copy Unsuccessful");
  EXPECT_TRUE(folderNames(out.path()).isEmpty());

  free = 6 * GiB;
  ok();
  // The picture is written from its row. The film has no file at its path, so it adds nothing to
  // the count.
  EXPECT_TRUE(w.StatusText().startsWith("1 Files Copied On ")) << w.StatusText().toStdString();
  SetFreeSpaceProbe(previous);
}

TEST_F(DistributionWindowTest, DeleteRemovesAnsweredFilesAndKeepsTheRecords) {
  f.addList(Kind::Picture, "Trip");
  const QString keep = f.makeMedia("keep.jpg", "keep");
  const QString gone = f.makeMedia("gone.jpg", "gone");
  auto* list = host.addList(Kind::Picture, "Trip");
  host.addItem(list, "Keep", f.addItem(Kind::Picture, "Trip", "Keep", keep, "k"));
  host.addItem(list, "Gone", f.addItem(Kind::Picture, "Trip", "Gone", gone, "g"));
  host.addItem(list, "Missing", f.addItem(Kind::Picture, "Trip", "Missing", f.mediaPath("none.jpg"), "m"));

  TMDIChild7& w = open('D');
  w.DSAddAllBtnClick();
  // The first Yes answers the question about the whole run; No then keeps keep.jpg and Yes deletes
  // gone.jpg. The missing file asks nothing, which makes three messages in all.
  notices->answers = {notices::Answer::Yes, notices::Answer::No, notices::Answer::Yes};
  ok();
  EXPECT_TRUE(QFile::exists(keep));
  EXPECT_FALSE(QFile::exists(gone));
  EXPECT_EQ(notices->messages.size(), 3u);  // the missing file is passed over
  EXPECT_EQ(
      notices->messages[1].text,
      "Do You want to Permanently Delete the Picture on Disk with the Picture in the Photo Album - " + keep + "?");
  // Only files on disk go. All three rows stay, even the one whose file was just deleted.
  EXPECT_EQ(rowCount(*f.catalogue, "Pictures"), 3);
  EXPECT_TRUE(w.StatusText().startsWith("1 Files Deleted On "));
  ASSERT_EQ(logLines("DeleteLog.Txt").size(), 1);
  EXPECT_TRUE(logLines("DeleteLog.Txt")[0].startsWith("Trip - gone.jpg - " + gone + " - "));
}

TEST_F(DistributionWindowTest, ExportAndImportThroughTheWindow) {
  f.addList(Kind::Picture, "Trip-2010");
  f.addList(Kind::Video, "Trip-2010");
  auto* pics = host.addList(Kind::Picture, "Trip-2010");
  host.addItem(pics, "Beach", f.addItem(Kind::Picture, "Trip-2010", "Beach", "/p/beach.jpg", "beach"));
  auto* films = host.addList(Kind::Video, "Trip-2010");
  host.addItem(films, "Clip", f.addItem(Kind::Video, "Trip-2010", "Clip", f.makeMedia("clip.mp4", "film")));
  // The row points at a file that was never made, so the export has to ask whether to go on
  // without it.
  host.addItem(films, "Lost", f.addItem(Kind::Video, "Trip-2010", "Lost", f.mediaPath("lost.mp4")));

  TMDIChild7& w = open('E');
  w.DSAddAllBtnClick();
  host.active = Kind::Video;
  w.DSAddAllBtnClick();
  w.DSText1->setText(out.filePath("Trip"));
  notices->answers = {notices::Answer::Yes};  // export without the unreadable file
  ok();
  ASSERT_EQ(notices->messages.size(), 1u);
  EXPECT_TRUE(notices->messages[0].text.contains("lost.mp4: the file does not exist"));
  // Three items were selected and two were readable: the picture from its row and the clip from
  // disk.
  EXPECT_TRUE(w.StatusText().startsWith("2 Files Exported On ")) << w.StatusText().toStdString();
  EXPECT_EQ(w.DSText1->text(), out.filePath("Trip.ZIP"));
  EXPECT_EQ(folderNames(out.path()), (QStringList{"Trip.Mdb", "Trip.ZIP"}));
  EXPECT_EQ(logLines("ExportLog.Txt").size(), 2);

  // Import: the package chooser opens with the mode, unpacks and lists.
  notices->messages.clear();
  notices->fileNames = {out.filePath("Trip.ZIP")};
  AppGlobals.DBPassword = "remembered";
  // Choosing a package starts a run by itself, so the spy has to exist before the button's handler
  // is called.
  QSignalSpy ended(&w, &TMDIChild7::runFinished);
  w.DSImportBtnClick();
  EXPECT_TRUE(AppGlobals.DBPassword.isEmpty());
  ASSERT_TRUE(ended.wait(20000));
  EXPECT_EQ(w.DSText1->text(), out.filePath("Trip/Trip.Mdb"));
  EXPECT_EQ(w.ImportFolder, out.filePath("Trip"));
  EXPECT_EQ(selectionTexts(), (QStringList{"Pictures", "  Trip-2010", "    Beach", "Videos", "  Trip-2010", "    Clip",
                                           "Music", "Sounds", "Documents"}));
  notices->answers = {notices::Answer::Yes};
  ok();
  EXPECT_EQ(notices->messages.back().text,
            "Do You want Add Package File - " + out.filePath("Trip/Trip.Mdb") + " to Photo Albums, and Play Lists ?");
  EXPECT_TRUE(w.StatusText().startsWith("2 Files Imported On ")) << w.StatusText().toStdString();
  // The album is still one, because the imported list has the name of an existing one and joins
  // it. The items are added even so: pictures go from 1 to 2, videos from 2 to 3, Lost included.
  EXPECT_EQ(rowCount(*f.catalogue, "PhotoAlbum"), 1);
  EXPECT_EQ(rowCount(*f.catalogue, "Pictures"), 2);
  EXPECT_EQ(rowCount(*f.catalogue, "Videos"), 3);
  // Sorting by descending ID puts the imported row first. Its path now points into the unpacked
  // folder, not at the media file it was exported from.
  EXPECT_EQ(f.catalogue->scalar("SELECT \"VideoPathName\" FROM \"Videos\" ORDER BY \"ID\" DESC").toString(),
            out.filePath("Trip/clip.mp4"));
  // Only the trees of kinds that received something are loaded again.
  EXPECT_EQ(host.reloaded, (std::vector<Kind>{Kind::Picture, Kind::Video}));
}

// A package that is refused leaves nothing behind: not what it unpacked,
// not its folder, not an offer to import it. An archive without its package
// database is not unpacked at all. A package listed before stays importable,
// and an import that fails removes what its package unpacked.
TEST_F(DistributionWindowTest, ARefusedOrFailedPackageLeavesNothingToImport) {
  TMDIChild7& w = exportTrip("film");
  ASSERT_FALSE(HasFailure());

  // Two packages to refuse: one without a database, one whose database is
  // not a package database.
  const QString media = f.makeMedia("big.mp4", QByteArray(300000, 'm'));
  const QString notPackage = out.filePath("Odd.Mdb");
  db::Error e;
  ASSERT_TRUE(db::Database::createFromSchema(notPackage, "CREATE TABLE Notes (Text TEXT);", &e));
  work::SimpleControl control;
  // A valid archive that holds just the media file, so the refusal is about the missing database
  // and not about a damaged ZIP.
  ASSERT_TRUE(ziparchive::createZip(out.filePath("NoBase.ZIP"), {{media, {}}}, {}, control).ok);
  // The media file goes in as well, so that there is more than the database to clean up when the
  // package is refused.
  ASSERT_TRUE(ziparchive::createZip(out.filePath("Odd.ZIP"), {{notPackage, {}}, {media, {}}}, {}, control).ok);
  // Chooses a package either by a double click in the location field or with the import button. It
  // waits unless the run has already ended, and its ASSERT leaves only the lambda, not the test.
  const auto choose = [&](QWidget* by, const QString& zip) {
    notices->fileNames = {zip};
    QSignalSpy ended(&w, &TMDIChild7::runFinished);
    if (by == w.DSText1)
      QTest::mouseDClick(w.DSText1, Qt::LeftButton);
    else
      QTest::mouseClick(w.DSImportBtn, Qt::LeftButton);
    if (w.Busy() || ended.isEmpty()) {
      ASSERT_TRUE(ended.wait(20000));
    }
  };
  const QString mustEnter = "You must Enter a Location to Export, Import, Copy, or Delete Files";

  notices->messages.clear();
  choose(w.DSImportBtn, out.filePath("NoBase.ZIP"));
  ASSERT_EQ(notices->messages.size(), 1u);
  EXPECT_TRUE(notices->messages[0].text.contains("holds no package database")) << notices->messages[0].text.toStdString();
  EXPECT_FALSE(QFileInfo::exists(out.filePath("NoBase")));
  EXPECT_TRUE(w.DSText1->text().isEmpty());
  // OK must complain about the empty location; anything else would mean that the refused package
  // was still on offer.
  clickOk();
  ASSERT_EQ(notices->messages.size(), 2u);
  EXPECT_EQ(notices->messages[1].text, mustEnter);

  notices->messages.clear();
  choose(w.DSImportBtn, out.filePath("Odd.ZIP"));
  ASSERT_EQ(notices->messages.size(), 1u);
  EXPECT_TRUE(notices->messages[0].text.contains("The package database has no table \"PhotoAlbum\"."))
      << notices->messages[0].text.toStdString();
  EXPECT_FALSE(QFileInfo::exists(out.filePath("Odd")));
  clickOk();
  ASSERT_EQ(notices->messages.size(), 2u);
  EXPECT_EQ(notices->messages[1].text, mustEnter);

  // The catalogue refuses the import: the package's files go with it.
  ASSERT_TRUE(f.catalogue->exec("CREATE TRIGGER refuse BEFORE INSERT ON Videos BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // The package itself is good, so it unpacks and is listed. The trigger strikes only when OK
  // inserts the video.
  choose(w.DSImportBtn, out.filePath("Trip.ZIP"));
  ASSERT_TRUE(QFileInfo::exists(out.filePath("Trip/clip.mp4")));
  notices->messages.clear();
  notices->answers = {notices::Answer::Yes};
  clickOk();
  // The first message is the question answered with Yes, the second carries the trigger's text.
  ASSERT_EQ(notices->messages.size(), 2u);
  EXPECT_TRUE(notices->messages[1].text.contains("refused")) << notices->messages[1].text.toStdString();
  EXPECT_EQ(w.StatusText(), "Import Unsuccessful");
  EXPECT_FALSE(QFileInfo::exists(out.filePath("Trip")));
  EXPECT_EQ(w.TreeView3->topLevelItem(1)->childCount(), 0);
  EXPECT_TRUE(w.DSText1->text().isEmpty());

  // Listed, then another package refused: the listed one is still what OK imports.
  ASSERT_TRUE(f.catalogue->exec("DROP TRIGGER refuse"));
  choose(w.DSImportBtn, out.filePath("Trip.ZIP"));
  // Refusing Odd.ZIP must not touch the Trip package listed just before: its path stays in the
  // field and its folder on disk.
  choose(w.DSText1, out.filePath("Odd.ZIP"));
  EXPECT_FALSE(QFileInfo::exists(out.filePath("Odd")));
  EXPECT_EQ(w.DSText1->text(), out.filePath("Trip/Trip.Mdb"));
  notices->answers = {notices::Answer::Yes};
  clickOk();
  EXPECT_TRUE(w.StatusText().startsWith("1 Files Imported On ")) << w.StatusText().toStdString();
  // One row from the setup and one from this import. The import that the trigger stopped left no
  // row behind.
  EXPECT_EQ(rowCount(*f.catalogue, "Videos"), 2);
  EXPECT_TRUE(QFileInfo::exists(out.filePath("Trip/clip.mp4")));
}

// An import killed while it unpacks (in a process of its own) leaves the
// file it was writing, hidden in the package's folder. The next import into
// that folder removes it; the file another import still running is writing
// stays, and so do files of other names.
TEST_F(DistributionWindowTest, TheNextImportRemovesWhatAKilledImportLeft) {
  // More than one step of an unpacking, so that the kill comes half-way
  // through the file.
  TMDIChild7& w = exportTrip(QByteArray(20 << 20, 'f'));
  ASSERT_FALSE(HasFailure());
  const QString zip = out.filePath("Trip.ZIP");
  const QString folder = out.filePath("Trip");
  // Looks at the folder anew on each call, so the same lambda serves before and after every
  // import.
  const auto unfinished = [&] { return hiddenFiles(folder, ".unzip-*.part"); };
  const auto import = [&] {
    notices->fileNames = {zip};
    QSignalSpy ended(&w, &TMDIChild7::runFinished);
    QTest::mouseClick(w.DSImportBtn, Qt::LeftButton);
    if (w.Busy() || ended.isEmpty()) {
      ASSERT_TRUE(ended.wait(20000));
    }
    ASSERT_EQ(w.DSText1->text(), out.filePath("Trip/Trip.Mdb"));
  };

  StoppedMidWay killed({"unzip", zip});
  // Waits for the other process to be in the middle of writing. Before that there is no unfinished
  // file to find, and a kill would leave nothing behind.
  ASSERT_TRUE(killed.writing());
  const QString left = writtenFile(folder, ".unzip-*.part");
  ASSERT_FALSE(left.isEmpty());
  killed.kill();
  ASSERT_EQ(unfinished(), QStringList{left});
  // Near misses of the pattern .unzip-*.part: text after the ending, no leading dot, another
  // prefix, another scheme, a longer ending. A cleanup that matched too loosely would remove one
  // of them.
  const QStringList others = {".unzip-3k9.part.txt", "unzip-3k9.part", ".zip-3k9.part", ".Trip.Mdb.part-0123abcd",
                              ".unzip-3k9.partial"};
  for (const QString& name : others) putFileBytes(folder + "/" + name, "not the import's");
  StoppedMidWay running({"unzip", zip});
  ASSERT_TRUE(running.writing());
  // The file of the killed process matches the same pattern, so it is passed as one to ignore;
  // what is found then belongs to the running process.
  const QString live = writtenFile(folder, ".unzip-*.part", {left});
  ASSERT_FALSE(live.isEmpty());

  import();
  // Both files match by name, so the name alone cannot decide; the one whose process still runs
  // has to stay.
  EXPECT_EQ(unfinished(), QStringList{live});
  for (const QString& name : others) EXPECT_TRUE(QFileInfo::exists(folder + "/" + name)) << name.toStdString();
  notices->answers = {notices::Answer::Yes};
  clickOk();
  EXPECT_TRUE(w.StatusText().startsWith("1 Files Imported On ")) << w.StatusText().toStdString();
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both values on failure, 20 MiB each.
  EXPECT_TRUE(fileBytes(folder + "/clip.mp4") == QByteArray(20 << 20, 'f'));

  // With its process gone, the second file is a leftover as well, and the next import takes it
  // away.
  running.kill();
  import();
  EXPECT_EQ(unfinished(), QStringList());
  for (const QString& name : others) EXPECT_TRUE(QFileInfo::exists(folder + "/" + name)) << name.toStdString();
}

TEST_F(DistributionWindowTest, PasswordProtectedPackagesUseTheLogin) {
  // The catalogue is closed while PackFile.MDB in its folder is encrypted, and opened again
  // afterwards.
  f.catalogue.reset();
  ASSERT_TRUE(testing_support::encryptFile(f.program.file("PackFile.MDB"), "pw"));
  f.catalogue = db::Database::open(f.program.catalog(), {}, nullptr);
  f.addList(Kind::Music, "Tunes");
  auto* list = host.addList(Kind::Music, "Tunes");
  host.addItem(list, "Song", f.addItem(Kind::Music, "Tunes", "Song", f.makeMedia("song.mp3", "song")));
  // Counts the logins. The prompt fills in the global user and password as a real login would, so
  // the count shows when the window had to ask.
  int asked = 0;
  SetLoginPrompt([&asked] {
    ++asked;
    AppGlobals.DBUserID = "Admin";
    AppGlobals.DBPassword = "pw";
  });

  host.active = Kind::Music;
  TMDIChild7& w = open('E');
  w.DSAddAllBtnClick();
  w.DSText1->setText(out.filePath("Tunes"));
  ok();
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(w.StatusText().startsWith("1 Files Exported On ")) << w.StatusText().toStdString();
  // The package database must be encrypted too, not just the file it was made with.
  EXPECT_FALSE(db::isPlainDatabaseFile(out.filePath("Tunes.Mdb")));

  // Choosing the package forgets the password: the package asks again.
  notices->fileNames = {out.filePath("Tunes.ZIP")};
  QSignalSpy ended(&w, &TMDIChild7::runFinished);
  w.DSImportBtnClick();
  ASSERT_TRUE(ended.wait(20000));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(w.TreeView3->topLevelItem(2)->childCount(), 1);
  notices->answers = {notices::Answer::Yes};
  ok();
  EXPECT_TRUE(w.StatusText().startsWith("1 Files Imported On ")) << w.StatusText().toStdString();
  EXPECT_EQ(rowCount(*f.catalogue, "Music"), 2);
  // Still two: the password given when the package was chosen also serves the import, so OK does
  // not ask again.
  EXPECT_EQ(asked, 2);
}

}  // namespace
