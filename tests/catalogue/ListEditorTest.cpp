#include "TestSupport.h"

#include "catalogue/ListEditor.h"
#include "catalogue/SelGroup.h"
#include "platform/StyledWidgets.h"
#include "shell/Globals.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

using namespace testing_support;

namespace {

class ListEditorFixture {
 protected:
  TempProgramFolder folder;
  InstalledNotices notes;
  QTemporaryDir files;
  std::shared_ptr<db::Database> database;
  std::vector<Kind> loadersStarted;
  LoaderStarter previous;

  ListEditorFixture() {
    database = db::Database::open(folder.catalog(), {}, nullptr);
    previous = SetTreeLoaderStarter([this](Kind k) { loadersStarted.push_back(k); });
  }
  ~ListEditorFixture() { SetTreeLoaderStarter(previous); }

  qint64 addRow(const ListEditorKind& k, const QString& name) {
    database->exec(QStringLiteral("INSERT INTO \"%1\" (\"%2\",\"%3\",DateCreated) VALUES (?,?,?)")
                       .arg(k.table, k.nameField, k.descField),
                   {name, name + QStringLiteral(" desc"), QStringLiteral("2001-02-03 04:05:06")});
    return database->lastInsertId();
  }
  void addItem(const QString& table, const QString& column, const QString& value) {
    ASSERT_TRUE(database->exec(QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?)").arg(table, column), {value}));
  }
  int rows(const QString& table) {
    return database->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toInt();
  }
  static void type(QLineEdit* e, const QString& text) { testing_support::typeInto(e, text); }
};

class ListEditorTest : public ListEditorFixture, public ::testing::TestWithParam<ListTable> {
 protected:
  ListTable table = GetParam();
  const ListEditorKind& k = ListEditorKindOf(table);
};

INSTANTIATE_TEST_SUITE_P(Tables, ListEditorTest,
                         ::testing::Values(ListTable::Albums, ListTable::VideoLists, ListTable::MusicLists,
                                           ListTable::SoundLists, ListTable::DocumentLists, ListTable::Groups),
                         [](const auto& p) { return ListEditorKindOf(p.param).variable; });

TEST_P(ListEditorTest, CreateDescribeSaveAndTheNameLock) {
  TListEditor form(table);
  form.show();  // empty table: a new row at once, not yet a change
  db::DataSet& ds = *form.ADODataSet1;
  ASSERT_EQ(ds.state(), db::DataSetState::Insert);
  EXPECT_EQ(form.size(), sizeOnScreen(&form, QSize(k.width, k.height)));
  EXPECT_FALSE(ds.isNull(QStringLiteral("DateCreated")));
  EXPECT_FALSE(form.RecordsChanged);
  EXPECT_FALSE(form.DBEdit1->isReadOnly());

  type(form.DBEdit1, QStringLiteral("   "));
  form.TSaveBtnClick();
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_EQ(notes->messages[0].text, k.nameBlank);
  EXPECT_EQ(form.focusWidget(), form.DBEdit1);
  type(form.DBEdit1, QStringLiteral("Holiday"));
  form.TSaveBtnClick();
  EXPECT_EQ(notes->messages.back().text, k.descBlank);
  EXPECT_EQ(form.focusWidget(), form.DBEdit2);
  type(form.DBEdit2, QStringLiteral("Summer"));
  if (form.DBEdit3) {
    type(form.DBEdit3, files.filePath(QStringLiteral("missing.ico")));
    form.TSaveBtnClick();
    EXPECT_EQ(notes->messages.back().text, k.iconMissing);
    EXPECT_EQ(form.focusWidget(), form.DBEdit3);
    QImage icon(16, 16, QImage::Format_RGB32);
    icon.fill(Qt::green);
    icon.save(files.filePath(QStringLiteral("icon.png")));
    type(form.DBEdit3, files.filePath(QStringLiteral("icon.png")));
    EXPECT_TRUE(form.Image1->isVisibleTo(&form));
  }
  const size_t shown = notes->messages.size();
  form.TSaveBtnClick();
  EXPECT_EQ(notes->messages.size(), shown);
  ASSERT_EQ(rows(k.table), 1);
  EXPECT_EQ(ds.state(), db::DataSetState::Edit);
  EXPECT_TRUE(form.DBEdit1->isReadOnly());  // saved: the name stays
  const QDateTime created = ds.asDateTime(QStringLiteral("DateCreated"));
  const QDateTime updated = ds.asDateTime(k.lastUpdatedField);
  EXPECT_TRUE(updated.isValid());
  type(form.DBEdit2, QStringLiteral("Summer 2"));
  QTest::qWait(1100);  // the stamp has whole seconds
  form.TSaveBtnClick();
  EXPECT_EQ(ds.asDateTime(QStringLiteral("DateCreated")), created);
  EXPECT_GT(ds.asDateTime(k.lastUpdatedField), updated);

  // Saving the row the opening started and editing are no change to the tree.
  form.close();
  EXPECT_TRUE(loadersStarted.empty());
  form.show();
  form.TAddBtnClick();
  EXPECT_FALSE(form.DBEdit1->isReadOnly());
  EXPECT_TRUE(form.RecordsChanged);
  form.TCancelBtnClick();
  EXPECT_TRUE(form.DBEdit1->isReadOnly());
  form.close();
  EXPECT_EQ(loadersStarted.size(), k.kind ? 1u : 0u);
}

TEST_P(ListEditorTest, RowsStillNamedByItemsAreNotDeleted) {
  addRow(k, QStringLiteral("Holiday"));
  addRow(k, QStringLiteral("Work"));
  // Each table that names a row keeps it, whichever of them it is.
  for (const auto& [itemTable, column] : k.usedBy) {
    addItem(itemTable, column, QStringLiteral("Holiday"));
    TListEditor form(table);
    form.show();
    ASSERT_EQ(form.DBEdit1->text(), QStringLiteral("Holiday"));
    notes->messages.clear();
    form.TDeleteBtnClick();
    ASSERT_EQ(notes->messages.size(), 1u);
    EXPECT_EQ(notes->messages[0].text, k.inUseFirst + QStringLiteral("Holiday") + k.inUseSecond);
    EXPECT_EQ(notes->messages[0].caption, k.kind ? notices::ApplicationTitle : notices::ErrorCaption);
    EXPECT_EQ(rows(k.table), 2);
    database->exec(QStringLiteral("DELETE FROM \"%1\"").arg(itemTable));
  }
  // A name with a leading blank finds the items of the trimmed name.
  const auto& [itemTable, column] = k.usedBy.front();
  addItem(itemTable, column, QStringLiteral("Work"));
  TListEditor form(table);
  form.show();
  EXPECT_EQ(form.ListInUse(QStringLiteral(" Work")), std::optional<bool>(true));
  // The trees file items under their list whatever the case: so does the check.
  EXPECT_EQ(form.ListInUse(QStringLiteral("work")), std::optional<bool>(true));
  EXPECT_EQ(form.ListInUse(QStringLiteral("Workshop")), std::optional<bool>(false));
  notes->messages.clear();
  notes->answers.push_back(notices::Answer::Yes);
  form.TDeleteBtnClick();  // Holiday, now unused
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_EQ(notes->messages[0].text, k.deleteQuestion + QStringLiteral("Holiday ?"));
  EXPECT_EQ(rows(k.table), 1);
  EXPECT_TRUE(form.RecordsChanged);
  form.close();
  EXPECT_EQ(loadersStarted.size(), k.kind ? 1u : 0u);
}

TEST_P(ListEditorTest, ProgressAndFind) {
  for (const char* n : {"Alpha", "Beta", "Gamma", "Delta"}) addRow(k, QString::fromLatin1(n));
  TListEditor form(table);
  form.show();
  form.TNextBtnClick();
  form.TNextBtnClick();
  EXPECT_EQ(form.TProgressFill1->value(), 75);  // Alpha, Beta, Delta, Gamma
  if (!form.TFindBtn) return;
  form.TFindBtnClick();
  form.Edit2->setText(QStringLiteral("Ga"));
  QTest::keyClick(form.Edit2, Qt::Key_Return);
  EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("Gamma"));
  form.Edit2->setText(QStringLiteral("ga"));  // no case option
  QTest::keyClick(form.Edit2, Qt::Key_Return);
  EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("Gamma"));
  form.TFirstBtnClick();
  form.Edit2->setText(QStringLiteral("Zz"));
  QTest::keyClick(form.Edit2, Qt::Key_Return);
  EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("Alpha"));
}

class GroupChooserTest : public ListEditorFixture, public ::testing::Test {};

TEST_F(GroupChooserTest, OkNeedsAChoiceAndSetsTheCurrentGroup) {
  const ListEditorKind& g = ListEditorKindOf(ListTable::Groups);
  addRow(g, QStringLiteral("Zoo"));
  addRow(g, QStringLiteral("Family"));
  AppGlobals.CurrentGroup = QStringLiteral("Before");
  TSelGroup1 dlg;
  dlg.show();
  EXPECT_TRUE(AppGlobals.Cancelled);
  ASSERT_EQ(dlg.ListView1->count(), 2);
  EXPECT_EQ(dlg.ListView1->item(0)->text(), QStringLiteral("Family"));
  EXPECT_FALSE(dlg.OKBtn1->isEnabled());
  dlg.OKBtn1Click();  // nothing chosen: nothing happens
  EXPECT_TRUE(dlg.isVisible());
  dlg.ListView1->setCurrentRow(1);
  EXPECT_EQ(dlg.Label1->text(), QStringLiteral("Group: Zoo"));
  EXPECT_TRUE(dlg.OKBtn1->isEnabled());
  dlg.OKBtn1->click();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_FALSE(AppGlobals.Cancelled);
  EXPECT_EQ(AppGlobals.CurrentGroup, QStringLiteral("Zoo"));

  // Cancel and the frame's close button leave Cancelled set.
  for (int i = 0; i < 2; ++i) {
    dlg.show();
    dlg.ListView1->setCurrentRow(0);
    if (i == 0)
      dlg.CancelBtn->click();
    else
      dlg.close();
    EXPECT_TRUE(AppGlobals.Cancelled);
    EXPECT_EQ(AppGlobals.CurrentGroup, QStringLiteral("Zoo"));
  }
}

}  // namespace
