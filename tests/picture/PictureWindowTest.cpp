// The picture window opened from files, records and internet addresses;
// its view commands, saving and closing.
#include "HttpTestServer.h"
#include "JpegProbe.h"
#include "PictureTestSupport.h"
#include "core/CatalogDb.h"
#include "picture/PictureView.h"
#include "platform/db/Database.h"
#include "platform/StyledWidgets.h"
#include "platform/fetch/UrlFetch.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QToolBar>

using namespace picture_test;
using testing_support::HttpTestServer;

namespace {

// Gives each test its own program folder with a catalogue, recorded messages with prepared
// answers, and a host that notes what a picture window reports to the main window. The helpers
// make files and records, and open windows through the same requests as the program.
class PictureWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    AppGlobals.ProgramTitle = QStringLiteral("Pelmora 7.6");
    AppGlobals.OpenPictureID = -1;
  }
  QString path(const QString& name) const { return folder.path() + QLatin1Char('/') + name; }
  // A picture file made by the test.
  QString pictureFile(const QString& name, QSize size = {64, 48}) {
    const QString p = path(name);
    EXPECT_TRUE(writePicture(pattern(size.width(), size.height()), p)) << name.toStdString();
    return p;
  }
  // Opens a new connection on each call, apart from that of the window under test. Reads through
  // it show what was really stored, and writes act like a change made elsewhere.
  std::shared_ptr<db::Database> catalog() {
    db::Error e;
    auto d = db::Database::open(folder.catalog(), QString(), &e);
    EXPECT_TRUE(d) << e.message.toStdString();
    return d;
  }
  // Returns the ID of the new row. Description and comments are the same for each record, and the
  // info panel test relies on their texts; the stored file name "file.png" differs on purpose from
  // the names in the paths used.
  qint64 addRecord(const QString& album, const QString& name, const QString& pathName, const QByteArray& picture) {
    auto d = catalog();
    EXPECT_TRUE(d->exec(QStringLiteral("INSERT INTO Pictures (PhotoAlbum, PictureName, PictFileName, PictPathName, "
                                       "PictDesc, PictComments, Picture) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {album, name, QStringLiteral("file.png"), pathName, QStringLiteral("At the sea"),
                         QStringLiteral("Windy"), picture}));
    return d->lastInsertId();
  }
  QByteArray storedPicture(qint64 id) {
    return catalog()->scalar(QStringLiteral("SELECT Picture FROM Pictures WHERE ID = ?"), {id}).toByteArray();
  }
  // Asks for a record: no file name, neither the file nor the internet flag, just the ID. The last
  // text is a placeholder that must not end up as the caption, which is built from album and
  // picture name.
  Opened openRecord(qint64 id) {
    AppGlobals.CurrentFile.clear();
    return openWindow(windows::PictureRequest{QString(), false, false, int(id), QStringLiteral("node text")});
  }
  // PNG loses nothing, so pictures stored this way can be compared pixel by pixel after loading.
  static QByteArray png(const QImage& img) {
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    QImageWriter(&b, "png").write(img);
    return bytes;
  }

  testing_support::TempProgramFolder folder;
  testing_support::InstalledNotices notices;
  testing_support::RecordingHost host;
};

}  // namespace

TEST_F(PictureWindow, OpensAFileAndTellsTheMainWindow) {
  const QString file = pictureFile(QStringLiteral("beach.png"), {640, 480});
  // A leftover from some other window. The new window must still start with Modified false.
  AppGlobals.UnsavedEdits = true;
  Opened o = openFile(file);
  ASSERT_TRUE(o.shown);
  TMDIChild1& w = *o.window;
  EXPECT_EQ(w.Caption(), file);
  EXPECT_EQ(w.ImageName, QStringLiteral("beach.png"));
  EXPECT_TRUE(w.FromFile);
  EXPECT_FALSE(AppGlobals.OpenFromFile) << "the window took the request";
  EXPECT_EQ(host.lastViewedItem, file);
  // Width and height differ, so a swap of the two would show in these checks.
  EXPECT_EQ(AppGlobals.PictureWidth, 640);
  EXPECT_EQ(AppGlobals.OpenedHeight, 480);
  EXPECT_FALSE(w.Modified);
  EXPECT_EQ(w.Document->snapshots().LastSnapshot, 1);

  // Called directly, since a test window need not get the focus. The status panels, the main
  // caption and the printing file are checked after this call.
  w.FormActivate();
  EXPECT_EQ(host.statusPanels[0], QStringLiteral("beach.png"));
  EXPECT_EQ(host.statusPanels[1], QStringLiteral("480 x 640"));  // height first
  EXPECT_TRUE(host.statusPanels[2].endsWith(QLatin1String(" Bytes")));
  EXPECT_EQ(host.statusWidths[0], 400);
  EXPECT_EQ(host.mainCaption, QStringLiteral("Pelmora 7.6 - ") + file);
  EXPECT_EQ(host.selectedItem, file);
  EXPECT_EQ(AppGlobals.PrintPictureFile, file);
  // -1 stands for no record, as the picture came from a file.
  EXPECT_EQ(AppGlobals.ActivePictureID, -1);

  // Nothing edited: closing asks nothing and leaves no snapshot behind.
  const QString snapshots = w.Document->snapshots().folder();
  // Entered by hand, so that the check after closing can see the window take its own entry out.
  host.openedItems << file;
  closeWindow(o.window);
  EXPECT_TRUE(notices->messages.empty());
  EXPECT_FALSE(QDir(snapshots).exists());
  EXPECT_FALSE(host.openedItems.contains(file));
  EXPECT_EQ(host.statusWidths[3], 0);
}

TEST_F(PictureWindow, RequestsThatOpenNothing) {
  const QString file = pictureFile(QStringLiteral("a.png"));
  // Handed over without OpenFromFile; and a name without extension.
  EXPECT_EQ(openWindow(windows::PictureRequest{file, false, false, -1, file}).window, nullptr);
  // A copy of a valid PNG, so the missing extension is the one thing that can stop it from
  // opening.
  QFile::copy(file, path(QStringLiteral("noext")));
  AppGlobals.OpenFromFile = true;
  EXPECT_EQ(openWindow(windows::PictureRequest{path(QStringLiteral("noext")), true, false, -1, {}}).window, nullptr);
  EXPECT_TRUE(notices->messages.empty());
  // The flag is cleared even though no window came of the request; left set, it would leak into
  // the next opening.
  EXPECT_FALSE(AppGlobals.OpenFromFile);
}

TEST_F(PictureWindow, DamagedAndHostileFilesGiveAMessageAndNoWindow) {
  // Good files of every family read here, then cut short and bit-flipped.
  const QStringList formats = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("bmp"),
                               QStringLiteral("gif"), QStringLiteral("tif"), QStringLiteral("pcx"),
                               QStringLiteral("tga"), QStringLiteral("jp2"), QStringLiteral("webp")};
  // mustFail marks files that cannot give a picture. For the others both results are allowed, as
  // long as there is exactly one.
  struct Bad {
    QString file;
    bool mustFail;
  };
  std::vector<Bad> bad;
  QStringList good;
  for (const QString& ext : formats) {
    good << pictureFile(QStringLiteral("good.") + ext, {120, 90});
    QFile f(good.back());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ext.toStdString();
    const QByteArray bytes = f.readAll();
    const QString cut = path(QStringLiteral("cut.") + ext), flipped = path(QStringLiteral("flipped.") + ext);
    QFile c(cut), b(flipped);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
    // Keeps a third of the file but at most 40 bytes: 3000 bytes are cut to 40, 90 bytes to 30.
    // That leaves little more than a header.
    c.write(bytes.left(std::min<qsizetype>(bytes.size() / 3, 40)));
    QByteArray flips = bytes;
    // Changes every seventh byte, beginning with the first, so the signature at the start of the
    // file is hit as well as the data.
    for (qsizetype i = 0; i < flips.size(); i += 7) flips[i] = char(flips[i] ^ 0x5a);
    b.write(flips);
    bad.push_back({cut, true});
    bad.push_back({flipped, false});  // may still decode to noise: never a crash
  }
  QFile empty(path(QStringLiteral("empty.jpg")));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  bad.push_back({path(QStringLiteral("empty.jpg")), true});
  QFile huge(path(QStringLiteral("huge.png")));
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  // Ten thousand million pixels claimed by a file of a few dozen bytes: the refusal has to come
  // from the header, before memory is taken for the picture.
  huge.write(pngHeaderClaiming(100'000, 100'000));
  huge.close();
  bad.push_back({path(QStringLiteral("huge.png")), true});
  QFile text(path(QStringLiteral("letter.jpg")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("Dear reader, this is no picture at all.");
  text.close();
  bad.push_back({path(QStringLiteral("letter.jpg")), true});
  // Never created, so this is the case of a file that has vanished before it is opened.
  bad.push_back({path(QStringLiteral("gone.jpg")), true});

  // The good ones open, each family through its own reader.
  for (const QString& file : good) {
    Opened o = openFile(file);
    EXPECT_TRUE(o.shown) << file.toStdString();
    if (o.window) {
      EXPECT_EQ(o.window->Document->size(), QSize(120, 90)) << file.toStdString();
    }
    closeWindow(o.window);
  }
  // The good files must pass without a message, or the counts in the next loop would mean nothing.
  ASSERT_TRUE(notices->messages.empty());

  QStringList said;
  for (const Bad& b : bad) {
    notices->messages.clear();
    Opened o = openFile(b.file);
    if (b.mustFail) {
      EXPECT_TRUE(o.failed) << b.file.toStdString();
    }
    // Exactly one of the two signals must have come: a picture shown and then reported as failed
    // would be wrong, and so would silence.
    EXPECT_NE(o.shown, o.failed) << b.file.toStdString();
    if (o.failed) {
      ASSERT_EQ(notices->messages.size(), 1u) << b.file.toStdString();
      EXPECT_EQ(notices->messages[0].caption, QStringLiteral("Error! "));
      said << notices->messages[0].text;
      // The failed window is not closed by the test. Waiting for it here also keeps it from
      // overlapping with the next file.
      EXPECT_TRUE(QTest::qWaitFor([&] { return o.window.isNull(); }, 30000)) << "the window closes itself";
    } else {
      closeWindow(o.window);
    }
  }
  // Just the huge PNG may be refused for its size. The other files must fail with a reason of
  // their own, so a general "too large" for anything unreadable would not pass.
  EXPECT_EQ(said.filter(QStringLiteral("too large")).size(), 1) << said.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PictureWindow, ZoomSteps) {
  Opened o = openFile(pictureFile(QStringLiteral("z.png")));
  ASSERT_TRUE(o.shown);
  TMDIChild1& w = *o.window;
  // The keypad moves by 5 and stays at 5 at the lower end. Plus at 600 goes down to 590 instead of
  // up, while the Zoom command goes on from 600 to 610 and from 990 to 1000, in steps of 10.
  struct Case {
    int start;
    int key;  // Qt::Key_Plus / Key_Minus on the keypad, or 0 for the Zoom command
    int after;
  } cases[] = {
      {100, Qt::Key_Plus, 105}, {595, Qt::Key_Plus, 600}, {600, Qt::Key_Plus, 590}, {100, Qt::Key_Minus, 95},
      {10, Qt::Key_Minus, 5},   {5, Qt::Key_Minus, 5},    {600, 0, 610},           {990, 0, 1000},
  };
  for (const Case& c : cases) {
    // Set directly, without telling the view: the next step must count from this number, and the
    // view has to follow it, which the second check below proves.
    w.ZoomPercent = c.start;
    if (c.key)
      QTest::keyClick(&w, Qt::Key(c.key), Qt::KeypadModifier);
    else
      w.ZoomImage1Click();
    EXPECT_EQ(w.ZoomPercent, c.after) << c.start << " " << c.key;
    EXPECT_DOUBLE_EQ(w.Image1->zoom(), c.after);
  }
  // The typed characters do the same, once a press.
  w.ZoomPercent = 100;
  // A typed plus could be handled both as a key and as a character. 105 shows that it counted
  // once; twice would give 110.
  QTest::keyClicks(&w, QStringLiteral("+"));
  EXPECT_EQ(w.ZoomPercent, 105);
  closeWindow(o.window);
}

TEST_F(PictureWindow, ViewCommands) {
  // Much larger than the 640 x 480 window, so the fitted zoom is surely below 100 and differs from
  // the natural size.
  Opened o = openFile(pictureFile(QStringLiteral("v.png"), {2000, 1500}));
  ASSERT_TRUE(o.shown);
  TMDIChild1& w = *o.window;
  PictureView& view = *w.Image1;
  // Fitted at the start; Normal shows it at its own size, and back.
  EXPECT_LT(view.zoom(), 100);
  w.Normal1Click();
  EXPECT_DOUBLE_EQ(view.zoom(), 100);
  // The button names what the next click will do, not the present state: at natural size it offers
  // Stretch, when fitted it offers Normal.
  EXPECT_EQ(w.Button(QStringLiteral("TNormalBtn"))->text(), QStringLiteral("Stretch"));
  w.Normal1Click();
  EXPECT_NEAR(view.zoom(), view.fitZoom(), 1e-9);
  EXPECT_EQ(w.Button(QStringLiteral("TNormalBtn"))->text(), QStringLiteral("Normal"));
  // Double-click: natural size, then fitted again.
  w.Image1DblClick();
  EXPECT_DOUBLE_EQ(view.zoom(), 100);
  w.Image1DblClick();
  EXPECT_NEAR(view.zoom(), view.fitZoom(), 1e-9);

  // The text of the command changes with each click, so two clicks bring both texts into view.
  w.CenterPicture1Click();
  EXPECT_EQ(w.Action(QStringLiteral("CenterPicture1"))->text(), QStringLiteral("Center Picture"));
  w.CenterPicture1Click();
  EXPECT_EQ(w.Action(QStringLiteral("CenterPicture1"))->text(), QStringLiteral("Left Picture"));
  w.PanWindow1Click();
  EXPECT_TRUE(view.panMode());
  EXPECT_TRUE(w.Action(QStringLiteral("PanWindow1"))->isChecked());
  // Checked before the toolbars are switched off, so that the next check proves a change and not a
  // bar that was hidden all along.
  EXPECT_FALSE(w.AdvToolBar1->isHidden());
  w.Toolbar1Visible1Click();
  EXPECT_TRUE(w.AdvToolBar1->isHidden() && w.AdvToolBar2->isHidden());
  EXPECT_FALSE(w.Action(QStringLiteral("Toolbar1Visible1"))->isChecked());
  w.LeftTabControlVisible1Click();
  EXPECT_EQ(host.pagerWidth, 260);
  w.ViewThumbNails1Click();
  EXPECT_EQ(host.albumThumbnails, 1);

  // View and picture coordinates meet at every zoom.
  for (double zoom : {7.0, 33.0, 100.0, 250.0}) {
    view.setZoom(zoom);
    // A point between pixels: rounding to whole pixels in either direction would miss the
    // tolerance by far.
    const QPointF p(123.5, 456.25);
    EXPECT_NEAR((view.viewToPicture(view.pictureToView(p)) - p).manhattanLength(), 0, 1e-6) << zoom;
  }
  // Zooming keeps the picture point at the view's centre where it is, also
  // when the zoom leaves the fitted view.
  w.Normal1Click();
  w.Normal1Click();  // fitted again
  // Sets a known zoom that is not the fitted one. The picture point under the centre is noted at
  // 50 and looked up again at 200, four times as large.
  view.setZoom(50);
  const QPointF centre(view.viewport()->width() / 2.0, view.viewport()->height() / 2.0);
  const QPointF before = view.viewToPicture(centre);
  view.setZoom(200);
  // Measured in picture pixels, with a little room for rounding in the scroll position.
  EXPECT_LT((view.viewToPicture(centre) - before).manhattanLength(), 2.0);
  // The info panel is a record's only.
  w.TPictInfoBtnClick();
  EXPECT_TRUE(w.Frame1->isHidden());
  closeWindow(o.window);
}

TEST_F(PictureWindow, RecordPictures) {
  const QImage picture = pattern(80, 60);
  const qint64 id = addRecord(QStringLiteral("Sea"), QStringLiteral("Beach"), QStringLiteral("c:\\photos\\beach.png"),
                              png(picture));
  Opened a = openRecord(id);
  ASSERT_TRUE(a.shown);
  // The same record a second time: it gets a window of its own instead of being refused or
  // replacing the first.
  Opened b = openRecord(id);
  ASSERT_TRUE(b.shown);
  EXPECT_EQ(a.window->Caption(), QStringLiteral("Sea - Beach"));
  // Taken from the stored path, not from the file name column, which holds "file.png". The path
  // has backslashes, so these must count as separators on every platform.
  EXPECT_EQ(a.window->ImageName, QStringLiteral("beach.png"));
  EXPECT_EQ(a.window->RecordID, int(id));
  EXPECT_EQ(host.openedItems, (QStringList{QStringLiteral("Sea - Beach"), QStringLiteral("Sea - Beach")}));
  EXPECT_EQ(host.lastViewedItem, QStringLiteral("c:\\photos\\beach.png - ") + QString::number(id));
  // The request for the record has been taken, so it cannot open again by accident.
  EXPECT_EQ(AppGlobals.OpenPictureID, -1);
  EXPECT_TRUE(samePixels(a.window->Document->picture(), picture));

  a.window->FormActivate();
  // At loading the entry was built from the stored path; activating the window replaces it with
  // one built from the caption. The ID ends both.
  EXPECT_EQ(host.lastViewedItem, QStringLiteral("Sea - Beach - ") + QString::number(id));
  EXPECT_EQ(AppGlobals.ActivePictureID, int(id));
  // A record has no file of its own to print from, so the name left by an earlier file window must
  // go.
  EXPECT_TRUE(AppGlobals.PrintPictureFile.isEmpty());
  a.window->TPictInfoBtnClick();
  EXPECT_FALSE(a.window->Frame1->isHidden());
  EXPECT_EQ(a.window->Label1->text(), QStringLiteral("At the sea"));
  EXPECT_EQ(a.window->Label2->text(), QStringLiteral("Windy"));

  closeWindow(a.window);
  // Both windows carry the same caption. Closing one may remove a single entry, not all that are
  // equal.
  EXPECT_EQ(host.openedItems, QStringList{QStringLiteral("Sea - Beach")});
  closeWindow(b.window);
  EXPECT_TRUE(host.openedItems.isEmpty());
}

TEST_F(PictureWindow, MissingOrDamagedRecordsChangeNothing) {
  // A healthy record that no step touches. Its bytes are compared at the end to show that neither
  // failure wrote to the wrong row.
  const qint64 other = addRecord(QStringLiteral("Sea"), QStringLiteral("Other"), QString(), png(pattern(10, 10)));
  const QByteArray before = storedPicture(other);
  // No record 999: a message and no window (never the record beside it).
  EXPECT_EQ(openRecord(999).window, nullptr);
  ASSERT_EQ(notices->messages.size(), 1u);
  EXPECT_TRUE(notices->messages[0].text.contains(QLatin1String("999")));
  EXPECT_TRUE(host.openedItems.isEmpty());

  // This record exists, so unlike number 999 it gets a window first; the failure comes when its
  // bytes are decoded.
  const qint64 bad = addRecord(QStringLiteral("Sea"), QStringLiteral("Bad"), QString(), "not a picture at all");
  Opened o = openRecord(bad);
  EXPECT_TRUE(o.failed);
  // The list was not cleared in between: one message for the missing record and one more for the
  // damaged one.
  EXPECT_EQ(notices->messages.size(), 2u);
  EXPECT_TRUE(QTest::qWaitFor([&] { return o.window.isNull(); }, 30000));
  // A picture that failed to load must not be written back over what was stored, even if that is
  // unreadable.
  EXPECT_EQ(storedPicture(bad), QByteArray("not a picture at all"));
  EXPECT_EQ(storedPicture(other), before);
}

TEST_F(PictureWindow, SavingARecordStoresThePictureOnScreen) {
  const qint64 id = addRecord(QStringLiteral("Sea"), QStringLiteral("Beach"), QStringLiteral("/p/beach.png"),
                              png(pattern(60, 40)));
  Opened o = openRecord(id);
  ASSERT_TRUE(o.shown);
  TMDIChild1& w = *o.window;
  // Edits, Undo steps and an edit after them; then past the snapshot cap.
  w.Document->apply(imageops::Flip{1});
  w.Document->apply(imageops::Negative{});
  w.UndoImageEdit1Click();
  w.UndoImageEdit1Click();
  w.Document->apply(imageops::Flip{0});
  // Puts the counter at the cap instead of making that many edits, so that the rotation below is
  // the edit that meets the limit.
  w.Document->snapshots().LastSnapshot = SnapshotStore::kMaxSnapshots;
  w.Document->apply(imageops::Rotate{90});
  // Kept as the reference for what saving must store, whatever happened to the snapshots before.
  const QImage onScreen = w.Document->picture();

  notices->answers = {notices::Answer::No};
  w.SavePicture();
  EXPECT_TRUE(notices->saw(QStringLiteral("Do You want to Save the Picture - Sea - Beach?")));
  EXPECT_TRUE(w.Modified) << "No keeps the edits unsaved";
  // After No the row still holds the picture from the beginning, not one of the steps in between.
  EXPECT_TRUE(samePixels(QImage::fromData(storedPicture(id)), pattern(60, 40)));

  notices->answers = {notices::Answer::Yes};
  w.SavePicture();
  EXPECT_FALSE(w.Modified);
  EXPECT_TRUE(samePixels(QImage::fromData(storedPicture(id)), onScreen));
  EXPECT_TRUE(host.savedWindows.empty()) << "a record is saved in the catalogue only";

  // The record went meanwhile: a message, no other record touched.
  w.Document->apply(imageops::Negative{});
  // Deleted over another connection while the window is still open with its old ID.
  catalog()->exec(QStringLiteral("DELETE FROM Pictures WHERE ID = ?"), {id});
  // A neighbour with a one-byte picture. If the save went to some other row, this content would
  // change.
  const qint64 next = addRecord(QStringLiteral("Sea"), QStringLiteral("Next"), QString(), "x");
  notices->messages.clear();
  notices->answers = {notices::Answer::Yes};
  w.SavePicture();
  EXPECT_TRUE(w.Modified);
  EXPECT_TRUE(notices->saw(QStringLiteral("no longer in the catalogue")));
  EXPECT_EQ(storedPicture(next), QByteArray("x"));
  // The last edit could not be saved, so closing asks once more, and No lets the window go.
  notices->answers = {notices::Answer::No};
  closeWindow(o.window);
}

// The option runs the other way from the encoder: 1 is the best picture,
// 99 the smallest file ("0 High Quality / Large Size"); the default 9.
TEST_F(PictureWindow, SavedRecordJpegsTakeTheQualityTheOptionMeans) {
  QByteArray original;
  {
    QBuffer b(&original);
    b.open(QIODevice::WriteOnly);
    QImageWriter writer(&b, "jpeg");
    writer.setQuality(95);
    ASSERT_TRUE(writer.write(pattern(64, 48)));
  }
  // Tests the probe on a file of known quality first, so that the values read later can be relied
  // on.
  ASSERT_EQ(testing_support::jpegQuality(original), 95);
  const qint64 id = addRecord(QStringLiteral("Sea"), QStringLiteral("Beach"), QStringLiteral("/p/beach.jpg"), original);
  Opened o = openRecord(id);
  ASSERT_TRUE(o.shown);
  TMDIChild1& w = *o.window;
  // Option and encoder quality add up to 100: the default 9 gives 91, and 40 gives 60. The pairs 1
  // and 99 swap places, which would expose an option passed on unchanged.
  const std::pair<int, int> settings[] = {{9, 91}, {1, 99}, {99, 1}, {40, 60}};
  for (const auto& [option, quality] : settings) {
    SCOPED_TRACE(option);
    // Changed while the window stays open, so the option must be read at each save and not once at
    // the opening.
    AppGlobals.JpegQuality = option;
    // Each round needs a new edit, since without one there would be nothing to save.
    w.Action(QStringLiteral("FlipImage1"))->trigger();
    notices->answers = {notices::Answer::Yes};
    QTest::mouseClick(w.Button(QStringLiteral("TSaveBtn")), Qt::LeftButton);
    EXPECT_FALSE(w.Modified);
    EXPECT_EQ(testing_support::jpegQuality(storedPicture(id)), quality);
  }
  closeWindow(o.window);
}

TEST_F(PictureWindow, SavingAFileGoesThroughTheMainWindowForThatWindow) {
  Opened a = openFile(pictureFile(QStringLiteral("a.png")));
  Opened b = openFile(pictureFile(QStringLiteral("b.png")));
  ASSERT_TRUE(a.shown && b.shown);
  // Makes the wrong window the active one. A save that went by the active window instead of the
  // one being closed would hand over b.
  b.window->FormActivate();  // the other one is active
  a.window->Document->apply(imageops::Negative{});

  // The dialog cancelled: the edit stays unsaved, and a close whose save
  // did not happen keeps the window.
  notices->answers = {notices::Answer::Yes};
  host.saveAnswer = false;
  // Plain close instead of closeWindow, because the window is expected to stay and waiting for its
  // end would fail.
  a.window->close();
  ASSERT_EQ(host.savedWindows.size(), 1u);
  EXPECT_EQ(host.savedWindows[0], a.window.data());
  EXPECT_TRUE(a.window->Modified);
  EXPECT_TRUE(a.window->isVisible());

  // Closing saves this window's picture.
  host.saveAnswer = true;
  notices->answers = {notices::Answer::Yes};
  // Kept for comparison alone, as the window is destroyed by the time of the check and the pointer
  // must not be followed.
  TMDIChild1* closing = a.window.data();
  closeWindow(a.window);
  ASSERT_EQ(host.savedWindows.size(), 2u);
  EXPECT_EQ(host.savedWindows[1], closing);
  // Two questions in all, one for each attempt to close the edited window.
  EXPECT_EQ(notices->messages.size(), 2u);
  closeWindow(b.window);
  EXPECT_EQ(notices->messages.size(), 2u) << "no edits, no question";
}

TEST_F(PictureWindow, PicturesFromAnInternetAddress) {
  HttpTestServer server;
  const QImage picture = pattern(90, 70);
  server.route(QStringLiteral("/photos/pic.png"), {200, png(picture)});
  // The limits are shared by all picture windows and reached by reference. They are kept here and
  // put back in the last line, so later tests see the usual values.
  const fetch::Limits saved = TMDIChild1::UrlLimits();
  TMDIChild1::UrlLimits() = {1024 * 1024, 1500};

  // The route is registered without the query, and the name expected below has lost it too:
  // "pic.png?size=big" becomes "pic.png".
  const QString address = server.url(QStringLiteral("/photos/pic.png?size=big"));
  Opened o = openWindow(windows::PictureRequest{address, false, true, -1, address});
  ASSERT_TRUE(o.shown);
  TMDIChild1& w = *o.window;
  EXPECT_EQ(w.ImageName, QStringLiteral("pic.png"));
  EXPECT_FALSE(AppGlobals.OpenFromURL);
  EXPECT_TRUE(w.FromUrl);
  EXPECT_TRUE(samePixels(w.Document->picture(), picture));
  // No snapshot of its own at the opening: the first edit is number 2, and
  // Undo goes back to the picture as it came.
  EXPECT_EQ(w.Document->snapshots().LastSnapshot, 1);
  // There is nothing to undo yet, because the picture as it came is itself the first snapshot.
  EXPECT_EQ(w.Document->snapshots().UndoPosition, 0);
  w.Document->apply(imageops::Negative{});
  EXPECT_EQ(w.Document->snapshots().LastSnapshot, 2);
  w.UndoImageEdit1Click();
  // The edit and the undo have to be finished before the picture is compared.
  w.Document->settle();
  EXPECT_TRUE(samePixels(w.Document->picture(), picture));
  w.FormActivate();
  EXPECT_TRUE(host.statusPanels[1].isEmpty()) << "an internet picture leaves the size panel";
  // Edit and undo may leave the window marked as changed, so an answer is ready in case closing
  // asks.
  notices->answers = {notices::Answer::No};
  closeWindow(o.window);

  // The next file opens from disk as usual.
  Opened next = openFile(pictureFile(QStringLiteral("after.png"), {30, 20}));
  ASSERT_TRUE(next.shown);
  next.window->FormActivate();
  EXPECT_EQ(host.statusPanels[1], QStringLiteral("20 x 30"));
  closeWindow(next.window);

  // A picture whose header claims more pixels than may be allocated.
  notices->messages.clear();
  // The same header as in the file test, now over the network: the download itself is small and
  // succeeds, so the refusal has to come from the claimed size.
  server.route(QStringLiteral("/huge.png"), {200, pngHeaderClaiming(100'000, 100'000)});
  const QString huge = server.url(QStringLiteral("/huge.png"));
  Opened tooLarge = openWindow(windows::PictureRequest{huge, false, true, -1, huge});
  EXPECT_TRUE(tooLarge.failed);
  EXPECT_TRUE(notices->saw(QStringLiteral("too large")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return tooLarge.window.isNull(); }, 30000));

  // A missing picture: the server's answer, and the window closes.
  notices->messages.clear();
  // No route was registered for this path, so the server answers 404, and that number has to reach
  // the user in the message.
  const QString missing = server.url(QStringLiteral("/photos/gone.png"));
  Opened gone = openWindow(windows::PictureRequest{missing, false, true, -1, missing});
  EXPECT_TRUE(gone.failed);
  EXPECT_TRUE(notices->saw(QStringLiteral("404")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return gone.window.isNull(); }, 30000));
  TMDIChild1::UrlLimits() = saved;
}
