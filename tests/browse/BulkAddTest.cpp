// Adding the explorer's files to the catalogue: which files a selection
// takes, the fields of each kind's records on a real catalogue file, the
// stored picture bytes, refused and unreadable files, cancelling, and the
// run through the explorer with its nodes and its report.
#include "ExplorerFixture.h"

#include "browse/BulkAdd.h"
#include "core/CatalogDb.h"
#include "core/Globals.h"
#include "core/TreeNodes.h"
#include "platform/db/Database.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTreeWidget>

#include <sys/stat.h>

#include <algorithm>

using testing_support::RecordingHost;

namespace {

// The ASSERT leaves only this helper: the failure is recorded, but the calling test runs on. The
// file is closed when f goes out of scope, so its size and bytes are final on return.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
  f.write(bytes);
}

// Encodes a real 32 by 24 JPEG in memory, so that a test can write it to disk and later compare
// the stored bytes with it.
QByteArray jpegBytes(QColor colour) {
  QImage image(32, 24, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG");
  return out;
}

// A file that cannot be opened gives an empty array and no failure of its own.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::shared_ptr<db::Database> catalogue() { return CatalogDatabase(true); }

// A control that cancels once `after` files have been started.
class CancelAfter : public work::Control {
 public:
  explicit CancelAfter(qint64 after) : after_(after) {}
  // With after = 3, the report of the third file (done = 2) sets started_ to 3 and this turns
  // true. That file is already under way and is still finished; the fourth is not begun.
  bool cancelled() const override { return started_ >= after_; }
  void progress(qint64 done, qint64, const QString& what) override {
    // A report without a text does not count as the start of a file.
    if (!what.isEmpty()) started_ = done + 1;
  }

 private:
  qint64 after_;
  qint64 started_ = 0;
};

// The main window's trees, as far as adding uses them.
class TreeHost : public RecordingHost {
 public:
  TreeHost() {
    for (auto& t : trees) t = std::make_unique<QTreeWidget>();
  }
  QTreeWidget* catalogTree(Kind k) override { return trees[size_t(k)].get(); }
  // A list node as the loaders make it.
  QTreeWidgetItem* addList(Kind k, const QString& name) {
    // For "Holiday" the text reads "Holiday - Holiday Description - ", while the role holds the
    // bare name. Code looking for a list should compare the role and not the text.
    auto* node = new QTreeWidgetItem(QStringList{name + QStringLiteral(" - ") + name + QStringLiteral(" Description - ")});
    node->setData(0, NodeListRole, name);
    trees[size_t(k)]->addTopLevelItem(node);
    return node;
  }
  // Indexed by Kind, so it needs a slot for each of the five kinds. It hides the base class's
  // member of the same name, and catalogTree hands out the trees owned here.
  std::array<std::unique_ptr<QTreeWidget>, 5> trees;
};

// A list node as the trees make it: its items are read when it is first
// opened, as the catalogue holds them then (so a load begun after the add
// committed its records counts them among its pending items too).
class UnopenedList : public LazyListNode {
 public:
  // items is the number of children the node claims to have before it is opened.
  UnopenedList(const QString& name, int items) : LazyListNode(QStringList{name}) {
    setData(0, NodeListRole, name);
    setPending(items);
  }

 protected:
  // Runs when the list is opened, not when it is built, so it returns what the catalogue holds at
  // that moment. The nodes carry just the record's ID, which is enough to find a record shown
  // twice or missing.
  QList<QTreeWidgetItem*> makeItems() override {
    QList<QTreeWidgetItem*> out;
    auto st = catalogue()->prepare("SELECT ID FROM Pictures WHERE PhotoAlbum = ? ORDER BY ID");
    st.bindAll({data(0, NodeListRole)});
    while (st.step()) {
      auto* n = new QTreeWidgetItem(QStringList{QString::number(st.int64(0))});
      n->setData(0, NodeIdRole, st.int64(0));
      out << n;
    }
    return out;
  }
};

}  // namespace

// ------------------------------------------------------------------ which files

TEST(BulkAddRules, SelectionDecidesTheFilesOrAFolderPass) {
  // The third value marks a folder and the last one the selection. The folder with a dot in its
  // name and the file without an extension are there because a rule going by extension alone would
  // confuse the two.
  const ListedItem folder{"/d/sub", "sub", true, false};
  const ListedItem dotted{"/d/my.folder", "my.folder", true, false};
  // In the last check of this test the result is a list of positions: of {folder, a, bare, dotted,
  // c} only 1 and 4 come back, so the file without an extension is left out along with the
  // folders.
  const ListedItem a{"/d/a.jpg", "a.jpg", false, false}, b{"/d/b.txt", "b.txt", false, false},
      c{"/d/c.jpg", "c.jpg", false, false}, bare{"/d/NOEXT", "NOEXT", false, false};
  // Takes the item by value, so the unselected originals can be used again in other cases.
  const auto sel = [](ListedItem i) {
    i.selected = true;
    return i;
  };
  // What SelectionToAdd should answer for the items. A folder is expected only with the
  // EnterFolder pass and files only with the Files pass.
  struct Case {
    const char* name;
    std::vector<ListedItem> items;
    AddSelection::Pass pass;
    QString folder;
    QStringList files;
  };
  const Case cases[] = {
      {"three files", {sel(a), sel(b), sel(c), folder}, AddSelection::Pass::Files, {}, {"/d/a.jpg", "/d/b.txt", "/d/c.jpg"}},
      {"one folder", {a, sel(folder), c}, AddSelection::Pass::EnterFolder, "/d/sub", {}},
      {"a folder with a dot in its name", {sel(dotted), a}, AddSelection::Pass::EnterFolder, "/d/my.folder", {}},
      {"one file without extension", {a, sel(bare)}, AddSelection::Pass::ListedFiles, {}, {}},
      {"a folder among files", {sel(a), sel(folder)}, AddSelection::Pass::Files, {}, {"/d/a.jpg"}},
      {"nothing", {a, folder}, AddSelection::Pass::Files, {}, {}},
  };
  // The selection rule does not look at kinds: "three files" keeps b.txt beside the pictures.
  // Nothing selected is not an error but a Files pass with an empty list.
  for (const Case& c : cases) {
    const AddSelection s = SelectionToAdd(c.items);
    EXPECT_EQ(s.pass, c.pass) << c.name;
    EXPECT_EQ(s.folder, c.folder) << c.name;
    EXPECT_EQ(s.files, c.files) << c.name;
  }
  // The folder pass takes every listed file, never a folder.
  EXPECT_EQ(FolderPassItems({folder, a, bare, dotted, c}), (std::vector<int>{1, 4}));
}

TEST(BulkAddRules, EachKindTakesItsOwnFiles) {
  // The name "e." has a dot but nothing after it, and none of the five kinds takes it. The
  // capitals in a.JPG check that the extension is matched regardless of case.
  const QStringList files{"/d/a.JPG", "/d/b.txt", "/d/c.wma", "/d/d.avi", "/d/e.", "/d/f.wav", "/d/g.pdf"};
  EXPECT_EQ(FilesOfKind(Kind::Picture, files), QStringList{"/d/a.JPG"});
  EXPECT_EQ(FilesOfKind(Kind::Video, files), QStringList{"/d/d.avi"});
  // A .WMA file is music and a sound alike.
  EXPECT_EQ(FilesOfKind(Kind::Music, files), QStringList{"/d/c.wma"});
  EXPECT_EQ(FilesOfKind(Kind::Sound, files), (QStringList{"/d/c.wma", "/d/f.wav"}));
  EXPECT_EQ(FilesOfKind(Kind::Document, files), (QStringList{"/d/b.txt", "/d/g.pdf"}));
  // A known extension of another kind is dropped without an error, in capitals too.
  EXPECT_TRUE(FilesOfKind(Kind::Picture, {"/d/notes.TXT"}).isEmpty());
}

// ------------------------------------------------------------------ the records

class BulkAddCatalogue : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so each starts with a program folder and a data
  // folder of its own, and record counts start from nothing.
  testing_support::TempProgramFolder program;
  QTemporaryDir data;
};

TEST_F(BulkAddCatalogue, EveryKindFillsItsOwnFields) {
  // Column names of one kind's table. They do not follow one pattern: pictures have
  // DateLastUpdated and PictureSize where the other four have LastDateUpdated and FileSize.
  struct Case {
    Kind kind;
    const char* file;
    const char* table;
    const char* list;
    const char* name;
    const char* fileName;
    const char* path;
    const char* desc;
    const char* search;
    const char* group;
    const char* updated;
    const char* size;
  };
  const Case cases[] = {
      {Kind::Picture, "sea.jpg", "Pictures", "PhotoAlbum", "PictureName", "PictFileName", "PictPathName", "PictDesc",
       "PictSearch1", "PictGroup", "DateLastUpdated", "PictureSize"},
      {Kind::Video, "film.avi", "Videos", "VideoList", "VideoName", "VideoFileName", "VideoPathName", "VideoDesc",
       "VideoSearch1", "VideoGroup", "LastDateUpdated", "FileSize"},
      {Kind::Music, "song.mp3", "Music", "MusicList", "MusicName", "MusicFileName", "MusicPathName", "MusicDesc",
       "MusicSearch1", "MusicGroup", "LastDateUpdated", "FileSize"},
      {Kind::Sound, "bell.wav", "Sounds", "SoundList", "SoundName", "SoundFileName", "SoundPathName", "SoundDesc",
       "SoundSearch1", "SoundGroup", "LastDateUpdated", "FileSize"},
      {Kind::Document, "notes.txt", "TextFile", "TextList", "TextName", "TextFileName", "TextPathName", "TextDesc",
       "TextSearch1", "TextGroup", "LastDateUpdated", "FileSize"},
  };
  const auto database = catalogue();
  ASSERT_TRUE(database);
  // A fixed time in the afternoon, because one of the two date columns uses the 12-hour clock:
  // 15:04:05 has to come back as "2009-06-15 15:04:05" and as "20090615 3:04:05 P".
  const QDateTime modified(QDate(2009, 6, 15), QTime(15, 4, 5));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const QString path = data.filePath(QString::fromLatin1(c.file));
    // The picture needs bytes worth comparing, as they are read back from the record below. For
    // the other kinds the content matters only through its length.
    const QByteArray bytes = c.kind == Kind::Picture ? jpegBytes(Qt::blue) : QByteArray("some content");
    writeFile(path, bytes);
    QFile file(path);
    // Done after writeFile has closed the file, since writing later would move the time on again.
    // setFileTime needs an open file.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();

    std::vector<AddedRecord> committed;
    work::SimpleControl control;
    // The stored time has whole seconds. An add at 12:00:00.700 is stored as 12:00:00, which lies
    // before the moment the test noted; taking one second off keeps the comparison true.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // The list name and the group given here are expected back in columns 0 and 6. One file makes
    // one record, so the callback may simply overwrite committed.
    const AddOutcome o = AddFilesToCatalogue(database, {c.kind, "Holiday", "Family"}, {path}, control,
                                             [&](const std::vector<AddedRecord>& r) { committed = r; });
    ASSERT_EQ(o.added, 1);
    ASSERT_EQ(committed.size(), 1u);
    // The number is the position in the list of files passed in, not a record ID.
    EXPECT_EQ(committed[0].file, 0);

    // The first arg call fills %1 to %9 in one pass and the second fills the %10 that is left. The
    // result columns follow the SELECT and not the placeholders: FileType is column 7, DateCreated
    // 8, the update time 9, SDateCreated 10 and the size 11.
    db::Statement st = database->prepare(QStringLiteral("SELECT \"%1\", \"%2\", \"%3\", \"%4\", \"%5\", \"%6\", \"%7\", "
                                                        "FileType, DateCreated, \"%8\", SDateCreated, \"%9\" FROM \"%10\" "
                                                        "WHERE ID = ?")
                                             .arg(c.list, c.name, c.fileName, c.path, c.desc, c.search, c.group, c.updated,
                                                  c.size)
                                             .arg(c.table));
    st.bind(1, committed[0].id);
    ASSERT_TRUE(st.step());
    const QString name = QString::fromLatin1(c.file);
    EXPECT_EQ(st.text(0), "Holiday");
    EXPECT_EQ(st.text(1), name);
    EXPECT_EQ(st.text(2), name);
    EXPECT_EQ(st.text(3), path);
    EXPECT_EQ(st.text(4), name + " Description");
    EXPECT_EQ(st.text(5), name);
    EXPECT_EQ(st.text(6), "Family");
    EXPECT_EQ(st.text(7), "7 - Valuable");
    EXPECT_EQ(st.text(8), "2009-06-15 15:04:05");
    EXPECT_GE(QDateTime::fromString(st.text(9), "yyyy-MM-dd HH:mm:ss"), before);
    EXPECT_EQ(st.text(10), "20090615 3:04:05 P");
    EXPECT_EQ(st.int64(11), bytes.size());

    // Only pictures keep comments (empty) and the file's own bytes.
    if (c.kind == Kind::Picture) {
      // An empty text is expected here, as opposed to the NULL expected for the other kinds.
      EXPECT_EQ(database->scalar("SELECT PictComments FROM Pictures WHERE ID = ?", {committed[0].id}), QString(""));
      EXPECT_EQ(database->scalar("SELECT Picture FROM Pictures WHERE ID = ?", {committed[0].id}).toByteArray(), bytes);
    } else {
      // The comments column is derived from the description column: "VideoDesc" becomes
      // "VideoComments".
      EXPECT_TRUE(database
                      ->scalar(QStringLiteral("SELECT %1 FROM \"%2\" WHERE ID = ?")
                                   .arg(QString::fromLatin1(c.desc).replace("Desc", "Comments"), c.table),
                               {committed[0].id})
                      .isNull());
    }
  }
}

TEST_F(BulkAddCatalogue, PicturesThatCannotBeStoredStillGetTheirRecord) {
  // One picture that can be read and three that cannot be stored, each for another reason. The
  // order matters, since withoutBytes is checked by position.
  const QString good = data.filePath("good.jpg"), gone = data.filePath("gone.jpg"), pipe = data.filePath("pipe.jpg"),
                huge = data.filePath("huge.jpg");
  writeFile(good, jpegBytes(Qt::red));
  ASSERT_TRUE(QFile::link(data.filePath("nowhere.jpg"), gone));  // a link to nothing
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);  // reading it would wait for ever
  {
    // resize sets the length without the test writing the data: 64 * 1024 * 1024 + 1 is 67108865
    // bytes.
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(64LL * 1024 * 1024 + 1));  // one byte over the forms' limit
  }
  const auto database = catalogue();
  work::SimpleControl control;
  // No callback is passed, so an empty one must be accepted. The count of 4 is of records: a
  // picture whose bytes were left out still counts as added and is listed in withoutBytes, not in
  // notAdded.
  const AddOutcome o = AddFilesToCatalogue(database, {Kind::Picture, "Holiday", ""}, {good, gone, pipe, huge}, control, {});
  EXPECT_EQ(o.added, 4);
  EXPECT_TRUE(o.notAdded.empty());
  ASSERT_EQ(o.withoutBytes.size(), 3u);
  EXPECT_EQ(o.withoutBytes[0].path, gone);
  EXPECT_EQ(o.withoutBytes[1].path, pipe);
  EXPECT_EQ(o.withoutBytes[2].path, huge);
  EXPECT_TRUE(o.withoutBytes[2].reason.contains("larger than 64 MB")) << qPrintable(o.withoutBytes[2].reason);

  // Returns the raw QVariant, so that the checks can tell a NULL picture from one with bytes.
  const auto bytesOf = [&](const QString& path) {
    return database->scalar("SELECT Picture FROM Pictures WHERE PictPathName = ?", {path});
  };
  EXPECT_EQ(bytesOf(good).toByteArray(), readFile(good));
  for (const QString& p : {gone, pipe, huge}) EXPECT_TRUE(bytesOf(p).isNull()) << qPrintable(p);
  // The size is recorded even though the bytes are not.
  EXPECT_EQ(database->scalar("SELECT PictureSize FROM Pictures WHERE PictPathName = ?", {huge}).toLongLong(),
            64LL * 1024 * 1024 + 1);

  // The user has to learn which records lack their picture, so the report names the three paths
  // after the ordinary count.
  const QString report = AddReportText(KindOf(Kind::Picture), "Holiday", o);
  EXPECT_TRUE(report.startsWith("4 Pictures Added to Photo Album - Holiday.")) << qPrintable(report);
  for (const QString& p : {gone, pipe, huge}) EXPECT_TRUE(report.contains(p)) << qPrintable(report);
}

TEST_F(BulkAddCatalogue, RefusedRecordsAreNamedAndTheOthersKeepTheirOwnIds) {
  const auto database = catalogue();
  // RAISE(ABORT) undoes the one refused INSERT and leaves a surrounding transaction open, so the
  // records around it can still be committed. Its text is expected as the reason, word for word.
  ASSERT_TRUE(database->exec("CREATE TRIGGER refuse BEFORE INSERT ON Pictures WHEN NEW.PictureName = 'b.jpg' "
                             "BEGIN SELECT RAISE(ABORT, 'b.jpg is not wanted'); END"));
  const QString longName = QString(60, QLatin1Char('x')) + ".jpg";  // the name holds 50 characters
  QStringList files;
  // Positions 0 to 3 are a.jpg, b.jpg, the long name and c.jpg. The trigger stops 1 and the length
  // stops 2, which leaves 0 and 3.
  for (const QString& n : {QString("a.jpg"), QString("b.jpg"), longName, QString("c.jpg")}) {
    files << data.filePath(n);
    writeFile(files.back(), jpegBytes(Qt::green));
  }
  std::vector<AddedRecord> committed;
  work::SimpleControl control;
  const AddOutcome o = AddFilesToCatalogue(database, {Kind::Picture, "Holiday", ""}, files, control,
                                           [&](const std::vector<AddedRecord>& r) {
                                             // Appends, because records may be reported in more
                                             // than one batch.
                                             committed.insert(committed.end(), r.begin(), r.end());
                                           });
  EXPECT_EQ(o.added, 2);
  ASSERT_EQ(o.notAdded.size(), 2u);
  EXPECT_EQ(o.notAdded[0].path, files[1]);
  EXPECT_EQ(o.notAdded[0].reason, "b.jpg is not wanted");
  EXPECT_EQ(o.notAdded[1].path, files[2]);
  EXPECT_TRUE(o.notAdded[1].reason.contains("PictureName")) << qPrintable(o.notAdded[1].reason);
  ASSERT_EQ(committed.size(), 2u);
  // Ties each ID to its own file. If positions counted successes only, c.jpg would come back as 1
  // and its record's path would be compared with that of b.jpg.
  for (const AddedRecord& r : committed)
    EXPECT_EQ(database->scalar("SELECT PictPathName FROM Pictures WHERE ID = ?", {r.id}).toString(), files[r.file]);
  EXPECT_EQ(committed[0].file, 0);
  EXPECT_EQ(committed[1].file, 3);
}

TEST_F(BulkAddCatalogue, CancelKeepsWhatWasAdded) {
  QStringList files;
  for (int i = 0; i < 6; ++i) {
    files << data.filePath(QStringLiteral("p%1.jpg").arg(i));
    writeFile(files.back(), jpegBytes(Qt::yellow));
  }
  const auto database = catalogue();
  std::vector<AddedRecord> committed;
  // Six files with a limit of three: the third is finished, the fourth is not begun, so 3 are
  // added and 3 not reached.
  CancelAfter control(3);
  const AddOutcome o = AddFilesToCatalogue(database, {Kind::Picture, "Holiday", ""}, files, control,
                                           [&](const std::vector<AddedRecord>& r) {
                                             committed.insert(committed.end(), r.begin(), r.end());
                                           });
  EXPECT_TRUE(o.cancelled);
  EXPECT_EQ(o.added, 3);
  EXPECT_EQ(o.notReached, 3);
  EXPECT_EQ(committed.size(), 3u);
  // Cancelling must commit what was done and not leave a transaction open, or the three records
  // would still be at risk and the next writer blocked.
  EXPECT_FALSE(database->inTransaction());
  EXPECT_EQ(database->scalar("SELECT count(*) FROM Pictures").toInt(), 3);
  EXPECT_TRUE(AddReportText(KindOf(Kind::Picture), "Holiday", o).contains("the other 3 files were not added"));
}

// ------------------------------------------------------------------ through the explorer

class BulkAddRun : public ExplorerFixture {
 protected:
  // The lists the adds go to are taken from AppGlobals, so they are set before any run. Only
  // "Holiday" gets a node in a tree; the folder test relies on "Tunes" having none.
  void SetUp() override {
    ExplorerFixture::SetUp();
    AppGlobals.CurrentAlbum = QStringLiteral("Holiday");
    AppGlobals.CurrentMusicList = QStringLiteral("Tunes");
    AppGlobals.CurrentSoundList = QStringLiteral("Noises");
    AppGlobals.CurrentGroup = QStringLiteral("Family");
    album = host.addList(Kind::Picture, "Holiday");
  }
  // The explorer, shown (the host only records where it would go).
  TMDIChild8* openShown() {
    // Null means the explorer did not open or its listing did not come to rest, so callers assert
    // on the result before using it.
    TMDIChild8* w = open();
    if (!w) return nullptr;
    w->show();
    return settle(w) ? w : nullptr;
  }
  // Sets every row one way or the other, which also clears an earlier selection. A caption that is
  // not listed is passed over silently.
  void select(TMDIChild8* w, const QStringList& captions) {
    for (int i = 0; i < w->count(); ++i) w->setSelected(i, captions.contains(w->caption(i)));
  }
  // Starts the kind's add as the main window does and waits for its end.
  bool add(Kind k) {
    // True says that no add is pending any more within ten seconds, not that anything was added.
    // For that the tests look at the reports and the catalogue.
    windows::open(windows::BulkAddRequest{k});
    return QTest::qWaitFor([] { return BulkAddsPending() == 0; }, 10000);
  }
  // Picks out the closing reports by caption, so other notices do not upset the counts. The space
  // at the end of the caption is part of the match.
  QStringList reports() {
    QStringList out;
    for (const auto& m : notes->messages)
      if (m.caption == "Process Finished! ") out << m.text;
    return out;
  }

  TreeHost host;
  // Owned by the picture tree in host. A test that deletes it must put its own node in and not use
  // this pointer afterwards.
  QTreeWidgetItem* album = nullptr;
};

TEST_F(BulkAddRun, SelectedPicturesBecomeRecordsAndNodesWithTheirIds) {
  writeFile(data.filePath("a.jpg"), jpegBytes(Qt::red));
  writeFile(data.filePath("b.jpg"), jpegBytes(Qt::green));
  writeFile(data.filePath("c.jpg"), jpegBytes(Qt::blue));
  // Refusing the middle picture shows whether nodes keep to their own records: a.jpg and c.jpg
  // must get their own IDs, with no node for b.jpg.
  ASSERT_TRUE(catalogue()->exec("CREATE TRIGGER refuse BEFORE INSERT ON Pictures WHEN NEW.PictureName = 'b.jpg' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  TMDIChild8* w = openShown();
  ASSERT_TRUE(w);
  w->SelectFilter(37);
  // The filter changes the listing, so the rows have to settle before they are selected by
  // position.
  ASSERT_TRUE(settle(w));
  select(w, {"a.jpg", "b.jpg", "c.jpg", "notes.txt"});
  ASSERT_TRUE(add(Kind::Picture));
  // The busy flag must be down again once the add is over.
  EXPECT_FALSE(AppGlobals.AlbumBuilderBusy);

  ASSERT_EQ(reports().size(), 1);
  EXPECT_TRUE(reports()[0].startsWith("2 Pictures Added to Photo Album - Holiday.")) << qPrintable(reports()[0]);
  EXPECT_TRUE(reports()[0].contains(data.filePath("b.jpg") + " - refused")) << qPrintable(reports()[0]);

  ASSERT_EQ(album->childCount(), 2);
  const auto database = catalogue();
  for (int i = 0; i < 2; ++i) {
    // Nodes stand in the order of the files. The expected text ends in the ID, so it can be built
    // only after reading the ID from the node.
    const QTreeWidgetItem* node = album->child(i);
    const QString name = i == 0 ? "a.jpg" : "c.jpg";
    const qint64 id = node->data(0, NodeIdRole).toLongLong();
    EXPECT_EQ(node->text(0), name + " - " + name + " Description - " + data.filePath(name) + " - " + QString::number(id));
    EXPECT_EQ(database->scalar("SELECT PictureName FROM Pictures WHERE ID = ?", {id}).toString(), name);
    EXPECT_EQ(node->data(0, NodeListRole).toString(), "Holiday");
  }

  // Files of another kind only: nothing added, and the report says so.
  notes->messages.clear();
  // A text file is dropped when the files are sorted by kind. The run still ends with a report,
  // counting 0.
  select(w, {"notes.txt"});
  ASSERT_TRUE(add(Kind::Picture));
  EXPECT_EQ(reports(), QStringList{"0 Pictures Added to Photo Album - Holiday."});
}

// A click selects the name's cell in the icon and list styles, the whole row
// in the details style: either way the file is picked.
TEST_F(BulkAddRun, FilesPickedWithTheMouseInEveryStyleAreAdded) {
  writeFile(data.filePath("a.jpg"), jpegBytes(Qt::red));
  writeFile(data.filePath("b.jpg"), jpegBytes(Qt::green));
  TMDIChild8* w = openShown();
  ASSERT_TRUE(w);
  w->resize(900, 600);
  QTest::mouseClick(w->FAllBtn, Qt::LeftButton);
  ASSERT_TRUE(settle(w));
  // Finds the row by caption on each call, as positions may shift while the list sorts itself.
  // visualRect is in viewport coordinates, so the click goes to the viewport and not to the view.
  const auto click = [w](const QString& caption, Qt::KeyboardModifiers keys) {
    QAbstractItemView* view = w->Shell->currentView();
    for (int i = 0; i < w->count(); ++i) {
      if (w->caption(i) != caption) continue;
      // Kept through a sort of the list that may still come.
      const QPersistentModelIndex item = w->Shell->item(i);
      // Icon layouts are made in batches after the style changes.
      EXPECT_TRUE(QTest::qWaitFor([&] { return view->visualRect(item).isValid(); }, 10000)) << qPrintable(caption);
      QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, view->visualRect(item).center());
      return;
    }
    ADD_FAILURE() << "not listed: " << qPrintable(caption);
  };
  // The styles share one explorer and one catalogue, so each round starts from what the one before
  // left behind.
  const std::pair<GlowButton*, const char*> styles[] = {{w->IconsLargBtn, "large icons"},
                                                        {w->IconsSmallBtn, "small icons"},
                                                        {w->IconListBtn, "list"},
                                                        {w->IconReportBtn, "details"}};
  for (const auto& [button, style] : styles) {
    QTest::mouseClick(button, Qt::LeftButton);
    // The plain click drops the selection left by the previous style; the Ctrl click then adds the
    // second file to it.
    click("a.jpg", Qt::NoModifier);
    click("b.jpg", Qt::ControlModifier);
    QStringList picked = selected(w);
    picked.sort();  // the list may still be sorting itself
    EXPECT_EQ(picked, QStringList({"a.jpg", "b.jpg"})) << style;
    // Emptied in each round, so that reports() holds just the one for this style.
    notes->messages.clear();
    ASSERT_TRUE(add(Kind::Picture));
    EXPECT_EQ(reports(), QStringList{"2 Pictures Added to Photo Album - Holiday."}) << style;
  }
  // Four styles with two files each make 8: adding the same file again makes another record and is
  // not refused.
  EXPECT_EQ(catalogue()->scalar("SELECT COUNT(*) FROM Pictures").toInt(), 8);
}

TEST_F(BulkAddRun, AListNotOpenedYetShowsEveryRecordOnceWhenOpened) {
  // A record from before the add, matching the pending count of 1 given to the node below.
  ASSERT_TRUE(catalogue()->exec("INSERT INTO Pictures (PhotoAlbum, PictureName) VALUES ('Holiday', 'old.jpg')"));
  // The fixture's ready-made node gives way to one that reads its items late. Deleting a tree item
  // also takes it out of its tree.
  delete album;
  auto* list = new UnopenedList("Holiday", 1);
  host.trees[size_t(Kind::Picture)]->addTopLevelItem(list);
  writeFile(data.filePath("a.jpg"), jpegBytes(Qt::red));
  writeFile(data.filePath("b.jpg"), jpegBytes(Qt::green));
  TMDIChild8* w = openShown();
  ASSERT_TRUE(w);
  w->SelectFilter(37);
  ASSERT_TRUE(settle(w));
  select(w, {"a.jpg", "b.jpg"});
  ASSERT_TRUE(add(Kind::Picture));

  // Opening reads the catalogue, which by now holds old.jpg, a.jpg and b.jpg. If the add had also
  // left its two nodes to be shown beside them, five would appear instead of three.
  FillListNode(list);  // opened
  QList<qint64> shown, stored;
  for (int i = 0; i < list->childCount(); ++i) shown << list->child(i)->data(0, NodeIdRole).toLongLong();
  auto st = catalogue()->prepare("SELECT ID FROM Pictures WHERE PhotoAlbum = 'Holiday' ORDER BY ID");
  while (st.step()) stored << st.int64(0);
  ASSERT_EQ(stored.size(), 3);
  // Only the set of IDs matters here, not the order of the nodes; stored is already sorted by the
  // query.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, stored);
  // The count must agree with the children really there, with nothing still counted as pending.
  EXPECT_EQ(ChildCountOf(list), 3);
}

TEST_F(BulkAddRun, ATreeBeingRebuiltOrSortedGetsNoNodesAndIsReloadedAfter) {
  writeFile(data.filePath("a.jpg"), jpegBytes(Qt::red));
  TMDIChild8* w = openShown();
  ASSERT_TRUE(w);
  w->SelectFilter(37);
  ASSERT_TRUE(settle(w));
  select(w, {"a.jpg"});
  // The flag is raised for the length of one add and lowered again, so the cases do not overlap.
  struct Case {
    const char* what;
    bool* flag;
  };
  for (const Case& c : {Case{"sorted", &host.treeSorted[size_t(Kind::Picture)]},
                        Case{"loading", &AppGlobals.AlbumLoaderBusy}, Case{"sorting", &AppGlobals.AlbumSorterBusy}}) {
    SCOPED_TRACE(c.what);
    host.reloaded.clear();
    *c.flag = true;
    ASSERT_TRUE(add(Kind::Picture));
    *c.flag = false;
    // Neither the list nor the top level of the tree may gain a node; the one top-level item is
    // the list itself. The tree is to be reloaded once instead.
    EXPECT_EQ(album->childCount(), 0);
    EXPECT_EQ(host.trees[size_t(Kind::Picture)]->topLevelItemCount(), 1);
    EXPECT_EQ(host.reloaded, std::vector<Kind>{Kind::Picture});
  }
  // Holding back the nodes does not hold back the records: three runs, three records.
  EXPECT_EQ(catalogue()->scalar("SELECT count(*) FROM Pictures").toInt(), 3);
  // A list tree at rest takes the nodes and is not reloaded.
  host.reloaded.clear();
  // With the three flags down, the same selection gives one node and no reload.
  ASSERT_TRUE(add(Kind::Picture));
  EXPECT_EQ(album->childCount(), 1);
  EXPECT_TRUE(host.reloaded.empty());
}

TEST_F(BulkAddRun, AFolderIsOpenedAndItsFilesAddedForEveryKind) {
  // One file of each of two kinds in the folder: both get selected when it is entered, but the
  // picture add takes y.jpg alone.
  writeFile(data.filePath("sub/x.mp3"), "music");
  writeFile(data.filePath("sub/y.jpg"), jpegBytes(Qt::cyan));
  TMDIChild8* w = openShown();
  ASSERT_TRUE(w);
  w->SelectFilter(37);
  ASSERT_TRUE(settle(w));
  select(w, {"sub"});
  // With a single folder selected, the explorer moves into it and selects its files before the add
  // goes on.
  ASSERT_TRUE(add(Kind::Picture));
  EXPECT_EQ(w->folder(), data.filePath("sub"));
  EXPECT_EQ(selected(w), (QStringList{"x.mp3", "y.jpg"}));
  // value() gives an empty string where a report is missing, so the check fails instead of running
  // out of range.
  EXPECT_EQ(reports().value(0), "1 Pictures Added to Photo Album - Holiday.");

  // A file without extension stands for the folder it lies in.
  w->setFolder(data.path());
  ASSERT_TRUE(settle(w));
  // One selected file without an extension leads to the ListedFiles pass: the explorer stays in
  // its folder, and song.mp3 is added although it was never selected.
  select(w, {"NOEXT"});
  ASSERT_TRUE(add(Kind::Music));
  EXPECT_EQ(w->folder(), data.path());
  EXPECT_EQ(reports().value(1), "1 Music Files Added to Music Play List - Tunes.");
  const auto database = catalogue();
  EXPECT_EQ(database->scalar("SELECT MusicPathName FROM Music").toString(), data.filePath("song.mp3"));
  EXPECT_EQ(database->scalar("SELECT PictPathName FROM Pictures").toString(), data.filePath("sub/y.jpg"));
  // No list node for the music list: the node goes to the top level.
  ASSERT_EQ(host.trees[size_t(Kind::Music)]->topLevelItemCount(), 1);
}

TEST_F(BulkAddRun, AddsStartedTogetherRunOneAfterTheOther) {
  // A .wma file counts as music and as a sound, so one selection serves both adds.
  writeFile(data.filePath("tune.wma"), "wma");
  TMDIChild8* w = openShown();
  ASSERT_TRUE(w);
  w->SelectFilter(37);
  ASSERT_TRUE(settle(w));
  select(w, {"tune.wma"});
  // Both requests return before their work is done, so the two busy flags are up together right
  // afterwards. The order of the reports then shows that the music add ended first.
  windows::open(windows::BulkAddRequest{Kind::Music});
  windows::open(windows::BulkAddRequest{Kind::Sound});
  EXPECT_TRUE(AppGlobals.MusicBuilderBusy && AppGlobals.SoundBuilderBusy);
  ASSERT_TRUE(QTest::qWaitFor([] { return BulkAddsPending() == 0; }, 10000));
  EXPECT_EQ(reports(), (QStringList{"1 Music Files Added to Music Play List - Tunes.",
                                    "1 Sounds Added to Sound Play List - Noises."}));
  const auto database = catalogue();
  EXPECT_EQ(database->scalar("SELECT count(*) FROM Music").toInt(), 1);
  EXPECT_EQ(database->scalar("SELECT count(*) FROM Sounds").toInt(), 1);
}

TEST_F(BulkAddRun, CancelKeepsTheRecordsAddedAndTheirNodes) {
  // Forty files of 1 MB give the add enough work that it should not be through before the cancel
  // takes effect. The names are zero-padded, p00 to p39.
  const QByteArray big(1024 * 1024, 'x');
  QStringList names;
  for (int i = 0; i < 40; ++i) {
    names << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    writeFile(data.filePath(names.back()), big);
  }
  TMDIChild8* w = openShown();
  ASSERT_TRUE(w);
  w->SelectFilter(37);
  ASSERT_TRUE(settle(w));
  select(w, names);
  // Started directly and not through windows::open, because the test needs the object to cancel
  // it.
  BulkAdder* adder = BulkAdder::start(Kind::Picture);
  ASSERT_TRUE(adder);
  // How many files get in before the cancel is noticed is not fixed, so the checks below compare
  // with the stored count: with 5 stored, the report must speak of the other 35.
  adder->cancel();
  ASSERT_TRUE(QTest::qWaitFor([] { return BulkAddsPending() == 0; }, 20000));
  const int stored = catalogue()->scalar("SELECT count(*) FROM Pictures").toInt();
  EXPECT_LT(stored, 40);
  EXPECT_EQ(album->childCount(), stored);
  ASSERT_EQ(reports().size(), 1);
  EXPECT_TRUE(reports()[0].startsWith(QString::number(stored) + " Pictures Added to Photo Album - Holiday."));
  EXPECT_TRUE(reports()[0].contains(QStringLiteral("Cancelled: the other %1 files were not added.").arg(40 - stored)))
      << qPrintable(reports()[0]);
}

TEST_F(BulkAddRun, ACancelledLoginSaysTheCatalogueWasNotOpened) {
  // Closes the open connections first, so that the file can be encrypted and the add has to open
  // it afresh, which calls for the login.
  db::Database::closeAll();
  ASSERT_TRUE(testing_support::encryptFile(program.catalog(), "secret"));
  // Plays the part of a user who cancels the login.
  SetLoginPrompt([] { AppGlobals.Cancelled = true; });
  TMDIChild8* w = openShown();
  ASSERT_TRUE(w);
  select(w, {"photo.JPG"});
  ASSERT_TRUE(add(Kind::Picture));
  ASSERT_EQ(reports().size(), 1);
  EXPECT_EQ(reports()[0], "The catalogue was not opened: no files were added to Photo Album - Holiday.");
  EXPECT_EQ(album->childCount(), 0);
  // The prompt is set for the whole program, so it is taken out again for the tests that follow.
  SetLoginPrompt({});
}

TEST_F(BulkAddRun, NothingHappensWithoutTheExplorer) {
  // With no explorer open there is no selection to add. The request must end at once, without a
  // pending run and without a notice.
  windows::open(windows::BulkAddRequest{Kind::Picture});
  EXPECT_EQ(BulkAddsPending(), 0);
  EXPECT_TRUE(notes->messages.empty());
}
