/*
 * Follows a path from its extension to the window that opens for it. The extension tables turn an
 * extension into a set of flags, kept in the global FileTypeFlags as well as returned, and
 * OpenFile uses the kind of file to request a picture, document or player window. Requests are
 * recorded instead of real windows being shown, and a recording host notes what would reach the
 * main window. AppGlobals is shared by all of this, so the tests that open files put it back to
 * its start state around their work.
 */
#include "TestSupport.h"

#include "core/FileTypes.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace testing_support;

// The request type's index stands for the window, so expected lists compare directly with what the
// recorder returns from indexes().
const size_t Picture = requestIndex<windows::PictureRequest>();
const size_t Document = requestIndex<windows::DocumentRequest>();
const size_t Player = requestIndex<windows::PlayerRequest>();

namespace {

// A comparable copy of the flags under test. The field order is also the column order of the
// classification table below, whose rows are filled in by position.
struct Flags {
  bool picture, multimedia, video, music, sound, text, browser, database;
};

// Filled by position: the members must stay in the order of Flags, since they are all bool and a
// swapped pair would still compile.
Flags flagsOf(const TFileTypeFlags& f) {
  return {f.IsPictureFile, f.IsMultimediaFile, f.IsVideoFile, f.IsMusicFile,
          f.IsSoundFile,   f.IsTextFile,       f.IsBrowserFile, f.IsDatabaseFile};
}

// Field by field, so a flag added to Flags has to be added here too or a difference in it goes
// unnoticed.
bool operator==(const Flags& a, const Flags& b) {
  return a.picture == b.picture && a.multimedia == b.multimedia && a.video == b.video && a.music == b.music &&
         a.sound == b.sound && a.text == b.text && a.browser == b.browser && a.database == b.database;
}

// Records the windows OpenFile asks for and what it changes on the main window.
struct OpenFileFixture {
  // Cleared at both ends: a test neither sees globals left by an earlier one nor leaves its own
  // behind.
  OpenFileFixture() { AppGlobals = TGlobals{}; }
  ~OpenFileFixture() { AppGlobals = TGlobals{}; }
  std::vector<size_t> opened() const { return requests.indexes(); }
  RecordingHost host;
  RecordedRequests requests;
};

}  // namespace

TEST(FileTypes, TablesAsGiven) {
  EXPECT_EQ(PictureExtensions().size(), 52);
  EXPECT_EQ(MultimediaExtensions().size(), 27u);
  EXPECT_EQ(TextExtensions().size(), 26);
  EXPECT_EQ(DatabaseExtensions().size(), 4);
  // The duplicates stay where they are.
  EXPECT_EQ(PictureExtensions()[31], "XBM");
  EXPECT_EQ(PictureExtensions()[44], "XBM");
  EXPECT_EQ(MultimediaExtensions()[9].ext, "WMA");
  EXPECT_EQ(MultimediaExtensions()[17].ext, "WMA");
  EXPECT_EQ(TextExtensions()[25], "CDA");
  // The two constants are the ends of the browser range inside the text table. An entry inserted
  // before or within that range moves it, and other extensions would then count as browser files.
  EXPECT_EQ(TextExtensions()[FirstBrowserTextEntry], "WPS");
  EXPECT_EQ(TextExtensions()[LastBrowserTextEntry], "PDF");

  const auto& t = FileFilterTable();
  EXPECT_EQ(FilterNames().size(), 38);
  EXPECT_EQ(t[0].name, "JPEG and JPEG2000 (JPG, JP2 and J2K)");
  EXPECT_EQ(t[7].mask, "*.GIF;*.TIF;*.TIFF");
  EXPECT_EQ(t[18].mask, "*.RAS,SUN");
  EXPECT_EQ(t[19].mask, "*.WPG");
  EXPECT_EQ(t[30].name, "Portable Bitmap (PPM,PXM,MTV,AVS,PGM) ");
  EXPECT_EQ(t[33].mask, "");
  EXPECT_EQ(t[37].name, "All Files (*.*)");
  EXPECT_EQ(FilterMasks()[37], "*.*");
  // One mask can hold many patterns, and this counts them after splitting.
  EXPECT_EQ(MaskPatterns(t[31].mask).size(), 42);
}

TEST(FileTypes, ClassifyFirstTableWins) {
  // The tables are tried in the order picture, multimedia, text, database, and the first hit
  // decides. CDA is the last text entry too, yet it comes out as multimedia with no text flag. The
  // key includes the dot: "JPG" without it matches nothing, and an unknown extension leaves every
  // flag false.
  const std::pair<const char*, Flags> cases[] = {
      //            pict   mm     video  music  sound  text   browse db
      {".JPG", {true, false, false, false, false, false, false, false}},
      {".jpg", {true, false, false, false, false, false, false, false}},  // names keep their case
      {".Wma", {false, true, false, true, true, false, false, false}},
      {".XBM", {true, false, false, false, false, false, false, false}},
      {".WAV", {false, true, false, false, true, false, false, false}},
      {".WMA", {false, true, false, true, true, false, false, false}},  // entry 9, not 17
      {".MP3", {false, true, false, true, true, false, false, false}},
      {".AVI", {false, true, true, false, false, false, false, false}},
      {".FLV", {false, true, true, false, false, false, false, false}},
      {".CDA", {false, true, false, false, false, false, false, false}},  // multimedia before text
      {".DIVX", {false, true, false, false, false, false, false, false}},
      {".VOB", {false, true, false, false, false, false, false, false}},
      {".TXT", {false, false, false, false, false, true, false, false}},
      {".DAT", {false, false, false, false, false, true, false, false}},
      {".WPS", {false, false, false, false, false, true, true, false}},
      {".HTM", {false, false, false, false, false, true, true, false}},
      {".PDF", {false, false, false, false, false, true, true, false}},
      {".XML", {false, false, false, false, false, true, false, false}},
      {".EML", {false, false, false, false, false, true, false, false}},
      {".MDB", {false, false, false, false, false, false, false, true}},
      {".ZIP", {false, false, false, false, false, false, false, false}},
      {".COM", {false, false, false, false, false, false, false, false}},
      {"JPG", {false, false, false, false, false, false, false, false}},
      {"", {false, false, false, false, false, false, false, false}},
  };
  for (const auto& [ext, expected] : cases) {
    // Set before each call so that finding it false afterwards shows that classifying clears it,
    // and not that it was never set.
    AppGlobals.MCIPlayback = true;
    EXPECT_TRUE(flagsOf(ClassifyFileType(ext)) == expected) << ext;
    // The result is both returned and left in the global, which other code reads later, so the two
    // must agree.
    EXPECT_TRUE(flagsOf(FileTypeFlags) == expected) << ext;
    EXPECT_FALSE(AppGlobals.MCIPlayback) << ext;
  }
}

TEST(FileTypes, ExtensionOfAPath) {
  // The extension is upper-cased, keeps its dot and starts at the last dot of the name, so
  // archive.tar.gz gives .GZ. Dots in folder names do not count: my.dir/README gives nothing. A
  // web address is cut the same way and yields .COM, unless it ends in a slash.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/me/photo.jpg", ".JPG"},       {"C:\\Pics\\a.Tiff", ".TIFF"},
      {"/home/me/my.dir/README", ""},      {"http://www.example.com", ".COM"},
      {"http://www.example.com/", ""},     {"archive.tar.gz", ".GZ"},
      {"noext", ""},                       {"", ""},
      {"/x/.hidden", ".HIDDEN"}};
  for (const auto& [path, ext] : cases) EXPECT_EQ(FileExtension(path), ext) << path;
}

TEST(FileTypes, MasksIgnoreLetterCase) {
  struct Case {
    const char* name;
    int filter;
    bool matches;
  };
  const Case cases[] = {
      {"photo.jpg", 0, true},   {"PHOTO.JPG", 0, true},  {"Photo.Jpeg", 0, true},
      {"photo.jpg.txt", 0, false}, {"jpg", 0, false},    {"scan.tif", 7, true},
      {"song.mp3", 29, true},   {"song.mp3", 28, false}, {"image.ras", 18, false},  // mask as it stands
      {"image.sun", 18, false}, {"anything", 33, false}, {"README", 37, true},
      {"a.b", 37, true},        {"clip.MP4", 28, true},  {"page.HTML", 34, true},
  };
  // Patterns need their dot, so "jpg" alone fails *.JPG. *.* takes README as well, although that
  // name has no dot, while an empty mask matches nothing.
  for (const Case& c : cases)
    EXPECT_EQ(MatchesMask(c.name, FileFilterTable()[c.filter].mask), c.matches) << c.name << " " << c.filter;
}

TEST(FileTypes, OpenFileDispatchesByKind) {
  QTemporaryDir dir;
  // Created for real because a picture window is requested for an existing file and not for a
  // missing one. The document and song paths below are never created and still get their windows.
  const QString photo = dir.filePath("holiday.jpg");  // lower case on disk
  QFile(photo).open(QIODevice::WriteOnly);

  // windows holds the expected requests in order. listed says whether the path reaches the main
  // window's opened items and LastOpenedFile. The two are separate: a database file is listed
  // without any window, and so is a missing picture.
  struct Case {
    QString path;
    std::vector<size_t> windows;
    bool listed;
  };
  const Case cases[] = {
      {photo, {Picture}, true},
      {dir.filePath("missing.JPG"), {}, true},  // no window, but listed
      {"http://www.example.com", {Document}, true},
      {"http://www.example.com/", {}, false},
      {dir.filePath("notes.dat"), {Document}, true},
      {dir.filePath("page.htm"), {Document}, true},
      {dir.filePath("song.Mp3"), {Player}, true},
      {dir.filePath("catalogue.mdb"), {}, true},
      {dir.filePath("bundle.zip"), {}, false},
      {dir.filePath("folder.d/README"), {}, false},
      {"", {}, false},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, so that requests and opened items cannot carry over from the
    // one before.
    OpenFileFixture f;
    // A marker value: if it is still there afterwards, OpenFile left LastOpenedFile alone, as it
    // must for paths it does not list.
    AppGlobals.LastOpenedFile = "before";
    AppGlobals.UnsavedEdits = true;
    OpenFile(c.path);
    EXPECT_EQ(f.opened(), c.windows) << c.path.toStdString();
    EXPECT_EQ(f.host.openedItems, c.listed ? QStringList{c.path} : QStringList{}) << c.path.toStdString();
    EXPECT_EQ(AppGlobals.LastOpenedFile, c.listed ? c.path : QString("before")) << c.path.toStdString();
    for (const RecordedRequest& r : f.requests.all) EXPECT_EQ(r.currentFile, c.path);
    // Opening a picture drops the unsaved-edits mark, which was set above. For the other kinds the
    // test makes no demand.
    if (c.windows == std::vector<size_t>{Picture}) {
      EXPECT_FALSE(AppGlobals.UnsavedEdits);
    }
  }
}

TEST(FileTypes, OpenFileSetsUpThePlayerAndBrowser) {
  {
    OpenFileFixture f;
    OpenFile("/media/cd/Track01.cda");
    ASSERT_EQ(f.opened(), std::vector<size_t>{Player});
    EXPECT_TRUE(f.requests[0].as<windows::PlayerRequest>()->mci);
    // Classifying clears this flag, so for a CD track it has to be set after the extension has
    // been looked up.
    EXPECT_TRUE(AppGlobals.MCIPlayback);
    EXPECT_EQ(f.host.mediaIdsCleared, 1);
  }
  {
    OpenFileFixture f;
    OpenFile("/media/a.wav");
    ASSERT_EQ(f.opened(), std::vector<size_t>{Player});
    // A sound file goes to the same player window as a CD track but without mci, so the request
    // has to carry the difference.
    EXPECT_FALSE(f.requests[0].as<windows::PlayerRequest>()->mci);
    EXPECT_TRUE(f.requests[0].as<windows::PlayerRequest>()->fileType.IsSoundFile);
    EXPECT_TRUE(FileTypeFlags.IsSoundFile);
  }
  {
    // The window reads the flags while it starts: an address is a browser document.
    OpenFileFixture f;
    OpenFile("http://www.example.com");
    EXPECT_TRUE(FileTypeFlags.IsTextFile);
    EXPECT_TRUE(FileTypeFlags.IsBrowserFile);
    ASSERT_EQ(f.opened(), std::vector<size_t>{Document});
    EXPECT_TRUE(f.requests[0].as<windows::DocumentRequest>()->fileType.IsBrowserFile);
  }
  {
    // Without a main window installed nothing breaks.
    OpenFileFixture f;
    // setHost hands back the host it replaces, and that one is put back right after the call so
    // that the fixture ends with its own host in place.
    windows::Host* host = windows::setHost(nullptr);
    OpenFile("/media/a.wav");
    windows::setHost(host);
    // The window request and LastOpenedFile do not depend on a host, so both still happen.
    EXPECT_EQ(f.opened(), std::vector<size_t>{Player});
    EXPECT_EQ(AppGlobals.LastOpenedFile, "/media/a.wav");
  }
}

// The window OpenFile makes is captioned with the path and gets its tab.
TEST(FileTypes, OpenFilePlacesTheNewWindowCaptionedWithThePath) {
  QTemporaryDir dir;
  const QString photo = dir.filePath("beach.jpg");
  QFile(photo).open(QIODevice::WriteOnly);
  AppGlobals = TGlobals{};
  RecordingHost host;
  QWidget made;
  // Both openers return the same local widget and hold it by reference, so they may not outlive
  // this test.
  windows::registerOpener<windows::PictureRequest>([&made](const windows::PictureRequest&) { return &made; });
  windows::registerOpener<windows::PlayerRequest>([&made](const windows::PlayerRequest&) { return &made; });
  OpenFile(photo);
  OpenFile("/media/Song.mp3");
  // Removed before the assertion below, since a failing ASSERT leaves the test at once and would
  // keep openers that point to a destroyed widget.
  windows::removeOpener<windows::PictureRequest>();
  windows::removeOpener<windows::PlayerRequest>();
  ASSERT_EQ(host.placed.size(), 2u);
  EXPECT_EQ(host.placed[0].caption, photo);
  EXPECT_EQ(host.placed[0].placement, windows::Placement::Tabbed);
  EXPECT_EQ(host.placed[1].caption, "/media/Song.mp3");
  EXPECT_EQ(host.placed[1].placement, windows::Placement::Tabbed);
  AppGlobals = TGlobals{};
}

TEST(FileTypes, ChooseAndOpenFile) {
  QTemporaryDir dir;
  const QString photo = dir.filePath("Scan.PNG");
  QFile(photo).open(QIODevice::WriteOnly);
  InstalledNotices chooser;

  OpenFileFixture f;
  chooser->fileNames = {photo};
  // The result is an empty string after a successful choice and after a cancelled one, so it
  // cannot tell them apart. OpenFromFile and the recorded requests do.
  EXPECT_EQ(ChooseAndOpenFile(), QString());
  EXPECT_EQ(f.opened(), std::vector<size_t>{Picture});
  EXPECT_TRUE(f.requests[0].as<windows::PictureRequest>()->fromFile);
  EXPECT_TRUE(AppGlobals.OpenFromFile);
  EXPECT_FALSE(AppGlobals.UnsavedEdits);

  // The first choice left a request and a raised flag behind. Both are reset so that the cancelled
  // run is judged by its own effects.
  f.requests.clear();
  AppGlobals.OpenFromFile = false;
  chooser->fileNames = {};  // cancelled
  EXPECT_EQ(ChooseAndOpenFile(), QString());
  EXPECT_TRUE(f.opened().empty());
  EXPECT_FALSE(AppGlobals.OpenFromFile);
}
