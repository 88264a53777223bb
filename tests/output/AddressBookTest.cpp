// The address book: "MailAddr.MLS" and what it hands the e-mail window.
#include "output/AddressBook.h"

#include "FileBytes.h"
#include "TestSupport.h"
#include "core/Globals.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QTest>

using testing_support::fileBytes;

namespace {

// The e-mail window as the address book sees it.
struct FakeWindow : AddressTarget {
  QString to;
  QStringList items;
  bool clipboard = true;
  QString toText() const override { return to; }
  void setToText(const QString& t) override { to = t; }
  QStringList toItems() const override { return items; }
  void addToItem(const QString& t) override { items << t; }
  void setClipboardCommandsEnabled(bool e) override { clipboard = e; }
};

class AddressBook : public ::testing::Test {
 protected:
  AddressBook() {
    setAddressTarget(&window);
    AppGlobals.EMailWindowOpen = true;
  }
  ~AddressBook() override { setAddressTarget(nullptr); }
  QString file() const { return folder.file("MailAddr.MLS"); }
  void select(int row) {
    book.ListBox1->setCurrentRow(row);
    book.ListBox1Click();
  }
  testing_support::TempProgramFolder folder;
  FakeWindow window;
  TMailAddr1 book;
};

}  // namespace

TEST_F(AddressBook, OkAppendsNewEntriesAndAlwaysRewritesTheFile) {
  book.show();
  EXPECT_EQ(book.ListBox1->count(), 0);
  EXPECT_FALSE(QFile::exists(file()));
  book.Text1->setText("Mary-Ann");
  book.Text2->setText("mary-ann@example.test");
  book.OKBtn1Click();
  EXPECT_EQ(fileBytes(file()), "Mary-Ann | mary-ann@example.test\n");

  // The same entry in other letter case adds nothing, but the file is written again.
  testing_support::putFileBytes(file(), "changed behind our back\n");
  book.Text1->setText("MARY-ANN");
  book.Text2->setText("Mary-Ann@Example.Test");
  book.OKBtn1Click();
  EXPECT_EQ(book.ListBox1->count(), 1);
  EXPECT_EQ(fileBytes(file()), "Mary-Ann | mary-ann@example.test\n");
}

TEST_F(AddressBook, ReadsOlderFilesAndSplitsAClickedLine) {
  // Written by an older copy: Windows-1252, CR LF.
  testing_support::putFileBytes(file(), "Ren\xe9 | rene@example.test\r\nBob | bob@example.test\r\n");
  book.show();
  ASSERT_EQ(book.ListBox1->count(), 2);
  select(0);
  EXPECT_EQ(book.Text1->text(), QString::fromUtf8("René"));
  EXPECT_EQ(book.Text2->text(), "rene@example.test");
  // Written back as UTF-8.
  book.OKBtn1Click();
  EXPECT_EQ(fileBytes(file()), "Ren\xc3\xa9 | rene@example.test\nBob | bob@example.test\n");
}

TEST_F(AddressBook, DoubleClickAndSelectFillTheToBox) {
  testing_support::putFileBytes(file(), "Ann | ann@example.test\nBob | bob@example.test\n");
  book.show();
  select(0);
  book.ListBox1DblClick();
  EXPECT_EQ(window.to, "ann@example.test");
  select(1);
  book.ListBox1DblClick();
  EXPECT_EQ(window.to, "ann@example.test;bob@example.test");

  // Select adds an address not in the To text, once to the drop-down list.
  book.Text2->setText("cy@example.test");
  book.SelectBtnClick();
  book.Text2->setText("CY@example.test");
  book.SelectBtnClick();
  EXPECT_EQ(window.to, "ann@example.test;bob@example.test;cy@example.test");
  EXPECT_EQ(window.items, QStringList{"cy@example.test"});

  // Without an e-mail window nothing outside the book changes.
  AppGlobals.EMailWindowOpen = false;
  book.Text2->setText("dan@example.test");
  book.SelectBtnClick();
  book.ListBox1DblClick();
  EXPECT_EQ(window.to, "ann@example.test;bob@example.test;cy@example.test");
}

// The two boxes' own pop-up menu: Copy, Cut and Paste on the box it opens on.
TEST_F(AddressBook, TheBoxesOwnMenuCopiesCutsAndPastes) {
  using testing_support::clickMenuItem;
  using testing_support::rightClickMenu;
  book.show();
  testing_support::typeInto(book.Text1, "Mary-Ann");
  book.Text1->setSelection(0, 4);
  QMenu* menu = rightClickMenu(book.Text1);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(testing_support::menuItems(menu), (QStringList{"Copy Ctrl+C", "Cut Ctrl+X", "Paste Ctrl+V"}));
  ASSERT_TRUE(clickMenuItem(menu, "Cut"));
  EXPECT_EQ(book.Text1->text(), "-Ann");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Mary");
  ASSERT_TRUE(clickMenuItem(rightClickMenu(book.Text2), "Paste"));
  EXPECT_EQ(book.Text2->text(), "Mary");
  book.Text1->selectAll();
  ASSERT_TRUE(clickMenuItem(rightClickMenu(book.Text1), "Copy"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "-Ann");
}
