// The file finder on small trees made here; it never walks the real disk.

#include "platform/finder/FileFinder.h"

#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace finder;
using Outcome = ResumableFinder::Outcome;
using Kind = SearchPlan::Kind;

namespace {

// Runs mask parsing, wildcard matching, one-folder listing and the resumable walk against small
// temporary trees. The walk tests share a fixture that builds the tree, and they pass a control
// that records the folders reported and decides when to cancel. A finder keeps its place between
// searches, so the order of find calls is part of what is tested: a later search starts where the
// previous one stopped, unless restart or setRoot comes between.
class CountingControl : public work::Control {
 public:
  // A test can swap this in mid-run. The default lets the search run to its end.
  std::function<bool()> cancelWhen = [] { return false; };
  bool cancelled() const override { return cancelWhen(); }
  void progress(qint64, qint64, const QString& what) override { folders << what; }
  QStringList folders;
};

// root/
//   a/ x.jpg  y.JPG  notes.txt     a/deep/ z.jpg
//   b/ Holiday.JPG  other.png      c/ (empty)
//   d/ IMG_001.png                 e/ loop -> ..   link-to-b -> b
class FinderTree : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"a/x.jpg", "a/y.JPG", "a/notes.txt", "a/deep/z.jpg", "b/Holiday.JPG", "b/other.png",
                          "d/IMG_001.png"})
      add(f);
    // c and e hold no regular files, so adding files would not create them, yet they must still
    // count as searched folders.
    QDir(dir.path()).mkpath("c");
    QDir(dir.path()).mkpath("e");
    // Link targets are relative to the folder that holds the link: ".." inside e means the root,
    // so a walk that followed it would come back to e again and again.
    symlink("..", QFile::encodeName(path("e/loop")).constData());
    symlink("b", QFile::encodeName(path("link-to-b")).constData());
  }
  void add(const QString& name) {
    // Opening a file for writing does not create its parent folders, so they are made first.
    QDir().mkpath(QFileInfo(path(name)).path());
    testing_support::putFileBytes(path(name), "x");
  }
  QString path(const QString& rel) const { return dir.path() + "/" + rel; }

  // The two links are left out, so following one would push foldersSearched past this number.
  static constexpr int kFolders = 7;  // root, a, a/deep, b, c, d, e
  QTemporaryDir dir;
  CountingControl control;
};

}  // namespace

// Code 0 takes the text as a ready mask list split at semicolons. With kTypedNameCode the text is
// trimmed and sorted by its stars: none means an exact name, one at the end only means a prefix,
// one in front leaves an ordinary mask, and blanks give no plan at all.
TEST(SearchPlanTest, IncludeMasksFollowTheFindDialog) {
  const struct {
    const char* mask;
    int code;
    Kind kind;
    QStringList include;
  } cases[] = {
      {"*.JPG;*.JPE", 0, Kind::Masks, {"*.JPG", "*.JPE"}},
      {"*.JPG;*.JPEG;*J2K;*.JP2", 0, Kind::Masks, {"*.JPG", "*.JPEG", "*J2K", "*.JP2"}},
      {"holiday.jpg", kTypedNameCode, Kind::ExactName, {"holiday.jpg", "*.*"}},
      {"a", kTypedNameCode, Kind::ExactName, {"a", "*.*"}},
      {" IMG* ", kTypedNameCode, Kind::Prefix, {"*/IMG*"}},
      {"*holiday*", kTypedNameCode, Kind::Masks, {"*holiday*"}},
      {"  ", kTypedNameCode, Kind::None, {}},
  };
  for (const auto& c : cases) {
    const SearchPlan plan = SearchPlan::make(QString::fromUtf8(c.mask), c.code);
    EXPECT_EQ(plan.kind, c.kind) << c.mask;
    EXPECT_EQ(plan.includeMasks, c.include) << c.mask;
  }
}

TEST(WildcardTest, OnlyStarAndQuestionMarkAreWildAndCaseIsIgnored) {
  const struct {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"*.JPG", "/home/u/photo.jpg", true},   {"*.JPG", "photo.jpeg", false},
      {"*.*", "README", true},                {"*", "", true},
      {"*J2K", "scan.j2k", true},             {"IMG*", "img_0001.png", true},
      {"IMG*", "my_img.png", false},          {"*/IMG*", "/x/Img/notes.txt", true},
      {"*/IMG*", "/x/myimg.png", false},      {"holiday.jpg", "HOLIDAY.JPG", true},
      {"holiday.jpg", "holiday.jpg.bak", false}, {"a?c", "ABC", true},
      {"a?c*.t*t", "abcdef.text", true},      {"photo[1].jpg", "photo[1].jpg", true},
      {"photo[1].jpg", "photo1.jpg", false},  {"*.RAS,SUN", "map.ras,sun", true},
      {"dir\\name", "dir\\name", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Wildcard(QString::fromUtf8(c.pattern)).matches(c.text), c.match) << c.pattern << " ~ " << c.text;

  // An empty entry between two semicolons is harmless, but a list with no masks matches nothing.
  EXPECT_TRUE(MaskList("*.JPG;;*.JPEG").matches(QStringLiteral("a.jpeg")));
  EXPECT_FALSE(MaskList("").matches(QStringLiteral("a.jpeg")));
}

TEST(ListFilesTest, FilesOfOneFolderByMasks) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("sub");
  for (const char* f : {"a.JPG", "b.jpeg", "c.png", "sub/deeper.jpg"}) testing_support::putFileBytes(dir.filePath(f), "x");
  // A folder whose name fits the mask must still be left out, because only files are listed.
  QDir(dir.path()).mkpath("folder.jpg");
  symlink("a.JPG", QFile::encodeName(dir.filePath("e.jpg")).constData());
  symlink("missing.jpg", QFile::encodeName(dir.filePath("dangling.jpg")).constData());

  // The result holds bare names in order. The link to a real file counts as a file, while the
  // dangling link and the file in sub do not appear.
  EXPECT_EQ(listFiles(dir.path(), "*.JPG;*.JPEG"), (QStringList{"a.JPG", "b.jpeg", "e.jpg"}));
  // The four are a.JPG, b.jpeg, c.png and e.jpg.
  EXPECT_EQ(listFiles(dir.path(), "*.*").size(), 4);
  EXPECT_TRUE(listFiles(dir.path(), "").isEmpty());
  EXPECT_TRUE(listFiles(dir.filePath("nowhere"), "*.*").isEmpty());
}

TEST_F(FinderTree, FindNextLandsInAnotherFolderUntilItWrapsRound) {
  ResumableFinder finder(dir.path());
  const SearchPlan jpegs = SearchPlan::make("*.JPG", 0);
  QStringList folders;
  // Folder a holds two matches, x.jpg and y.JPG, but the second search must move on to a/deep
  // instead of returning the other one.
  for (int i = 0; i < 3; ++i) {
    const auto r = finder.find(jpegs, control);
    ASSERT_EQ(r.outcome, Outcome::Found) << i;
    EXPECT_EQ(QFileInfo(r.path).path(), r.folder);
    EXPECT_TRUE(r.path.endsWith(".jpg", Qt::CaseInsensitive));
    folders << r.folder;
  }
  // Each folder once, sub-folders of a matched folder included; no link
  // was followed (b would come twice through link-to-b, the loop for ever).
  QStringList expected{path("a"), path("a/deep"), path("b")};
  // Three results that fill a set of three folders leave no room for a repeat.
  EXPECT_EQ(QSet<QString>(folders.begin(), folders.end()), QSet<QString>(expected.begin(), expected.end()));
  EXPECT_EQ(folders.first(), path("a"));  // folders in name order
  // The fourth search goes round to the first match again.
  EXPECT_EQ(finder.find(jpegs, control).folder, folders.first());
  EXPECT_FALSE(control.folders.isEmpty());
  EXPECT_TRUE(control.folders.first().startsWith(dir.path()));
}

TEST_F(FinderTree, TypedNamesAndPrefixes) {
  ResumableFinder finder(dir.path());
  auto find = [&](const char* mask) {
    // Without the restart each lookup would begin where the last one ended, and its result would
    // depend on the order of these checks.
    finder.restart();
    return finder.find(SearchPlan::make(mask, kTypedNameCode), control);
  };
  EXPECT_EQ(find("holiday.jpg").path, path("b/Holiday.JPG"));
  EXPECT_EQ(find("Z.JPG").path, path("a/deep/z.jpg"));
  // An exact-name plan also carries "*.*", so this shows that the wide mask alone does not make a
  // file count as found.
  EXPECT_EQ(find("oliday.jpg").outcome, Outcome::Exhausted);  // a whole name, not a part
  EXPECT_EQ(find("img*").path, path("d/IMG_001.png"));
  EXPECT_EQ(find("holiday.j*").path, path("b/Holiday.JPG"));
  EXPECT_EQ(find("*other*").path, path("b/other.png"));
}

TEST_F(FinderTree, NothingFoundEndsAfterOnePassWhereverItStarts) {
  ResumableFinder finder(dir.path());
  const SearchPlan missing = SearchPlan::make("missing.jpg", kTypedNameCode);
  auto r = finder.find(missing, control);
  EXPECT_EQ(r.outcome, Outcome::Exhausted);
  EXPECT_EQ(r.foldersSearched, kFolders);
  EXPECT_TRUE(r.path.isEmpty());
  // A full pass without a match leaves the finder at its start, ready for the next search.
  EXPECT_TRUE(finder.atStart());

  // From the middle of the walk: round to the start and no further.
  ASSERT_EQ(finder.find(SearchPlan::make("*.png", 0), control).folder, path("b"));
  // The walk now stands at b, yet the count must still be seven: b is neither missed nor counted
  // twice on the way round.
  r = finder.find(missing, control);
  EXPECT_EQ(r.outcome, Outcome::Exhausted);
  EXPECT_EQ(r.foldersSearched, kFolders);

  // From inside a folder's files: a single match is found again, round
  // the tree; a missing name still costs one pass.
  const SearchPlan text = SearchPlan::make("notes.txt", kTypedNameCode);
  EXPECT_EQ(finder.find(text, control).path, path("a/notes.txt"));
  EXPECT_EQ(finder.find(text, control).path, path("a/notes.txt"));
  EXPECT_EQ(finder.find(missing, control).foldersSearched, kFolders);

  ResumableFinder::Options skipC;
  skipC.skipFolders = {path("c")};
  ResumableFinder skipping(dir.path(), skipC);
  // A skipped folder is not counted as searched, which leaves six.
  EXPECT_EQ(skipping.find(missing, control).foldersSearched, kFolders - 1);
}

TEST_F(FinderTree, RestartAndNewRootStartAfresh) {
  ResumableFinder finder(dir.path());
  const SearchPlan jpegs = SearchPlan::make("*.JPG", 0);
  const QString first = finder.find(jpegs, control).folder;
  EXPECT_NE(finder.find(jpegs, control).folder, first);
  finder.restart();
  EXPECT_TRUE(finder.atStart());
  EXPECT_EQ(finder.find(jpegs, control).folder, first);
  // The trailing slash is dropped from the stored root, and the place reached under the old root
  // is forgotten.
  finder.setRoot(path("b") + "/");
  EXPECT_EQ(finder.root(), path("b"));
  EXPECT_EQ(finder.find(jpegs, control).path, path("b/Holiday.JPG"));
}

TEST_F(FinderTree, CancelStopsAtOnceAndKeepsThePlace) {
  ResumableFinder finder(dir.path());
  const SearchPlan jpegs = SearchPlan::make("*.JPG", 0);
  // Stop as soon as the first folder has been read.
  control.cancelWhen = [this] { return !control.folders.isEmpty(); };
  auto r = finder.find(jpegs, control);
  EXPECT_EQ(r.outcome, Outcome::Cancelled);
  EXPECT_EQ(r.foldersSearched, 1);
  EXPECT_FALSE(finder.atStart());
  // The next search goes on from there.
  control.cancelWhen = [] { return false; };
  r = finder.find(jpegs, control);
  EXPECT_EQ(r.outcome, Outcome::Found);
  EXPECT_EQ(r.folder, path("a"));
}

TEST_F(FinderTree, UnreadableFoldersArePassedOver) {
  add("locked/secret.jpg");
  add("locked/inner/also-secret.jpg");
  add("z-after/after.jpg");
  // With no permissions on locked, inner cannot be reached either, so one skipped folder is
  // expected and not two.
  ASSERT_EQ(chmod(QFile::encodeName(path("locked")).constData(), 0), 0);
  // The outcome is a number so that it can serve as a child's exit status: 1 means the locked file
  // was found or the skip count was wrong, 2 means the walk did not get past the locked folder.
  auto run = [this]() -> int {
    ResumableFinder finder(dir.path());
    CountingControl quiet;
    const auto secret = finder.find(SearchPlan::make("secret.jpg", kTypedNameCode), quiet);
    if (secret.outcome != Outcome::Exhausted || secret.foldersSkipped != 1) return 1;
    const auto after = finder.find(SearchPlan::make("after.jpg", kTypedNameCode), quiet);
    return after.outcome == Outcome::Found ? 0 : 2;
  };
  if (geteuid() != 0) {
    EXPECT_EQ(run(), 0);
  } else {
    // Root reads every folder: search as an ordinary user in a child.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    // User and group ids are changed in the child only, because a process that gives up root
    // cannot take it back for the tests that follow.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group goes first, since changing it needs the rights that setuid gives away. Status 3
      // tells a failed switch from a failed search.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
      // _exit skips destructors and exit handlers, so the child does not delete the temporary tree
      // the parent still uses.
      _exit(run());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to compare.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  // The rights are given back so that the temporary folder can be emptied and removed.
  chmod(QFile::encodeName(path("locked")).constData(), 0755);
}
