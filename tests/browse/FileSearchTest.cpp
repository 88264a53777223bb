// Searching from the explorer on a temporary tree (the walk's root is set
// here, so no test walks the real disk): Find and Find Next land in other
// folders, a name found nowhere ends with a notice after one pass, a stop
// ends the search and leaves the explorer where it was.
#include "ExplorerFixture.h"

#include "browse/FindFile.h"
#include "browse/FileSearch.h"
#include "core/FileTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

class FileSearch : public ExplorerFixture {
 protected:
  void SetUp() override {
    ExplorerFixture::SetUp();
    for (const char* f : {"a/readme.txt", "b/HOLIDAY.JPG", "b/other.png", "c/d/holiday.jpg", "e/holiday.jpg.bak"}) {
      QDir().mkpath(QFileInfo(tree.filePath(f)).path());
      touch(tree.filePath(f));
    }
    ApplySearchStart({SearchStart::Kind::Folder, tree.path()});
    w = open();
    ASSERT_TRUE(w);
  }
  // Searches as Find Next does and waits for the end.
  bool search(const QString& mask, int code) {
    AppGlobals.FindFilterIndex = code;
    w->LastFindMask = mask;
    QSignalSpy ended(w, &TMDIChild8::searchEnded);
    w->TFindNxtBtnClick();
    return ended.wait(10000) && !AppGlobals.FindBusy;
  }
  QTemporaryDir tree;
  TMDIChild8* w = nullptr;
};

TEST_F(FileSearch, TypedNameIgnoresCaseAndNextMatchIsInAnotherFolder) {
  ASSERT_TRUE(search(QStringLiteral("holiday.jpg"), 37));
  const QString first = w->folder();
  ASSERT_TRUE(settle(w));
  EXPECT_EQ(w->FileFilter(), "holiday.jpg");
  EXPECT_EQ(w->CMBFILTER->currentIndex(), 37);
  EXPECT_EQ(listed(w).size(), 1);  // only that name, in any letter case

  ASSERT_TRUE(search(QStringLiteral("holiday.jpg"), 37));
  const QString second = w->folder();
  EXPECT_NE(first, second);
  EXPECT_EQ(QSet<QString>({first, second}), QSet<QString>({tree.filePath("b"), tree.filePath("c/d")}));
  // Round the tree again: the first folder once more.
  ASSERT_TRUE(search(QStringLiteral("holiday.jpg"), 37));
  EXPECT_EQ(w->folder(), first);
  EXPECT_TRUE(notes->messages.empty());
}

TEST_F(FileSearch, TypeSearchShowsTheFolderWithTheTypesFilter) {
  ASSERT_TRUE(search(QStringLiteral("*.PNG"), 17));
  EXPECT_EQ(w->folder(), tree.filePath("b"));
  EXPECT_EQ(w->CMBFILTER->currentIndex(), 17);
  EXPECT_EQ(w->FileFilter(), FilterMasks()[17]);
}

TEST_F(FileSearch, NameFoundNowhereEndsAfterOnePass) {
  const QString before = w->folder();
  ASSERT_TRUE(search(QStringLiteral("nothing-here.txt"), 37));
  EXPECT_EQ(w->folder(), before);
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_EQ(notes->messages[0].text, "File Not Found - nothing-here.txt");
}

TEST_F(FileSearch, StopEndsTheSearchAndLeavesTheExplorer) {
  const QString before = w->folder();
  AppGlobals.FindFilterIndex = 37;
  QSignalSpy ended(w, &TMDIChild8::searchEnded);
  w->ToggleSearch(QStringLiteral("holiday.jpg"));
  EXPECT_TRUE(AppGlobals.FindBusy);
  w->ToggleSearch(QStringLiteral("holiday.jpg"));  // a second click stops it
  EXPECT_FALSE(AppGlobals.FindBusy);
  ASSERT_TRUE(ended.wait(30000));
  EXPECT_EQ(w->folder(), before);
  EXPECT_TRUE(notes->messages.empty());
  // A stop is its own: a dialog's cancel flag does not touch the search.
  AppGlobals.Cancelled = true;
  ASSERT_TRUE(search(QStringLiteral("readme.txt"), 37));
  EXPECT_EQ(w->folder(), tree.filePath("a"));
}

TEST_F(FileSearch, FindDialogStartsAtTheChosenFolder) {
  FindFile1 = new TFindFile1();
  notes->fileNames = {tree.filePath("c")};
  QTimer::singleShot(0, [] {
    FindFile1->RDFIND[34]->setChecked(true);
    FindFile1->Text1->setText(QStringLiteral("  holiday.jpg "));
    FindFile1->StrtSrchBtnClick();
    EXPECT_FALSE(FindFile1->CHKBEGINFOLDER->isChecked());
    FindFile1->OKBtn1Click();
  });
  QSignalSpy ended(w, &TMDIChild8::searchEnded);
  w->TFindBtnClick();
  EXPECT_EQ(w->LastFindMask, "holiday.jpg");
  ASSERT_TRUE(ended.wait(10000));
  EXPECT_EQ(w->folder(), tree.filePath("c/d"));

  // Cancelled, the dialog starts nothing and Find Next does nothing.
  QTimer::singleShot(0, [] { FindFile1->CancelBtnClick(); });
  w->TFindBtnClick();
  EXPECT_TRUE(w->LastFindMask.isEmpty());
  EXPECT_FALSE(AppGlobals.FindBusy);
  delete FindFile1;
  FindFile1 = nullptr;
}
