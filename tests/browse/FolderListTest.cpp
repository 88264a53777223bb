// "FldrList.Ini": its lines, the explorer's walk over them, and the editor
// dialog that writes it.
#include "ExplorerFixture.h"

#include "browse/FolderList.h"
#include "browse/QuickFolderEditor.h"
#include "browse/ExplorerViews.h"
#include "core/FileTypes.h"
#include "core/Settings.h"
#include "TestSupport.h"
#include "platform/StyledWidgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

// The folder may itself contain " - ", so only reading from the right works: the last part is the
// filter index, the one before it the filter name, and what remains is the folder. "/home/me/Trips
// - 2019/Rome - All Picture Files - 31" must therefore keep "Trips - 2019" in its folder.
TEST(FolderList, LinesReadBackFromTheirEnd) {
  struct Case {
    QString line;
    std::optional<QString> folder;
    int index;
  };
  // With this name the line has two blanks before " - 30", so the parser must still find the
  // separator and give "/pics".
  const QString name30 = FileFilterTable()[30].name;  // ends in a blank
  const Case cases[] = {
      {"D:\\Photos - BMP Formats - 2", "D:\\Photos", 2},
      {"/home/me/Trips - 2019/Rome - All Picture Files - 31", "/home/me/Trips - 2019/Rome", 31},
      {"/pics - " + name30 + " - 30", "/pics", 30},
      {"/a - All Files (*.*) - 37", "/a", 37},
      {"/a - Some Name - x7", "/a", 0},  // no digits: 0
      {"no separator here", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const auto q = ParseFolderListLine(c.line);
    ASSERT_EQ(q.has_value(), c.folder.has_value()) << qPrintable(c.line);
    // For a line without a separator both sides are empty here; going on would dereference an
    // empty optional.
    if (!q) continue;
    EXPECT_EQ(q->folder, *c.folder) << qPrintable(c.line);
    EXPECT_EQ(q->filterIndex, c.index) << qPrintable(c.line);
  }
  // Every filter survives the round trip, with a " - " in the folder.
  for (int i = 0; i < FileFilterCount; ++i) {
    const QString line = FolderListLine(QStringLiteral("/x - y"), FileFilterTable()[size_t(i)].name, i);
    const auto q = ParseFolderListLine(line);
    ASSERT_TRUE(q) << i;
    EXPECT_EQ(q->folder, "/x - y") << i;
    EXPECT_EQ(q->filterIndex, i);
  }
  EXPECT_EQ(FolderListLine("D:\\Photos", "BMP Formats", 2), "D:\\Photos - BMP Formats - 2");
}

TEST(FolderList, WalkCyclesThroughTheLines) {
  QuickFolderWalk walk;
  // A walk with no lines answers with no folder. Once two lines are set, the third call wraps
  // round to "/one", so the calls in the loop can be dereferenced directly.
  EXPECT_EQ(walk.next(), std::nullopt);
  walk.setLines({"/one - BMP Formats - 2", "/two - All Files (*.*) - 37"});
  QStringList seen;
  for (int i = 0; i < 3; ++i) seen << walk.next()->folder;
  EXPECT_EQ(seen, QStringList({"/one", "/two", "/one"}));
}

TEST(FolderList, MovingLinesStopsAtTheEnds) {
  QStringList lines{"a", "b", "c"};
  // Both functions return the row where the line ends up, so a caller can keep it selected. At
  // either end that is the row passed in, and the list stays as it was.
  EXPECT_EQ(MoveLineUp(lines, 0), 0);
  EXPECT_EQ(MoveLineDown(lines, 2), 2);
  EXPECT_EQ(lines, QStringList({"a", "b", "c"}));
  // Moving row 2 up turns a, b, c into a, c, b; moving row 0 of that down gives c, a, b. Both
  // moved lines end at row 1.
  EXPECT_EQ(MoveLineUp(lines, 2), 1);
  EXPECT_EQ(MoveLineDown(lines, 0), 1);
  EXPECT_EQ(lines, QStringList({"c", "a", "b"}));
}

TEST(FolderList, FileIsWrittenWholeAndReadInEitherEncoding) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("FldrList.Ini"));
  // A missing file gives no value, while a file saved with no lines gives an empty list; callers
  // can tell the two apart.
  EXPECT_EQ(ReadFolderList(path), std::nullopt);
  ASSERT_TRUE(SaveFolderList(path, {}));
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_EQ(ReadFolderList(path), QStringList());
  ASSERT_TRUE(SaveFolderList(path, {"/Fotos été - BMP Formats - 2"}));
  EXPECT_EQ(ReadFolderList(path), QStringList({"/Fotos été - BMP Formats - 2"}));
  // A file of the old program: Windows-1252 with CR LF.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The byte E9 followed by "t" is not valid UTF-8, so the reader has to recognise the older
  // encoding from the bytes.
  f.write("C:\\Fotos \xE9t\xE9 - BMP Formats - 2\r\nD:\\x - All Files (*.*) - 37\r\n");
  f.close();
  const auto lines = ReadFolderList(path);
  ASSERT_TRUE(lines);
  // The closing CR LF must not produce a third, empty line.
  ASSERT_EQ(lines->size(), 2);
  EXPECT_EQ(ParseFolderListLine(lines->at(0))->folder, QStringLiteral("C:\\Fotos été"));
  EXPECT_EQ(ParseFolderListLine(lines->at(1))->filterIndex, 37);
}

// Opens the dialog on a temporary folder holding one subfolder and one file, and hands it to the
// test once both are listed. The dialog is declared last, so it is destroyed first, while the
// folders it looks at still exist.
class SetFolderDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the assignments below so that they have the last word over the defaults.
    DefaultSettings();
    QDir(data.path()).mkdir(QStringLiteral("trip.2019"));  // a folder with a dot
    // Opening for writing creates an empty file; the temporary QFile closes it at the end of the
    // statement.
    QFile(data.filePath(QStringLiteral("photo.bmp"))).open(QIODevice::WriteOnly);
    AppGlobals.ExplorerFolder = data.path();
    AppGlobals.FilterIndex = 37;
    dialog = std::make_unique<TSetFolder1>();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // The folder is listed in the background, so the tests may use rows only after loading has
    // ended and both entries are there.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialog->Shell->loading() && dialog->Shell->count() == 2; }, 30000));
  }
  QString ini() const { return program.file(QStringLiteral("FldrList.Ini")); }
  // Selects through the selection model, without moving the focus. A name that is not listed
  // leaves the selection as it was.
  void pick(const QString& name) {
    for (int i = 0; i < dialog->Shell->count(); ++i)
      if (dialog->Shell->name(dialog->Shell->item(i)) == name)
        dialog->Shell->selection()->setCurrentIndex(dialog->Shell->item(i),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  testing_support::TempProgramFolder program;
  testing_support::InstalledNotices notes;
  QTemporaryDir data;
  std::unique_ptr<TSetFolder1> dialog;
};

TEST_F(SetFolderDialog, AddTakesTheTreeFolderOrAFolderPickedInTheList) {
  // Shown, the tree counts as entered last.
  EXPECT_EQ(dialog->LastFocus, "T");
  dialog->CMBFILTER->setCurrentIndex(2);
  dialog->SSAddFileBtnClick();
  EXPECT_EQ(dialog->Lines(), QStringList({data.path() + " - BMP Formats - 2"}));

  dialog->Shell->detailsView()->setFocus();
  // Add chooses between tree and list by LastFocus, which follows the focus event, so the test
  // waits for "L" before it picks anything.
  ASSERT_TRUE(QTest::qWaitFor([this] { return dialog->LastFocus == QLatin1String("L"); }, 30000));
  pick(QStringLiteral("photo.bmp"));
  dialog->SSAddFileBtnClick();
  EXPECT_EQ(dialog->Lines().size(), 1);  // a file is not a folder
  pick(QStringLiteral("trip.2019"));
  dialog->SSAddFileBtnClick();
  ASSERT_EQ(dialog->Lines().size(), 2);
  EXPECT_EQ(dialog->Lines()[1], data.filePath("trip.2019") + " - BMP Formats - 2");
  // The dialog never changes the explorer's filter.
  EXPECT_EQ(AppGlobals.FilterIndex, 37);
}

TEST_F(SetFolderDialog, OkWritesTheListCancelDropsTheEdits) {
  // The focus is still on the tree and the filter is still 37 from SetUp, which gives the line
  // expected below.
  dialog->SSAddFileBtnClick();
  dialog->OKBtn1Click();
  EXPECT_EQ(ReadFolderList(ini()), QStringList({data.path() + " - All Files (*.*) - 37"}));

  dialog->show();
  ASSERT_EQ(dialog->ListBox1->count(), 1);
  dialog->SSDelAllBtnClick();
  dialog->CancelBtnClick();
  // Clearing the list changed only the dialog; the file keeps its line until OK is pressed.
  EXPECT_EQ(ReadFolderList(ini())->size(), 1);

  dialog->show();
  EXPECT_EQ(dialog->ListBox1->count(), 1);  // read again from the file
  dialog->SSDelAllBtnClick();
  dialog->OKBtn1Click();
  // Saving an emptied list leaves an empty file, not a missing one, hence an empty list rather
  // than no value.
  EXPECT_EQ(ReadFolderList(ini()), QStringList());
}

TEST_F(SetFolderDialog, AFileThatCannotBeWrittenKeepsTheDialogOpen) {
  // A folder where the file should be: the write fails.
  QDir(program.path()).mkdir(QStringLiteral("FldrList.Ini"));
  dialog->SSAddFileBtnClick();
  dialog->OKBtn1Click();
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_EQ(notes->messages[0].caption, "Error! ");
  // The added line is still in the list, so the user loses no work to the failed write.
  EXPECT_EQ(dialog->ListBox1->count(), 1);
}

TEST_F(SetFolderDialog, AFolderPickedWithTheMouseSurvivesAFilterChosenAfterIt) {
  QTreeView* list = dialog->Shell->detailsView();
  QModelIndex folder;
  for (int i = 0; i < dialog->Shell->count(); ++i)
    if (dialog->Shell->name(dialog->Shell->item(i)) == QLatin1String("trip.2019")) folder = dialog->Shell->item(i);
  ASSERT_TRUE(folder.isValid());
  // Focus changes reach a widget only in the active window, and LastFocus depends on them.
  QApplication::setActiveWindow(dialog.get());
  // Item views take mouse events on their viewport, and visualRect() is in the viewport's
  // coordinates too.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(folder).center());
  ASSERT_TRUE(QTest::qWaitFor([this] { return dialog->LastFocus == QLatin1String("L"); }, 10000));

  // Then the filter: the first one, by the keyboard.
  dialog->CMBFILTER->setFocus();
  QTest::keyClick(dialog->CMBFILTER, Qt::Key_Home);
  ASSERT_EQ(dialog->CMBFILTER->currentIndex(), 0);
  // A new filter lists the folder again, which replaces the rows; the count and the picked folder
  // mean something only after that.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !dialog->Shell->loading(); }, 10000));
  EXPECT_EQ(dialog->Shell->count(), 1);  // photo.bmp is filtered out, the folder stays

  // Neither the filter box nor this button may count as the place entered last: Add must still
  // take the list's folder, now with filter 0.
  QTest::mouseClick(dialog->SSAddFileBtn, Qt::LeftButton);
  EXPECT_EQ(dialog->Lines(), QStringList({data.filePath("trip.2019") + " - JPEG and JPEG2000 (JPG, JP2 and J2K) - 0"}));
}
