// Undo and redo: the numbering as one table against a fake sink, then the
// real files of a window's document.
#include "PictureTestSupport.h"
#include "picture/PictureDocument.h"
#include "picture/SnapshotStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <map>
#include <vector>

namespace {

// Keeps "files" in memory: each written picture is its number.
struct FakeSink : SnapshotStore::Sink {
  std::map<QString, int> files;
  int next = 0;
  int lastWritten = -1;
  void write(const QImage&, const QString& path) override { files[path] = lastWritten = ++next; }
  void remove(const QString& path) override { files.erase(path); }
};

// One step of a sequence: o = open (first snapshot), e = an edit with its
// snapshot, u = Undo, r = Redo. Expected: the state shown afterwards, by
// the edit that made it (0 the opened picture, 1 the first edit ...).
struct Sequence {
  const char* name;
  const char* steps;
  std::vector<int> shown;
};

}  // namespace

TEST(SnapshotStore, UndoAndRedoSequences) {
  const Sequence sequences[] = {
      // Rotate, flip, then Undo three times: snapshot 2, 1, and 1 again.
      {"rotate flip undo x3", "oeeuuu", {0, 1, 2, 1, 0, 0}},
      // Undo at 1, Redo shows 2; Redo at the newest reloads it.
      {"undo then redo", "oeurr", {0, 1, 0, 1, 1}},
      // Rotate, Undo, flip: the flip is snapshot 3; Undo shows the undone
      // rotation (2), then the opened picture (1).
      {"edit after undo", "oeueuu", {0, 1, 0, 2, 1, 0}},
      // Redo walks forward through everything, the undone states included.
      {"redo through the line", "oeueuurrr", {0, 1, 0, 2, 1, 0, 1, 2, 2}},
  };
  for (const Sequence& s : sequences) {
    FakeSink sink;
    SnapshotStore store(sink);
    store.setFolder(QStringLiteral("/t"));
    store.setImageName(QStringLiteral("beach.jpg"));
    // What each file holds: the number of the edit whose state it is.
    std::map<QString, int> stateOf;
    int edits = -1;
    int shown = -1;
    for (size_t i = 0; i < std::strlen(s.steps); ++i) {
      QString load;
      switch (s.steps[i]) {
        case 'o':
        case 'e':
          ++edits;
          ASSERT_TRUE(store.take(QImage()));
          stateOf[store.currentPath()] = edits;
          shown = edits;
          break;
        case 'u': load = store.undo(); break;
        case 'r': load = store.redo(); break;
      }
      if (!load.isEmpty()) {
        ASSERT_TRUE(sink.files.count(load)) << s.name << ": " << load.toStdString();
        shown = stateOf.at(load);
      }
      EXPECT_EQ(shown, s.shown.at(i)) << s.name << ", step " << i;
    }
  }
}

TEST(SnapshotStore, NamesAndTheCap) {
  FakeSink sink;
  SnapshotStore store(sink);
  store.setFolder(QStringLiteral("/t"));
  const std::pair<const char*, const char*> names[] = {
      {"beach.jpg", "beach@3.jpg"}, {"a.b.png", "a.b@3.png"}, {"README", "README@3"}, {"x.", "x@3."}};
  for (const auto& [name, third] : names) {
    store.setImageName(QString::fromLatin1(name));
    EXPECT_EQ(store.fileName(3), QString::fromLatin1(third));
  }

  store.setImageName(QStringLiteral("beach.jpg"));
  for (int i = 1; i <= SnapshotStore::kMaxSnapshots; ++i) ASSERT_TRUE(store.take(QImage()));
  EXPECT_EQ(store.LastSnapshot, 301);
  const int written = sink.next;
  EXPECT_FALSE(store.take(QImage()));  // past the cap: nothing written
  EXPECT_EQ(sink.next, written);
  EXPECT_EQ(store.UndoPosition, 301);
  EXPECT_TRUE(store.Snapshots[0].isEmpty());
  EXPECT_EQ(store.undo(), QStringLiteral("/t/beach@300.jpg"));

  store.removeAll();
  EXPECT_TRUE(sink.files.empty());
  EXPECT_EQ(store.LastSnapshot, 0);
  // Without any snapshot, Undo and Redo load nothing.
  EXPECT_TRUE(store.undo().isEmpty());
  EXPECT_TRUE(store.redo().isEmpty());
}

// The real files: lossless, in the window's own folder, gone at close.
TEST(SnapshotFiles, LosslessPerWindowAndRemovedAtClose) {
  QTemporaryDir temp;
  const QImage first = picture_test::pattern(300, 200, 1);
  PictureDocument a, b;
  ASSERT_TRUE(a.startSnapshots(temp.path(), QStringLiteral("beach.jpg")));
  ASSERT_TRUE(b.startSnapshots(temp.path(), QStringLiteral("beach.jpg")));
  EXPECT_NE(a.snapshots().folder(), b.snapshots().folder());

  a.Loading = true;
  a.setPicture(first);
  AppGlobals.UnsavedEdits = false;
  a.TakeSnapshot();
  EXPECT_FALSE(AppGlobals.UnsavedEdits) << "the opening's snapshot is no edit";
  a.Loading = false;
  ASSERT_TRUE(a.apply(imageops::Flip{1}));
  EXPECT_TRUE(AppGlobals.UnsavedEdits);
  EXPECT_TRUE(a.Modified);
  ASSERT_TRUE(a.apply(imageops::Negative{}));
  b.setPicture(first);
  b.TakeSnapshot();

  a.snapshotFiles().waitForWrites();
  const QDir folder(a.snapshots().folder());
  EXPECT_EQ(folder.entryList({QStringLiteral("beach@*")}, QDir::Files),
            (QStringList{QStringLiteral("beach@1.jpg"), QStringLiteral("beach@2.jpg"), QStringLiteral("beach@3.jpg")}));

  // Undo twice gives the opened picture back, bit for bit (a JPEG would not).
  a.Undo();
  a.Undo();
  a.settle();
  EXPECT_TRUE(picture_test::samePixels(a.picture(), first));
  a.Redo();
  a.settle();
  EXPECT_TRUE(picture_test::samePixels(a.picture(), first.mirrored(false, true)));

  // One window's close leaves the other's snapshots alone.
  const QString folderA = a.snapshots().folder();
  a.closeSnapshots();
  EXPECT_FALSE(QDir(folderA).exists());
  b.snapshotFiles().waitForWrites();
  EXPECT_TRUE(QFile::exists(b.snapshots().path(1)));
  b.closeSnapshots();
  EXPECT_TRUE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(SnapshotFiles, UndoOfAMissingFileIsReportedAndLeftBehindFoldersGo) {
  QTemporaryDir temp;
  // A folder of a window that never closed, its lock held by nobody.
  QDir(temp.path()).mkpath(QStringLiteral("Snapshots-abc123"));
  PictureDocument doc;
  ASSERT_TRUE(doc.startSnapshots(temp.path(), QStringLiteral("p.png")));
  EXPECT_FALSE(QDir(temp.path()).exists(QStringLiteral("Snapshots-abc123")));

  doc.setPicture(picture_test::pattern(50, 40));
  doc.TakeSnapshot();
  doc.apply(imageops::Negative{});
  doc.snapshotFiles().waitForWrites();
  QFile::remove(doc.snapshots().path(1));
  QSignalSpy failed(&doc, &PictureDocument::undoFailed);
  const QImage shown = doc.picture();
  doc.Undo();
  doc.settle();
  EXPECT_EQ(failed.size(), 1);
  EXPECT_EQ(doc.picture(), shown);
}
