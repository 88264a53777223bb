/*
 * Drives the catalogue's record form through its editors, buttons and window requests, then reads
 * the stored rows back with SQL to check what reached the table. A shared fixture opens a
 * catalogue in a temporary folder, sets the current list names in AppGlobals and collects the
 * messages and tree reloads that the forms cause. Parameterised tests run once per Kind, taking
 * column names from KindOf and expected wording from kForms, while the others fix the kind
 * themselves. Order matters throughout: rows go in before show() if the form is to open on a
 * record, because an empty table makes it start a new one, and player hand-overs and queued
 * answers must be in place before the call that uses them.
 */
#include "TestSupport.h"

#include "catalogue/PriorityText.h"
#include "catalogue/ListEditor.h"
#include "catalogue/CatalogueRegistry.h"
#include "catalogue/RecordForm.h"
#include "platform/StyledWidgets.h"
#include "core/Globals.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace testing_support;

namespace {

// The priority column has this same name in each kind's table, so it is a constant here, while the
// other columns are looked up through ItemKind.
const QString FileType = QStringLiteral("FileType");

// Has no gtest base of its own, so that both the parameterised and the plain test class can derive
// from it. Members are destroyed in reverse order, which drops the fixture's hold on the database
// before the folder containing the catalogue goes.
class RecordFormFixture {
 protected:
  TempProgramFolder folder;
  // Collects what the forms say in notes->messages. Replies to questions come from notes->answers,
  // so a test queues its answer before the click that makes the form ask.
  InstalledNotices notes;
  // Kept apart from the catalogue's folder and removed with its contents when the test ends.
  QTemporaryDir files;
  std::shared_ptr<db::Database> database;
  // The main window stand-in sees the tree reloads the forms ask for.
  testing_support::RecordingHost host;
  // Bound to a member of host, so it has to stay declared after it. Each entry is the kind whose
  // reload was asked for, which lets a test check both the kind and the number of reloads.
  std::vector<Kind>& loadersStarted = host.reloaded;

  RecordFormFixture() {
    db::Error e;
    database = db::Database::open(folder.catalog(), {}, &e);
    // Five different names, so a form that took another kind's current list would show the wrong
    // text. They have to agree with the currentList entries in kForms.
    AppGlobals.CurrentAlbum = QStringLiteral("Holiday");
    AppGlobals.CurrentVideoList = QStringLiteral("Clips");
    AppGlobals.CurrentMusicList = QStringLiteral("Tunes");
    AppGlobals.CurrentSoundList = QStringLiteral("Noises");
    AppGlobals.CurrentDocList = QStringLiteral("Papers");
    AppGlobals.CurrentGroup = QStringLiteral("Current");
    // In the hand-over tests -1 goes with a player file that has no record yet, while another
    // number goes with a record already known.
    AppGlobals.PlayerRecordID = -1;
  }

  // ASSERT_TRUE needs a function returning void. On failure it leaves only this helper, and the
  // calling test carries on with the failure recorded.
  void addGroup(const QString& name) {
    ASSERT_TRUE(database->exec(QStringLiteral("INSERT INTO Groups (GroupName) VALUES (?)"), {name}));
  }
  // Writes the row directly, past the form, so none of the form's stamping happens: file name,
  // size and dates are not among the columns set. Table and column names cannot be bound as SQL
  // parameters and go in through arg(); the values are bound. The description is derived from the
  // name, so "Alpha" gets "Alpha desc". The default path "p" names no file made here, so a test
  // that presses Save on such a row passes a path from makeFile or types another one first.
  qint64 addItem(Kind k, const QString& list, const QString& name, const QString& path = QStringLiteral("p"),
                 const QString& type = QStringLiteral("  4 - Keep")) {
    const ItemKind& d = KindOf(k);
    database->exec(QStringLiteral("INSERT INTO \"%1\" (\"%2\",\"%3\",\"%4\",\"%5\",FileType) VALUES (?,?,?,?,?)")
                       .arg(d.itemTable, d.itemListField, d.itemNameField, d.itemPathField, d.itemDescField),
                   {list, name, path, name + QStringLiteral(" desc"), type});
    return database->lastInsertId();
  }
  // Asks the table and not the form's data set, so a new record that has not been posted is not
  // counted.
  int count(Kind k) {
    return database->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(KindOf(k).itemTable)).toInt();
  }
  // Reads the stored value by ID, whatever the form is showing, so a test can tell an edit that
  // was written from one that is only on the screen.
  QVariant column(Kind k, qint64 id, const QString& field) {
    return database->scalar(
        QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE ID=?").arg(field, KindOf(k).itemTable), {id});
  }
  // Returns the full path of a new file holding exactly these bytes, so the expected size is the
  // literal's length: "12345" must be stamped as 5. Without an mtime the file keeps the time at
  // which it was written.
  QString makeFile(const QString& name, const QByteArray& bytes, const QDateTime& mtime = {}) {
    const QString path = files.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // The bytes have to reach the file before its time is set. Left in the buffer, they would be
    // written by close() and move the modification time on to now. The time is set before close()
    // because setFileTime needs an open file.
    f.flush();
    if (mtime.isValid()) f.setFileTime(mtime, QFileDevice::FileModificationTime);
    f.close();
    return path;
  }
  static void type(QLineEdit* e, const QString& text) { testing_support::typeInto(e, text); }
};

// What each form shows and says, in the words the forms are specified in.
struct FormTexts {
  Kind kind;
  const char* caption;
  // Height comes first, unlike QSize: the picture form's 512, 782 means 782 wide and 512 high.
  int height, width;
  const char* currentList;  // as the fixture sets the kind's current list
  const char* word;         // the check messages: "Picture Name cannot be Blank. "
  // Compared character for character, so the blanks around the text count: the picture form's
  // message starts with two, the others with none.
  const char* notFound;
  const char* deleteQuestion;
  // Which action on the group and priority boxes makes the next new record start with that choice:
  // a click, a double click, or neither.
  RememberChoice remember;
};

// One row per kind, with the values in the order FormTexts declares them. The document form uses
// two words: its checks and its missing file message say "Text", while its caption and delete
// question say "Document".
const FormTexts kForms[] = {
    {Kind::Picture, "Add and Maintain Picture Information", 512, 782, "Holiday", "Picture",
     "  Picture Path cannot be Found. ", "Do You want to Delete Picture Information - ", RememberChoice::OnClick},
    {Kind::Video, "Add and Maintain Video Information", 470, 770, "Clips", "Video", "Video Path cannot be Found. ",
     "Do You want to Delete Video Information - ", RememberChoice::Never},
    {Kind::Music, "Add and Maintain Music Information", 484, 800, "Tunes", "Music", "Music Path cannot be Found. ",
     "Do You want to Delete Music Information - ", RememberChoice::Never},
    {Kind::Sound, "Add and Maintain Sound Information", 503, 770, "Noises", "Sound", "Sound Path cannot be Found. ",
     "Do You want to Delete Sound Information - ", RememberChoice::OnDoubleClick},
    {Kind::Document, "Add and Maintain Document Information", 480, 800, "Papers", "Text",
     "Text Path cannot be Found. ", "Do You want to Delete Document Information - ", RememberChoice::OnClick},
};

const FormTexts& textsOf(Kind k) {
  for (const FormTexts& f : kForms)
    if (f.kind == k) return f;
  // Reached only for a kind without a row in kForms. The five kinds the suite runs with each have
  // one.
  return kForms[0];
}

// The priority texts with their exact spacing, highest first.
const QStringList kPriorities = {"10 - Extremely Valuable", "  9 - Very Valuable",     "  8 - Considerable Value",
                                 "  7 - Valuable",          "  6 - Not so Valuable",   "  5 - Of Little Value",
                                 "  4 - Keep",              "  3 - Keep but seldom use", "  2 - Need to Delete",
                                 "  1 - Must GO"};

// The fixture base is built first, so the catalogue is open before these members exist. kind has
// to stay declared ahead of item and texts, which are initialised from it.
class RecordFormTest : public RecordFormFixture, public ::testing::TestWithParam<Kind> {
 protected:
  Kind kind = GetParam();
  const ItemKind& item = KindOf(kind);
  const FormTexts& texts = textsOf(kind);
};

// Runs each TEST_P five times. The last argument names the runs after the kind's form variable;
// gtest requires such names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, RecordFormTest,
                         ::testing::Values(Kind::Picture, Kind::Video, Kind::Music, Kind::Sound, Kind::Document),
                         [](const auto& p) { return RecordFormKindOf(p.param).variable; });

// The two groups go in as "Zoo" then "alpha", and the new record must take "alpha". That shows the
// group list sorted without regard to case: both insertion order and plain character order, where
// capitals come before small letters, would put "Zoo" first.
TEST_P(RecordFormTest, EmptyTableStartsANewRecordWithTheFirstEntries) {
  addGroup(QStringLiteral("Zoo"));
  addGroup(QStringLiteral("alpha"));
  TRecordForm form(kind);
  form.show();
  db::DataSet& ds = *form.ADODataSet1;
  ASSERT_EQ(ds.state(), db::DataSetState::Insert);
  EXPECT_EQ(form.size(), sizeOnScreen(&form, QSize(texts.width, texts.height)));
  EXPECT_EQ(form.windowTitle(), QString::fromLatin1(texts.caption));
  EXPECT_EQ(form.DBEdit1->text(), QString::fromLatin1(texts.currentList));
  EXPECT_EQ(ds.asString(item.itemNameField), QStringLiteral(" "));
  EXPECT_EQ(ds.asString(item.itemGroupField), QStringLiteral("alpha"));
  EXPECT_EQ(ds.asString(FileType),
            kind == Kind::Document ? QStringLiteral("  1 - Must GO") : QStringLiteral("10 - Extremely Valuable"));
  EXPECT_TRUE(form.RecordsChanged);
  // Cancel drops the new record, so the table stays empty. Closing still asks for one reload of
  // this kind's tree, although nothing was stored.
  form.TCancelBtnClick();
  form.close();
  EXPECT_EQ(loadersStarted, std::vector<Kind>{kind});
  EXPECT_EQ(count(kind), 0);
}

// The new record an empty table starts with is not the user's: closing the
// form and showing it again must not store it blank.
TEST_P(RecordFormTest, UntouchedNewRecordIsNeverStored) {
  TRecordForm form(kind);
  form.show();
  ASSERT_EQ(form.ADODataSet1->state(), db::DataSetState::Insert);
  form.close();
  // Showing the same form object again covers its reuse: a blank record left pending by the first
  // close would be written here or by the second close.
  form.show();
  form.close();
  EXPECT_EQ(count(kind), 0);
}

// Takes one form through a whole session: it opens on an existing record, adds a second with a
// file behind it, edits that one, finds the first again and deletes it. The table goes from one
// row to two and back to one.
TEST_P(RecordFormTest, AddSaveEditFindAndDelete) {
  addGroup(QStringLiteral("Family"));
  addItem(kind, QStringLiteral("L"), QStringLiteral("Beta"));
  const QDateTime mtime(QDate(2010, 12, 31), QTime(14, 5, 9));
  const QString path = makeFile(QStringLiteral("Gamma.dat"), "12345", mtime);
  TRecordForm form(kind);
  form.show();
  db::DataSet& ds = *form.ADODataSet1;
  // With a row in the table the form opens on it in Edit, with RecordsChanged still down. Compare
  // the empty table, where it opens in Insert with the flag raised.
  ASSERT_EQ(ds.state(), db::DataSetState::Edit);
  EXPECT_FALSE(form.RecordsChanged);

  form.TAddBtnClick();
  type(form.DBEdit2, QStringLiteral("Gamma"));
  type(form.DBEdit4, QStringLiteral("Third"));
  type(form.DBEdit3, path);
  form.TSaveBtnClick();
  ASSERT_TRUE(notes->messages.empty()) << notes->messages[0].text.toStdString();
  ASSERT_EQ(count(kind), 2);
  EXPECT_EQ(ds.state(), db::DataSetState::Edit);
  const qint64 id = ds.id();
  EXPECT_EQ(column(kind, id, item.itemListField).toString(), QString::fromLatin1(texts.currentList));
  EXPECT_EQ(column(kind, id, item.itemFileNameField).toString(), QStringLiteral("Gamma.dat"));
  // Nobody chose a group: "Family" is the only one there is, so it is the first entry and becomes
  // the new record's default.
  EXPECT_EQ(column(kind, id, item.itemGroupField).toString(), QStringLiteral("Family"));
  EXPECT_EQ(column(kind, id, item.itemSizeField).toLongLong(), 5);
  EXPECT_EQ(ds.asDateTime(QStringLiteral("DateCreated")), mtime);
  // The text form of the date is year, month and day run together, then a twelve-hour time without
  // a leading zero and a letter for the half of the day: 14:05:09 on 31 December 2010 becomes
  // "20101231 2:05:09 P".
  EXPECT_EQ(column(kind, id, QStringLiteral("SDateCreated")).toString(), QStringLiteral("20101231 2:05:09 P"));
  // The stamp is taken from the clock during the save, so it is compared with a minute's allowance
  // and not for equality.
  EXPECT_TRUE(ds.asDateTime(item.itemLastUpdatedField).secsTo(QDateTime::currentDateTime()) < 60);

  // A change typed into an editor reaches the table with Save.
  type(form.DBEdit5, QStringLiteral("word"));
  form.TSaveBtnClick();
  EXPECT_EQ(column(kind, id, item.itemSearchField).toString(), QStringLiteral("word"));

  form.TFindBtnClick();
  EXPECT_TRUE(form.Edit2->isVisible());
  // The start of a name is enough to find it. Document and Sound get "bE", so their search must
  // ignore case to reach "Beta"; the other kinds get the exact case, and nothing here depends on
  // how they treat a different one.
  form.Edit2->setText(kind == Kind::Document || kind == Kind::Sound ? QStringLiteral("bE") : QStringLiteral("Be"));
  QTest::keyClick(form.Edit2, Qt::Key_Return);
  EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("Beta"));
  EXPECT_EQ(form.DBGrid1->currentIndex().row(), form.GridModel->currentRow());

  notes->answers.push_back(notices::Answer::Yes);
  form.TDeleteBtnClick();
  ASSERT_FALSE(notes->messages.empty());
  // The question ends with the current record's name. "Beta ?" therefore also proves that Find
  // moved the data set and not just the text in the editor.
  EXPECT_EQ(notes->messages.back().text, QString::fromLatin1(texts.deleteQuestion) + QStringLiteral("Beta ?"));
  EXPECT_EQ(count(kind), 1);
  form.close();
  // One reload on closing covers both the added and the deleted record.
  EXPECT_EQ(loadersStarted, std::vector<Kind>{kind});
}

// A changed name alone does not count as a change of records, so closing asks for no reload. The
// row gets the path of an existing file because Save would otherwise stop at the missing file
// message.
TEST_P(RecordFormTest, EditAndSaveDoesNotReloadTheTree) {
  const QString path = makeFile(QStringLiteral("a.dat"), "x");
  const qint64 id = addItem(kind, QStringLiteral("L"), QStringLiteral("Alpha"), path);
  TRecordForm form(kind);
  form.show();
  type(form.DBEdit2, QStringLiteral("Renamed"));
  form.TSaveBtnClick();
  EXPECT_TRUE(notes->messages.empty());
  EXPECT_EQ(column(kind, id, item.itemNameField).toString(), QStringLiteral("Renamed"));
  form.close();
  EXPECT_TRUE(loadersStarted.empty());
}

// The edits take no more than their column holds; a longer text that came
// another way (a chosen file's name or path) is refused naming the field
// and its width, and stays to be corrected.
TEST_P(RecordFormTest, TextsLongerThanTheirColumnAreStoppedOrRefusedByName) {
  const QString path = makeFile(QStringLiteral("a.dat"), "x");
  TRecordForm form(kind);
  form.show();  // empty table: a new record
  const QString longName(60, QLatin1Char('n'));
  type(form.DBEdit2, longName);
  EXPECT_EQ(form.DBEdit2->text(), longName.left(50));
  type(form.DBEdit5, longName);
  EXPECT_EQ(form.DBEdit5->text(), longName.left(50));
  // The box already holds text. Selecting it makes the keystrokes replace it, so that the 50
  // characters left are all from longName.
  form.GroupBox->lineEdit()->selectAll();
  QTest::keyClicks(form.GroupBox->lineEdit(), longName);
  EXPECT_EQ(form.GroupBox->currentText(), longName.left(50));
  // Description and path are filled in properly so that the blank and missing file checks pass.
  // The name's width is then the only reason left to refuse the save, and exactly one message is
  // expected.
  type(form.DBEdit4, QStringLiteral("d"));
  type(form.DBEdit3, path);

  // Writing through the Binder goes past the editor's own limit of 50, which leaves all 60
  // characters in the record. refresh() then has to show them uncut, so that the user sees what
  // was refused.
  ASSERT_TRUE(form.Binder->write(form.DBEdit2, longName));  // as the path field's file chooser writes
  form.Binder->refresh();
  form.TSaveBtnClick();
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_EQ(notes->messages[0].caption, notices::ErrorCaption);
  EXPECT_TRUE(notes->messages[0].text.contains(item.itemNameField) && notes->messages[0].text.contains("50"))
      << notes->messages[0].text.toStdString();
  // The refused record stays in Insert with its text, which is why the shorter name below can be
  // saved without pressing Add again.
  EXPECT_EQ(form.ADODataSet1->state(), db::DataSetState::Insert);
  EXPECT_TRUE(form.DBEdit2->text() == longName);  // shown whole, not cut
  EXPECT_EQ(count(kind), 0);
  // Corrected, the same record saves.
  type(form.DBEdit2, QStringLiteral("short"));
  form.TSaveBtnClick();
  EXPECT_EQ(count(kind), 1);
}

// Cut and Paste work on the editor that has the focus, hence the setFocus calls. The list name in
// DBEdit1 is not editable: Cut must neither clear it nor touch the clipboard, and Paste must not
// put "clip" into it. The description takes both, and the data set has to follow the editor at
// once, without a save.
TEST_P(RecordFormTest, CutAndPasteChangeOnlyEditableFields) {
  addItem(kind, QStringLiteral("MyList"), QStringLiteral("Alpha"));
  TRecordForm form(kind);
  form.show();
  db::DataSet& ds = *form.ADODataSet1;
  QApplication::clipboard()->setText(QStringLiteral("clip"));
  form.DBEdit1->setFocus();
  form.Cut1Click();
  form.Paste1Click();
  EXPECT_EQ(ds.asString(item.itemListField), QStringLiteral("MyList"));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("clip"));

  form.DBEdit4->setFocus();
  form.Cut1Click();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Alpha desc"));
  EXPECT_EQ(ds.asString(item.itemDescField), QString());
  EXPECT_EQ(form.DBEdit4->text(), QString());
  form.Paste1Click();
  EXPECT_EQ(ds.asString(item.itemDescField), QStringLiteral("Alpha desc"));
}

// The row's file does not exist, yet each blank field gives exactly one message. The blank check
// therefore ends the save before the file is looked for. Three blanks count as blank, and the
// focus goes to the field at fault.
TEST_P(RecordFormTest, ChecksBeforeSave) {
  const qint64 id = addItem(kind, QStringLiteral("L"), QStringLiteral("Alpha"), QStringLiteral("/no/such/file.x"));
  TRecordForm form(kind);
  form.show();
  struct Case {
    QLineEdit* edit;
    const char* what;
  };
  for (const Case& c : {Case{form.DBEdit2, "Name"}, Case{form.DBEdit4, "Description"}, Case{form.DBEdit3, "Path"}}) {
    const QString before = c.edit->text();
    type(c.edit, QStringLiteral("   "));
    notes->messages.clear();
    form.TSaveBtnClick();
    ASSERT_EQ(notes->messages.size(), 1u) << c.what;
    EXPECT_EQ(notes->messages[0].text,
              QStringLiteral("%1 %2 cannot be Blank. ").arg(QString::fromLatin1(texts.word), QString::fromLatin1(c.what)));
    EXPECT_EQ(notes->messages[0].caption, notices::ErrorCaption);
    EXPECT_EQ(form.focusWidget(), c.edit);
    // Puts the old text back, so that the next round has only its own field blank.
    type(c.edit, before);
  }
  // The file is missing: only the picture form offers to save anyway.
  notes->messages.clear();
  // Queued for each kind, but only the picture form asks a question and uses it. With No the save
  // is given up and the record stays in Edit.
  notes->answers.push_back(notices::Answer::No);
  form.TSaveBtnClick();
  EXPECT_EQ(notes->messages[0].text, QString::fromLatin1(texts.notFound));
  EXPECT_EQ(notes->messages.size(), kind == Kind::Picture ? 2u : 1u);
  EXPECT_EQ(form.ADODataSet1->state(), db::DataSetState::Edit);
  if (kind == Kind::Picture) {
    EXPECT_EQ(notes->messages[1].text, QStringLiteral("  Do you want to Save Anyway? "));
    // With Yes the record is stored although there is no file to read. DateCreated stays null,
    // while the file name still comes from the path alone: "/no/such/file.x" gives "file.x".
    notes->answers.push_back(notices::Answer::Yes);
    type(form.DBEdit5, QStringLiteral("kept"));
    form.TSaveBtnClick();
    EXPECT_EQ(column(kind, id, item.itemSearchField).toString(), QStringLiteral("kept"));
    EXPECT_TRUE(column(kind, id, QStringLiteral("DateCreated")).isNull());
    EXPECT_EQ(column(kind, id, item.itemFileNameField).toString(), QStringLiteral("file.x"));
  }
}

// The bar shows the record number as a share of the count. With four records the second gives 50
// and the third 75. The first is a special case: on opening and after First the bar stands at 0,
// but stepping back to the same record with Previous gives its share, 25.
TEST_P(RecordFormTest, ProgressFollowsTheRecordNumber) {
  for (const char* n : {"a", "b", "c", "d"}) addItem(kind, QStringLiteral("L"), QString::fromLatin1(n));
  TRecordForm form(kind);
  form.show();
  EXPECT_EQ(form.TProgressFill1->value(), 0);
  form.TNextBtnClick();
  EXPECT_EQ(form.TProgressFill1->value(), 50);
  form.TNextBtnClick();
  EXPECT_EQ(form.TProgressFill1->value(), 75);
  form.TFirstBtnClick();
  EXPECT_EQ(form.TProgressFill1->value(), 0);
  form.TNextBtnClick();
  form.TPreviousBtnClick();
  EXPECT_EQ(form.TProgressFill1->value(), 25);
  // A grid click moves the record too.
  form.DBGrid1->setCurrentIndex(form.GridModel->index(3, 1));
  // Grid rows count from 0, so row 3 is the fourth record.
  EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("d"));
}

// "b" is inserted before "a", so it has the lower ID but comes second by name. The two orders
// therefore give different positions, and the record number shows which one is in force.
TEST_P(RecordFormTest, LocateById) {
  const qint64 b = addItem(kind, QStringLiteral("L"), QStringLiteral("b"));
  addItem(kind, QStringLiteral("L"), QStringLiteral("a"));
  TRecordForm form(kind);
  form.show();
  db::DataSet& ds = *form.ADODataSet1;
  ds.next();
  ASSERT_EQ(ds.state(), db::DataSetState::Browse);
  // No row has this ID. A failed search has to leave everything alone: the record, the Browse
  // state and the ordinary sort order.
  form.LocateById(b + 100);
  EXPECT_EQ(ds.asString(item.itemNameField), QStringLiteral("b"));
  EXPECT_EQ(ds.state(), db::DataSetState::Browse);
  EXPECT_EQ(ds.indexFieldNames(), item.itemIndexFieldNames);
  // Moves to "a", so that finding "b" needs a real move.
  ds.first();
  form.LocateById(b);
  EXPECT_EQ(ds.id(), b);
  // A successful search switches the data set to ID order, where "b" is first because it was
  // inserted first, and puts the record into Edit.
  EXPECT_EQ(ds.recNo(), 1);  // ordered by ID now
  EXPECT_EQ(ds.indexFieldNames(), QStringLiteral("ID"));
  EXPECT_EQ(ds.state(), db::DataSetState::Edit);
}

TEST_P(RecordFormTest, RemembersGroupAndPriorityAsTheKindDoes) {
  addGroup(QStringLiteral("A"));
  addGroup(QStringLiteral("B"));
  addItem(kind, QStringLiteral("L"), QStringLiteral("x"));
  TRecordForm form(kind);
  form.show();
  // The signals are emitted by hand and stand for a user's single click on an entry. Index 1 is
  // group "B"; index 4 is the fifth priority.
  emit form.GroupBox->activated(1);
  emit form.PriorityBox->activated(4);
  form.TAddBtnClick();
  const bool byClick = texts.remember == RememberChoice::OnClick;
  // The document form lists the priorities lowest first.
  const QString firstPriority = kind == Kind::Document ? QStringLiteral("  1 - Must GO") : kPriorities.first();
  // Counting five from the top gives 10, 9, 8, 7, 6, and counting five from the bottom gives 1, 2,
  // 3, 4, 5. The same index therefore means "6 - Not so Valuable" on four forms and "5 - Of Little
  // Value" on the document form.
  const QString fifth = kind == Kind::Document ? QStringLiteral("  5 - Of Little Value")
                                               : QStringLiteral("  6 - Not so Valuable");
  EXPECT_EQ(form.ADODataSet1->asString(item.itemGroupField), byClick ? QStringLiteral("B") : QStringLiteral("A"));
  EXPECT_EQ(form.ADODataSet1->asString(FileType), byClick ? fifth : firstPriority);
  form.TCancelBtnClick();

  // Setting the index from code does not emit activated, so this alone is no choice by the user.
  // The double click that follows is what the sound form remembers; the kinds that remember a
  // click still hold "B" from before.
  form.GroupBox->setCurrentIndex(1);
  QTest::mouseDClick(form.GroupBox->lineEdit(), Qt::LeftButton);
  form.TAddBtnClick();
  const bool remembered = texts.remember != RememberChoice::Never;
  // Only the kinds that remember nothing, Video and Music, go back to the first group here.
  EXPECT_EQ(form.ADODataSet1->asString(item.itemGroupField), remembered ? QStringLiteral("B") : QStringLiteral("A"));
  form.TCancelBtnClick();

  // A new showing forgets the choice.
  form.close();
  form.show();
  form.TAddBtnClick();
  EXPECT_EQ(form.ADODataSet1->asString(item.itemGroupField), QStringLiteral("A"));
  EXPECT_EQ(form.ADODataSet1->asString(FileType), firstPriority);
}

// The stored priority must come up as it is, not be replaced by one of the form's usual entries.
TEST_P(RecordFormTest, AutomaticPriorityIsShownUnchanged) {
  addItem(kind, QStringLiteral("L"), QStringLiteral("x"), QStringLiteral("p"), AutomaticPriority);
  TRecordForm form(kind);
  form.show();
  EXPECT_EQ(form.PriorityBox->currentText(), AutomaticPriority);
}

// Appending through the data set gives other defaults than the Add button: NewRecordPriority and
// AppGlobals.CurrentGroup in place of the first entries of the two boxes. The caller sets just the
// name and path; post() itself fills in the file name, "Added.bin", and the size, 3 bytes for
// "abc".
TEST_P(RecordFormTest, OtherWindowsAppendThroughTheDataSet) {
  addItem(kind, QStringLiteral("L"), QStringLiteral("x"));
  const QString path = makeFile(QStringLiteral("Added.bin"), "abc");
  TRecordForm form(kind);
  form.show();
  db::DataSet& ds = *form.ADODataSet1;
  ASSERT_TRUE(ds.append());
  EXPECT_EQ(ds.asString(FileType), NewRecordPriority);
  EXPECT_EQ(ds.asString(item.itemGroupField), AppGlobals.CurrentGroup);
  EXPECT_TRUE(form.RecordsChanged);
  ds.setValue(item.itemNameField, QStringLiteral("Added"));
  ds.setValue(item.itemPathField, path);
  EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("Added"));  // the editors follow the caller's values
  ASSERT_TRUE(ds.post());
  EXPECT_EQ(column(kind, ds.id(), item.itemFileNameField).toString(), QStringLiteral("Added.bin"));
  EXPECT_EQ(column(kind, ds.id(), item.itemSizeField).toLongLong(), 3);
}

// Two programs on one catalogue: a save keeps what the other program changed
// in fields this user left alone, and refuses to overwrite a field both
// changed, keeping the user's text until Cancel shows the other value.
TEST_P(RecordFormTest, SavingOverAnotherProgramsChangeIsRefused) {
  const QString path = makeFile(QStringLiteral("a.dat"), "x");
  const qint64 id = addItem(kind, QStringLiteral("L"), QStringLiteral("Alpha"), path);
  TRecordForm form(kind);
  form.show();
  OtherProgram other(folder.catalog());
  // Changes one column through the other program, outside the form's data set. The value is set
  // into the SQL between single quotes, so it must not contain one. The first arg() fills the
  // three texts together and the second the ID, so a percent sign in a text cannot be taken for a
  // place marker of the others.
  const auto otherSets = [&](const QString& field, const char* value) {
    ASSERT_TRUE(other.run(QStringLiteral("UPDATE \"%1\" SET \"%2\" = '%3' WHERE ID = %4;")
                              .arg(item.itemTable, field, QString::fromLatin1(value))
                              .arg(id)))
        << other.errors.toStdString();
  };

  // First case: the two changes touch different columns, so both must survive. A save that wrote
  // the whole row back would put the old search word over "their word".
  otherSets(item.itemSearchField, "their word");
  type(form.DBEdit4, QStringLiteral("mine"));
  QTest::mouseClick(form.TSaveBtn, Qt::LeftButton);
  ASSERT_TRUE(notes->messages.empty()) << notes->messages[0].text.toStdString();
  EXPECT_EQ(column(kind, id, item.itemDescField).toString(), QStringLiteral("mine"));
  EXPECT_EQ(column(kind, id, item.itemSearchField).toString(), QStringLiteral("their word"));

  // Second case: both change the description. The form last knew it as "mine", the table now holds
  // "theirs", and the user's text is "mine again", so saving would lose the other program's value.
  type(form.DBEdit4, QStringLiteral("mine again"));
  otherSets(item.itemDescField, "theirs");
  QTest::mouseClick(form.TSaveBtn, Qt::LeftButton);
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_EQ(notes->messages[0].caption, notices::ErrorCaption);
  EXPECT_TRUE(notes->messages[0].text.contains(QStringLiteral("another program has changed it since it was read")))
      << notes->messages[0].text.toStdString();
  EXPECT_EQ(form.ADODataSet1->state(), db::DataSetState::Edit);
  EXPECT_EQ(form.DBEdit4->text(), QStringLiteral("mine again"));
  EXPECT_EQ(column(kind, id, item.itemDescField).toString(), QStringLiteral("theirs"));

  // Cancel reads the row again, so the next save is compared with "theirs" and goes through. The
  // message count below stays at 1, which shows that no second refusal came.
  QTest::mouseClick(form.TCancelBtn, Qt::LeftButton);
  EXPECT_EQ(form.DBEdit4->text(), QStringLiteral("theirs"));
  type(form.DBEdit4, QStringLiteral("mine at last"));
  QTest::mouseClick(form.TSaveBtn, Qt::LeftButton);
  EXPECT_EQ(notes->messages.size(), 1u);
  EXPECT_EQ(column(kind, id, item.itemDescField).toString(), QStringLiteral("mine at last"));
}

// The form as the program's windows reach it: shown through the registry's
// openers (menu items, the Add command, the tree's Info buttons, the bulk
// add), by the kind's form variable.
TRecordForm*& formVariable(Kind k) {
  // Returns the variable itself by reference and not the form it points to, so that a caller can
  // set it and clear it later. Document leaves the switch for the final return, which gives the
  // function a result on every path.
  switch (k) {
    case Kind::Picture: return PictInfo1;
    case Kind::Video: return VidInfo1;
    case Kind::Music: return MusInfo1;
    case Kind::Sound: return SndInfo1;
    case Kind::Document: break;
  }
  return DocInfo1;
}

// Makes a test's own form the one that window requests reach for its kind, for as long as this
// object lives. Declare it after the form: it is then destroyed first and clears the variable
// while the form still exists, so no later request can reach a form that is gone.
class ReachedByRequests {
 public:
  explicit ReachedByRequests(TRecordForm& form) : variable_(formVariable(form.kindInfo().kind)) {
    variable_ = &form;
    RegisterCatalogueWindows();
  }
  ~ReachedByRequests() { variable_ = nullptr; }

 private:
  TRecordForm*& variable_;
};

// The names the grid lists, top to bottom (a record being added included).
QStringList gridNames(const TRecordForm& form) {
  // The name column is found by its field, because its position can differ between kinds. The
  // offset into the model's column list then serves as the column number in the view.
  const auto& columns = form.GridModel->columns();
  const auto name = std::find_if(columns.begin(), columns.end(),
                                 [&](const ModelColumn& c) { return c.field == form.itemKind().itemNameField; });
  QStringList out;
  // Without a name column the result is an empty list, so the comparison in the calling test fails
  // instead of the loop reading a column that is not there.
  if (name == columns.end()) return out;
  const QAbstractItemModel* model = form.DBGrid1->model();
  for (int r = 0; r < model->rowCount(); ++r) out << model->index(r, int(name - columns.begin())).data().toString();
  return out;
}

// Each time the form is asked for while it is up (a menu item, Add, the
// tree's buttons) it lists what the catalogue holds now and keeps its
// record; records the bulk add reports make the first of them current.
TEST_P(RecordFormTest, AskedForAgainItListsWhatTheCatalogueHoldsNow) {
  addItem(kind, QStringLiteral("L"), QStringLiteral("Alpha"));
  const qint64 charlie = addItem(kind, QStringLiteral("L"), QStringLiteral("Charlie"));
  TRecordForm form(kind);
  ReachedByRequests reached(form);
  ASSERT_EQ(windows::open(windows::RecordFormRequest{kind, std::nullopt}), &form);
  QTest::mouseClick(form.TNextBtn, Qt::LeftButton);
  ASSERT_EQ(form.ADODataSet1->id(), charlie);

  // "Bravo" sorts between the other two and pushes "Charlie" from row 1 to row 2. A form that kept
  // its row number would land on "Bravo", so it has to find its record again by ID.
  addItem(kind, QStringLiteral("L"), QStringLiteral("Bravo"));  // by another part of the program
  EXPECT_EQ(windows::open(windows::RecordFormRequest{kind, std::nullopt}), &form);
  EXPECT_EQ(gridNames(form), QStringList({"Alpha", "Bravo", "Charlie"}));
  EXPECT_EQ(form.ADODataSet1->id(), charlie);
  EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("Charlie"));
  EXPECT_EQ(form.DBGrid1->currentIndex().row(), 2);

  // "Able" is added after "Delta" but sorts to the top. The record to become current is the one
  // whose ID the request carries, the first added, and not the first in the grid. With five names
  // in order, "Delta" is at row 4.
  const qint64 delta = addItem(kind, QStringLiteral("L"), QStringLiteral("Delta"));
  addItem(kind, QStringLiteral("L"), QStringLiteral("Able"));
  windows::open(windows::RecordsAddedRequest{kind, delta});
  EXPECT_EQ(gridNames(form), QStringList({"Able", "Alpha", "Bravo", "Charlie", "Delta"}));
  EXPECT_EQ(form.ADODataSet1->id(), delta);
  EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("Delta"));
  EXPECT_EQ(form.DBGrid1->currentIndex().row(), 4);
  QTest::mouseClick(form.TPreviousBtn, Qt::LeftButton);
  EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("Charlie"));
  EXPECT_TRUE(notes->messages.empty());
}

// On an empty table the form starts a new record by itself; records added
// meanwhile take its place, the first of them current and ready to edit,
// and nothing blank is stored.
TEST_P(RecordFormTest, RecordsAddedMeanwhileReplaceTheBlankRecordOfAnEmptyTable) {
  TRecordForm form(kind);
  ReachedByRequests reached(form);
  windows::open(windows::RecordFormRequest{kind, std::nullopt});
  ASSERT_EQ(form.ADODataSet1->state(), db::DataSetState::Insert);
  // The new record is listed too, and its name is the single blank that new records start with.
  ASSERT_EQ(gridNames(form), QStringList{" "});

  // Added first but second by name, so the right record is at row 1. A form that simply went to
  // the top would show "Xray".
  const qint64 first = addItem(kind, QStringLiteral("L"), QStringLiteral("Yankee"));
  addItem(kind, QStringLiteral("L"), QStringLiteral("Xray"));
  windows::open(windows::RecordsAddedRequest{kind, first});
  EXPECT_EQ(gridNames(form), QStringList({"Xray", "Yankee"}));
  EXPECT_EQ(form.ADODataSet1->id(), first);
  EXPECT_EQ(form.ADODataSet1->state(), db::DataSetState::Edit);
  EXPECT_EQ(form.DBGrid1->currentIndex().row(), 1);
  // Closing writes pending edits, so a blank record still waiting would turn up as a third row in
  // the count.
  form.close();
  EXPECT_EQ(count(kind), 2);
}

// What the user typed is never read over: in edit mode and in a new
// record the form keeps it; once it is saved or cancelled the form lists
// what was added meanwhile, the user's record still current.
TEST_P(RecordFormTest, TypedTextIsKeptAndTheRowsAreReadOnceItIsSavedOrCancelled) {
  const QString path = makeFile(QStringLiteral("alpha.dat"), "x");
  const qint64 alpha = addItem(kind, QStringLiteral("L"), QStringLiteral("Alpha"), path);
  TRecordForm form(kind);
  ReachedByRequests reached(form);
  windows::open(windows::RecordFormRequest{kind, std::nullopt});
  db::DataSet& ds = *form.ADODataSet1;

  // Leaves an edit pending before the two requests arrive. Neither may re-read the rows or move to
  // "Bravo", so the grid goes on listing "Alpha" alone even though the table already holds both.
  type(form.DBEdit5, QStringLiteral("typed"));
  const qint64 bravo = addItem(kind, QStringLiteral("L"), QStringLiteral("Bravo"));
  windows::open(windows::RecordFormRequest{kind, std::nullopt});
  windows::open(windows::RecordsAddedRequest{kind, bravo});
  EXPECT_EQ(form.DBEdit5->text(), QStringLiteral("typed"));
  EXPECT_EQ(ds.state(), db::DataSetState::Edit);
  EXPECT_EQ(ds.id(), alpha);
  EXPECT_EQ(gridNames(form), QStringList{"Alpha"});
  QTest::mouseClick(form.TSaveBtn, Qt::LeftButton);
  ASSERT_TRUE(notes->messages.empty()) << notes->messages[0].text.toStdString();
  EXPECT_EQ(column(kind, alpha, item.itemSearchField).toString(), QStringLiteral("typed"));
  // The rows are allowed to be read after the click has returned, so the test polls with a limit
  // instead of comparing straight away.
  EXPECT_TRUE(waitUntil([&] { return gridNames(form) == QStringList({"Alpha", "Bravo"}); }, 5000))
      << gridNames(form).join('|').toStdString();
  EXPECT_EQ(ds.id(), alpha);
  EXPECT_EQ(ds.state(), db::DataSetState::Edit);

  // A new record, its name not typed yet.
  QTest::mouseClick(form.TAddBtn, Qt::LeftButton);
  // Only the description is typed, so the name is still one blank. That is how the unsaved record
  // appears in the grid, as the last row and not in its place by name.
  type(form.DBEdit4, QStringLiteral("new one"));
  const qint64 charlie = addItem(kind, QStringLiteral("L"), QStringLiteral("Charlie"));
  windows::open(windows::RecordFormRequest{kind, std::nullopt});
  windows::open(windows::RecordsAddedRequest{kind, charlie});
  EXPECT_EQ(ds.state(), db::DataSetState::Insert);
  EXPECT_EQ(form.DBEdit4->text(), QStringLiteral("new one"));
  EXPECT_EQ(gridNames(form), QStringList({"Alpha", "Bravo", " "}));
  QTest::mouseClick(form.TCancelBtn, Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return gridNames(form) == QStringList({"Alpha", "Bravo", "Charlie"}); }, 5000))
      << gridNames(form).join('|').toStdString();
  // Cancelling the new record returns to the one that was current before Add. The count below is
  // 3, the rows added by SQL, so nothing of the cancelled record was stored.
  EXPECT_EQ(ds.id(), alpha);
  EXPECT_EQ(count(kind), 3);
}

TEST(RecordFormPaths, FileNameIsTheTextAfterTheLastSeparator) {
  // Both kinds of slash separate, on whichever platform the test runs, and the later one decides:
  // "a\b/c.png" gives "c.png". A path ending in a separator and an empty path both give an empty
  // name.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Photos\\Beach.jpg", "Beach.jpg"}, {"Beach.jpg", "Beach.jpg"}, {"C:\\Photos\\", ""},
      {"/home/u/Beach.jpg", "Beach.jpg"},     {"/home/u/", ""},           {"a\\b/c.png", "c.png"},
      {"", ""},
  };
  for (const auto& [path, name] : cases)
    EXPECT_EQ(FileNameOfPath(QString::fromLatin1(path)), QString::fromLatin1(name)) << path;
}

// For tests that concern a single kind or choose the kinds themselves, so they run once and not
// five times.
class RecordFormSingle : public RecordFormFixture, public ::testing::Test {};

TEST_F(RecordFormSingle, MovingOffAnEditedRecordSavesAndStampsWithoutChecks) {
  const QDateTime mtime(QDate(2020, 1, 2), QTime(3, 4, 5));
  const QString path = makeFile(QStringLiteral("v.avi"), "1234", mtime);
  const qint64 id = addItem(Kind::Video, QStringLiteral("L"), QStringLiteral("a"));
  addItem(Kind::Video, QStringLiteral("L"), QStringLiteral("b"));
  TRecordForm form(Kind::Video);
  form.show();
  type(form.DBEdit4, QStringLiteral(" "));  // would fail the checks
  type(form.DBEdit3, path);
  // Moving to the next record posts the edited one without the checks Save makes: the blank
  // description is stored and no message appears. The stamping still happens, giving "v.avi" and 4
  // bytes.
  form.TNextBtnClick();
  EXPECT_TRUE(notes->messages.empty());
  EXPECT_EQ(column(Kind::Video, id, QStringLiteral("VideoDesc")).toString(), QStringLiteral(" "));
  EXPECT_EQ(column(Kind::Video, id, QStringLiteral("VideoFileName")).toString(), QStringLiteral("v.avi"));
  EXPECT_EQ(column(Kind::Video, id, QStringLiteral("FileSize")).toLongLong(), 4);
}

// A new record's texts start as one blank. Clicking into a field and typing
// replaces that blank, so the name and the path are what was typed; and a
// path with blanks around it still finds its file, stamped and stored bare.
TEST_F(RecordFormSingle, ClickingIntoANewRecordAndTypingReplacesTheBlank) {
  const QDateTime mtime(QDate(2021, 5, 6), QTime(7, 8, 9));
  const QString path = makeFile(QStringLiteral("beach.jpg"), "12345", mtime);
  TRecordForm form(Kind::Picture);
  form.show();
  // Keyboard focus is only given inside an active window, so the test waits for activation before
  // it clicks into the editors.
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_EQ(form.ADODataSet1->state(), db::DataSetState::Insert);
  const std::pair<QLineEdit*, QString> typed[] = {
      {form.DBEdit2, QStringLiteral("Beach")}, {form.DBEdit3, path},
      {form.DBEdit4, QStringLiteral("Sand")},  {form.DBEdit5, QStringLiteral("sea")}};
  for (const auto& [edit, text] : typed) {
    ASSERT_EQ(edit->text(), QStringLiteral(" "));
    // The click lands after the blank, as a user's click into the field does.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
    QTest::keyClicks(edit, text);
    EXPECT_TRUE(edit->text() == text) << edit->text().toStdString();
  }
  form.TSaveBtnClick();
  EXPECT_TRUE(notes->messages.empty()) << notes->messages[0].text.toStdString();
  ASSERT_EQ(count(Kind::Picture), 1);
  const qint64 id = form.ADODataSet1->id();
  EXPECT_EQ(column(Kind::Picture, id, QStringLiteral("PictureName")).toString(), QStringLiteral("Beach"));

  // Blanks around an existing file's path: found, stamped, stored without them.
  const QString other = makeFile(QStringLiteral("dunes.jpg"), "123", mtime);
  // One blank before the path and two after it. The file must still be found, and the path has to
  // be stored without them, so that it equals the file's real path.
  type(form.DBEdit3, QStringLiteral(" ") + other + QStringLiteral("  "));
  form.TSaveBtnClick();
  EXPECT_TRUE(notes->messages.empty()) << notes->messages[0].text.toStdString();
  EXPECT_EQ(column(Kind::Picture, id, QStringLiteral("PictPathName")).toString(), other);
  EXPECT_EQ(column(Kind::Picture, id, QStringLiteral("PictFileName")).toString(), QStringLiteral("dunes.jpg"));
  EXPECT_EQ(column(Kind::Picture, id, QStringLiteral("PictureSize")).toLongLong(), 3);
}

// Add keeps the focus in the name editor, which had it before the blank
// arrived: typing straight away replaces the blank all the same.
TEST_F(RecordFormSingle, TypingRightAfterAddReplacesTheBlank) {
  addItem(Kind::Picture, QStringLiteral("Holiday"), QStringLiteral("Beach"));
  TRecordForm form(Kind::Picture);
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // The editor has the focus before Add is pressed, so no focus change follows the arrival of the
  // blank. A form that selected the text only when the editor gained the focus would end up with
  // the blank still in front of "Sunset".
  form.DBEdit2->setFocus();
  ASSERT_TRUE(form.DBEdit2->hasFocus());
  form.TAddBtnClick();
  ASSERT_EQ(form.ADODataSet1->state(), db::DataSetState::Insert);
  QTest::keyClicks(form.DBEdit2, QStringLiteral("Sunset"));
  EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("Sunset"));
}

// A form shown where it would cross the screen's edge (the test screen is
// 800 x 600; here near its bottom right corner) is moved on whole, at its
// own size where that fits; only what is larger than the screen gives way.
// A form that fits stays where it is.
TEST_F(RecordFormSingle, FormsOpenWhollyOnTheScreen) {
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  TRecordForm picture(Kind::Picture);
  TListEditor albums(ListTable::Albums);
  // One of each form class, the expected sizes given as width and height. The list editor is as
  // wide as the whole 800 of the test screen, and sizeOnScreen works out what size to expect
  // there.
  const std::pair<TDataForm*, QSize> cases[] = {{&picture, QSize(782, 512)}, {&albums, QSize(800, 417)}};
  for (const auto& [form, size] : cases) {
    SCOPED_TRACE(form->objectName().toStdString());
    // Leaves about 300 by 200 pixels to the right and below, less than either form needs, so both
    // must be moved.
    form->move(avail.bottomRight() - QPoint(300, 200));
    form->show();
    QCoreApplication::processEvents();
    const QRect frame = form->frameGeometry();
    EXPECT_TRUE(avail.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_EQ(form->size(), sizeOnScreen(form, size));
    form->close();
  }
  // Here the picture form reaches to 787 across and 519 down, inside 800 by 600, so neither its
  // position nor its size may change.
  picture.move(avail.topLeft() + QPoint(5, 7));
  picture.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(picture.frameGeometry().topLeft(), avail.topLeft() + QPoint(5, 7));
  EXPECT_EQ(picture.size(), QSize(782, 512));
}

// Bold headings such as "Document Name" are wider than a default column; a
// column the user narrows is left as he made it.
TEST_F(RecordFormSingle, GridHeadingsShowWhole) {
  // Held through the base class, because both kinds of form share the grid and the same rule for
  // headings.
  std::vector<std::unique_ptr<TDataForm>> forms;
  for (Kind k : {Kind::Picture, Kind::Video, Kind::Music, Kind::Sound, Kind::Document})
    forms.push_back(std::make_unique<TRecordForm>(k));
  for (ListTable t : {ListTable::Albums, ListTable::VideoLists, ListTable::MusicLists, ListTable::SoundLists,
                      ListTable::DocumentLists, ListTable::Groups})
    forms.push_back(std::make_unique<TListEditor>(t));
  for (const auto& form : forms) {
    SCOPED_TRACE(form->objectName().toStdString());
    form->show();
    QHeaderView* header = form->DBGrid1->horizontalHeader();
    for (int i = 0; i < header->count(); ++i) {
      const QString heading = header->model()->headerData(i, Qt::Horizontal).toString();
      // The hint covers the section with its margins, and the next check compares the bare text as
      // the header's font measures it. A heading that passes both is not cut off.
      EXPECT_GE(header->sectionSize(i), header->sectionSizeHint(i)) << heading.toStdString();
      EXPECT_GT(header->sectionSize(i), header->fontMetrics().horizontalAdvance(heading)) << heading.toStdString();
    }
    // 40 pixels is a width that only the user would choose. It must survive closing and showing
    // again, so the columns may not be widened anew at each showing.
    header->resizeSection(0, 40);
    form->close();
    form->show();
    EXPECT_EQ(header->sectionSize(0), 40);
    form->close();
  }
}

TEST_F(RecordFormSingle, PicturePreviewFitsInsideThePanel) {
  TRecordForm form(Kind::Picture);
  form.show();
  // At 400 by 300 the picture is large enough that the preview's fitting matters. It is saved
  // before the double click, which reads the file named in the path editor.
  QImage img(400, 300, QImage::Format_RGB32);
  img.fill(Qt::yellow);
  const QString path = files.filePath(QStringLiteral("wide.png"));
  img.save(path);
  type(form.DBEdit3, path);
  form.DBEdit3DblClick();
  QCoreApplication::processEvents();
  ASSERT_TRUE(form.Image1->isVisible());
  const QRect image = form.Image1->geometry();
  EXPECT_TRUE(form.Frame1->contentsRect().contains(image)) << image.y() << "+" << image.height();
  const QSize shown = form.Image1->pixmap().size();
  // An empty picture would fit into any space, so this check keeps the comparison below from
  // passing when nothing was drawn.
  EXPECT_FALSE(shown.isEmpty());
  const QSize room = form.Image1->contentsRect().size();
  EXPECT_TRUE(shown.width() <= room.width() && shown.height() <= room.height())
      << shown.width() << "x" << shown.height() << " in " << room.width() << "x" << room.height();
}

TEST_F(RecordFormSingle, AnEditLeftPendingWhileHiddenIsKept) {
  const qint64 id = addItem(Kind::Music, QStringLiteral("L"), QStringLiteral("a"));
  TRecordForm form(Kind::Music);
  form.show();
  // Typed but not saved. Closing writes it without Save's look at the file, although the row's
  // path "p" belongs to no file made here, and the second showing must bring the same text back.
  type(form.DBEdit5, QStringLiteral("pending"));
  form.close();
  form.show();
  EXPECT_EQ(column(Kind::Music, id, QStringLiteral("MusicSearch1")).toString(), QStringLiteral("pending"));
  EXPECT_EQ(form.DBEdit5->text(), QStringLiteral("pending"));
}

// Closing only hides the form, and the program may end before it is shown
// again: the edit is written when the form closes. A write that fails keeps
// the form open with the edit.
TEST_F(RecordFormSingle, ClosingTheFormWritesThePendingEdit) {
  const qint64 id = addItem(Kind::Document, QStringLiteral("L"), QStringLiteral("a"));
  TRecordForm form(Kind::Document);
  form.show();
  type(form.DBEdit5, QStringLiteral("closed"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(folder.catalog().toUtf8().constData(), &other), SQLITE_OK);
  // An exclusive transaction on a second connection keeps the form's own connection from writing,
  // so the write made on closing has to fail. close() then returns false, the form stays visible
  // and the user gets one message.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(form.close());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(notes->messages.size(), 1u);
  // With the lock gone the same edit is written without being typed again, and the form closes.
  EXPECT_TRUE(form.close());
  EXPECT_EQ(column(Kind::Document, id, QStringLiteral("TextSearch1")).toString(), QStringLiteral("closed"));
}

TEST_F(RecordFormSingle, DocumentFormAcceptsWebAddresses) {
  addItem(Kind::Document, QStringLiteral("L"), QStringLiteral("a"));
  TRecordForm form(Kind::Document);
  form.show();
  // A web address is no file on disk, yet Save must not report it as missing. Its file name
  // follows the ordinary rule, the text after the last slash.
  type(form.DBEdit3, QStringLiteral("https://example.com/page.htm"));
  form.TSaveBtnClick();
  EXPECT_TRUE(notes->messages.empty());
  EXPECT_EQ(form.ADODataSet1->asString(QStringLiteral("TextFileName")), QStringLiteral("page.htm"));
}

TEST_F(RecordFormSingle, PicturePathDoubleClickStoresTheFile) {
  TRecordForm form(Kind::Picture);
  form.show();
  db::DataSet& ds = *form.ADODataSet1;
  // With the path cleared there is no file to show, so the preview has to stay hidden.
  form.DBEdit3->clear();
  form.DBEdit3DblClick();
  EXPECT_FALSE(form.Image1->isVisible());

  QImage img(8, 6, QImage::Format_RGB32);
  img.fill(Qt::red);
  img.save(files.filePath(QStringLiteral("red.png")));
  QFile f(files.filePath(QStringLiteral("red.png")));
  f.open(QIODevice::ReadOnly);
  // The expected value is the file's own content, so the picture has to be stored byte for byte
  // and not encoded again from the loaded image.
  const QByteArray bytes = f.readAll();
  type(form.DBEdit3, f.fileName());
  form.DBEdit3DblClick();
  EXPECT_EQ(ds.blob(QStringLiteral("Picture")), bytes);
  EXPECT_TRUE(form.Image1->isVisible());
  EXPECT_FALSE(form.Image1->pixmap().isNull());

  // Too large a file is refused with a message and stores nothing.
  const QString big = files.filePath(QStringLiteral("big.jpg"));
  QFile b(big);
  b.open(QIODevice::WriteOnly);
  // One byte over the limit is the smallest size to be refused. resize() makes the file that long
  // without any content being written by the test.
  b.resize(MaxPictureFileBytes + 1);
  b.close();
  type(form.DBEdit3, big);
  form.DBEdit3DblClick();
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_TRUE(notes->messages[0].text.contains(QStringLiteral("64 MB")));
  // The red picture from before is still there: the refusal comes before the stored picture is
  // touched.
  EXPECT_EQ(ds.blob(QStringLiteral("Picture")), bytes);
}

// A picture record saved with its path typed but never double-clicked still
// gets the picture, so it opens from the tree; one that has a picture keeps
// it when the path changes.
TEST_F(RecordFormSingle, SavingAPictureRecordWithoutItsPictureStoresTheFile) {
  QImage img(8, 6, QImage::Format_RGB32);
  img.fill(Qt::green);
  const QString first = files.filePath(QStringLiteral("green.png"));
  ASSERT_TRUE(img.save(first));
  QFile f(first);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // The same image object is filled again for the second file, so the two files differ in content
  // and the test can tell which one is stored.
  img.fill(Qt::blue);
  const QString second = files.filePath(QStringLiteral("blue.png"));
  ASSERT_TRUE(img.save(second));

  TRecordForm form(Kind::Picture);
  form.show();
  ASSERT_EQ(form.ADODataSet1->state(), db::DataSetState::Insert);
  type(form.DBEdit2, QStringLiteral("Lawn"));
  type(form.DBEdit3, first);
  type(form.DBEdit4, QStringLiteral("Grass"));
  form.TSaveBtnClick();
  ASSERT_TRUE(notes->messages.empty()) << notes->messages[0].text.toStdString();
  const qint64 id = form.ADODataSet1->id();
  EXPECT_EQ(column(Kind::Picture, id, QStringLiteral("Picture")).toByteArray(), bytes);
  EXPECT_FALSE(form.Image1->pixmap().isNull());

  type(form.DBEdit3, second);
  // Only the path changes with this save. The record then names the blue file but still holds the
  // green picture, because a stored picture is replaced by a double click on the path and not by
  // Save.
  form.TSaveBtnClick();
  EXPECT_EQ(column(Kind::Picture, id, QStringLiteral("PictPathName")).toString(), second);
  EXPECT_EQ(column(Kind::Picture, id, QStringLiteral("Picture")).toByteArray(), bytes);
}

TEST_F(RecordFormSingle, SaveOnALockedCatalogueKeepsTheEdit) {
  const QString path = makeFile(QStringLiteral("a.dat"), "x");
  const qint64 id = addItem(Kind::Picture, QStringLiteral("L"), QStringLiteral("Alpha"), path);
  TRecordForm form(Kind::Picture);
  form.show();
  type(form.DBEdit4, QStringLiteral("typed while locked"));
  // Another program holds the catalogue.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(folder.catalog().toUtf8().constData(), &other), SQLITE_OK);
  // Held on a connection of its own, since a lock does not stop the connection that took it. It is
  // released right after the save, ahead of the checks, so that a failing ASSERT cannot leave it
  // in place.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  form.TSaveBtnClick();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_EQ(notes->messages[0].caption, notices::ErrorCaption);
  EXPECT_EQ(form.ADODataSet1->state(), db::DataSetState::Edit);
  EXPECT_EQ(form.DBEdit4->text(), QStringLiteral("typed while locked"));
  // The second attempt uses the text still in the editor, which proves that the first one lost
  // nothing.
  form.TSaveBtnClick();
  EXPECT_EQ(column(Kind::Picture, id, QStringLiteral("PictDesc")).toString(), QStringLiteral("typed while locked"));
}

TEST_F(RecordFormSingle, SaveOfARecordDeletedElsewhereSaysSoAndKeepsTheEdit) {
  const QString path = makeFile(QStringLiteral("a.dat"), "x");
  addItem(Kind::Picture, QStringLiteral("L"), QStringLiteral("Alpha"), path);
  TRecordForm form(Kind::Picture);
  form.show();
  type(form.DBEdit4, QStringLiteral("my new description"));
  OtherProgram other(folder.catalog());
  // Empties the table behind the form's back while the edit is pending. The save finds no row to
  // update and has to say so. The final count of 0 shows that it did not quietly insert the record
  // again.
  ASSERT_TRUE(other.run(QStringLiteral("DELETE FROM Pictures;"))) << other.errors.toStdString();
  form.TSaveBtnClick();
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_EQ(notes->messages[0].caption, notices::ErrorCaption);
  EXPECT_TRUE(notes->messages[0].text.contains(QStringLiteral("cannot be located"))) << notes->messages[0].text.toStdString();
  EXPECT_EQ(form.ADODataSet1->state(), db::DataSetState::Edit);
  EXPECT_EQ(form.DBEdit4->text(), QStringLiteral("my new description"));
  EXPECT_EQ(count(Kind::Picture), 0);
}

// Replaces only the file chooser and takes over the rest of ScriptedNotices. It keeps the caption
// and filter it was called with and returns the first queued name without removing it; with none
// queued it returns an empty string, as Qt's own dialog does on Cancel.
class CapturingChooser : public ScriptedNotices {
 public:
  QString caption, filter;
  QString openFileName(QWidget*, const QString& c, const QString&, const QString& f, int*) override {
    caption = c;
    filter = f;
    return fileNames.empty() ? QString() : fileNames.front();
  }
};

TEST_F(RecordFormSingle, MusicPathDoubleClickOffersThreeFilters) {
  auto* chooser = new CapturingChooser;
  // Ownership passes to the notices service, and the raw pointer is kept only to read back what
  // was captured. The previous service is held in old and put back at the end, which destroys the
  // chooser, so the checks on it come before that.
  auto old = notices::setService(std::unique_ptr<notices::Service>(chooser));
  chooser->fileNames.push_back(QStringLiteral("/music/song.mp3"));
  addItem(Kind::Music, QStringLiteral("L"), QStringLiteral("a"));
  TRecordForm form(Kind::Music);
  form.show();
  form.DBEdit3DblClick();
  // Qt separates the entries of a file filter with two semicolons.
  const QStringList filters = chooser->filter.split(QStringLiteral(";;"));
  EXPECT_EQ(chooser->caption, QStringLiteral("Open Music / MIDI File"));
  ASSERT_EQ(filters.size(), 3);
  EXPECT_EQ(filters[0], QStringLiteral("Wave Files (WAV) (*.SND *.snd *.WAV *.wav)"));
  EXPECT_EQ(form.ADODataSet1->asString(QStringLiteral("MusicPathName")), QStringLiteral("/music/song.mp3"));
  notices::setService(std::move(old));
}

TEST_F(RecordFormSingle, PlayerHandOverAddsOneRecord) {
  const QDateTime mtime(QDate(2019, 5, 6), QTime(7, 8, 9));
  const QString path = makeFile(QStringLiteral("Dog.avi"), "woof!", mtime);
  addItem(Kind::Video, QStringLiteral("L"), QStringLiteral("x"));
  // show() picks up the hand-over, so these values must be set before it. The single call then
  // appends, stamps and posts the record, leaving two rows and the data set in Browse.
  AppGlobals.AddFromPlayer = true;
  AppGlobals.PlayerRecordID = -1;
  AppGlobals.PlayerFileName = QStringLiteral("Dog.avi");
  AppGlobals.PlayerFilePath = path;
  TRecordForm form(Kind::Video);
  form.show();
  ASSERT_EQ(count(Kind::Video), 2);
  db::DataSet& ds = *form.ADODataSet1;
  EXPECT_EQ(ds.state(), db::DataSetState::Browse);
  const qint64 id = ds.id();
  EXPECT_EQ(column(Kind::Video, id, QStringLiteral("VideoName")).toString(), QStringLiteral("Dog.avi"));
  EXPECT_EQ(column(Kind::Video, id, QStringLiteral("VideoList")).toString(), QStringLiteral("Clips"));
  EXPECT_EQ(column(Kind::Video, id, QStringLiteral("VideoDesc")).toString(), QStringLiteral("Dog.avi Description"));
  EXPECT_EQ(column(Kind::Video, id, QStringLiteral("VideoSearch1")).toString(), QStringLiteral("Dog.avi"));
  EXPECT_EQ(column(Kind::Video, id, QStringLiteral("VideoGroup")).toString(), QStringLiteral("Current"));
  // The hand-over writes this priority without leading blanks, unlike the form's own entry, which
  // has two in front of the 7.
  EXPECT_EQ(column(Kind::Video, id, FileType).toString(), QStringLiteral("7 - Valuable"));
  EXPECT_EQ(ds.asDateTime(QStringLiteral("DateCreated")), mtime);
  EXPECT_EQ(column(Kind::Video, id, QStringLiteral("FileSize")).toLongLong(), 5);
  // Cleared during show(), so that showing the form again does not add the same file twice.
  EXPECT_FALSE(AppGlobals.AddFromPlayer);
  EXPECT_EQ(AppGlobals.PlayerRecordID, -1);
  form.close();
  EXPECT_EQ(loadersStarted, std::vector<Kind>{Kind::Video});
}

TEST_F(RecordFormSingle, PlayerHandOverEdgeCases) {
  addItem(Kind::Sound, QStringLiteral("L"), QStringLiteral("x"));
  // One form serves the three cases, shown and closed each time, so a hand-over left behind by one
  // case would disturb the next. The third name has 60 characters, more than the 50 its column
  // takes, and that makes the post fail.
  TRecordForm form(Kind::Sound);
  struct Case {
    int recordId;
    QString fileName;
    int rowsAdded;
    bool error;
  };
  const Case cases[] = {
      {-1, QStringLiteral("gone.wav"), 1, false},    // missing file: saved without dates
      {5, QStringLiteral("known.wav"), 0, false},    // a known record is the caller's to locate
      {-1, QString(60, QLatin1Char('w')), 0, true},  // a failed post still clears the hand-over
  };
  for (const Case& c : cases) {
    const int before = count(Kind::Sound);
    notes->messages.clear();
    AppGlobals.AddFromPlayer = true;
    AppGlobals.PlayerRecordID = c.recordId;
    AppGlobals.PlayerFileName = c.fileName;
    AppGlobals.PlayerFilePath = QStringLiteral("/nowhere/") + c.fileName;
    form.show();
    EXPECT_EQ(count(Kind::Sound), before + c.rowsAdded) << c.recordId;
    EXPECT_EQ(!notes->messages.empty(), c.error);
    // Only in this case is the handed-over record the current one. Its file does not exist, so
    // both date and size have to be null and not zero.
    if (c.rowsAdded) {
      EXPECT_TRUE(form.ADODataSet1->isNull(QStringLiteral("DateCreated")));
      EXPECT_TRUE(form.ADODataSet1->isNull(QStringLiteral("FileSize")));
    }
    if (c.recordId == -1) {
      EXPECT_FALSE(AppGlobals.AddFromPlayer);
    } else {
      // The known record is left to the caller, so the form adds nothing and does not go into
      // Edit. The test lowers the flag itself before the next case.
      EXPECT_NE(form.ADODataSet1->state(), db::DataSetState::Edit);
      AppGlobals.AddFromPlayer = false;
    }
    form.close();
  }
}

}  // namespace

// Another window (the picture window's Add Image) hands a record over
// through the picture form's opener: appended, stamped and posted.
TEST_F(RecordFormSingle, RecordHandedOverByAnotherWindowIsPosted) {
  const QString path = makeFile(QStringLiteral("dunes.png"), "PNGBYTES", QDateTime(QDate(2022, 3, 4), QTime(5, 6, 7)));
  TRecordForm form(Kind::Picture);
  // The opener finds the form through this variable, so it is set before the first request. The
  // clean-up at the end has to undo both this and the registration.
  PictInfo1 = &form;
  RegisterCatalogueWindows();
  windows::RecordFormRequest request{Kind::Picture, std::nullopt};
  request.append = {{QStringLiteral("PhotoAlbum"), QStringLiteral("Holiday")},
                    {QStringLiteral("PictureName"), QStringLiteral("dunes.png")},
                    {QStringLiteral("PictFileName"), QStringLiteral("dunes.png")},
                    {QStringLiteral("PictPathName"), path},
                    {QStringLiteral("PictDesc"), QStringLiteral("dunes.png Description")},
                    {QStringLiteral("FileType"), QStringLiteral("7 - Valuable")},
                    {QStringLiteral("Picture"), QByteArray("PNGBYTES")}};
  // Has the opener post the record at once. The request gives no size, so the 8 found below, the
  // length of "PNGBYTES", was read from the file during the post, while the priority given in the
  // request is kept as it is.
  request.postAppended = true;
  EXPECT_EQ(windows::open(request), &form);
  ASSERT_EQ(count(Kind::Picture), 1);
  const qint64 id = database->scalar(QStringLiteral("SELECT ID FROM Pictures")).toLongLong();
  EXPECT_EQ(column(Kind::Picture, id, QStringLiteral("Picture")).toByteArray(), QByteArray("PNGBYTES"));
  EXPECT_EQ(column(Kind::Picture, id, QStringLiteral("FileType")).toString(), QStringLiteral("7 - Valuable"));
  EXPECT_EQ(column(Kind::Picture, id, QStringLiteral("PictureSize")).toLongLong(), 8) << "stamped as it was posted";
  EXPECT_EQ(form.ADODataSet1->state(), db::DataSetState::Browse);

  // Not to be posted: it waits in the form for the user.
  request.postAppended = false;
  // Takes off the last pair, the picture's bytes, so this request has no picture with it.
  request.append.pop_back();
  windows::open(request);
  EXPECT_EQ(form.ADODataSet1->state(), db::DataSetState::Insert);
  EXPECT_EQ(count(Kind::Picture), 1);
  // Cancelled before the form is hidden, so that the waiting record is not stored. Afterwards the
  // variable and the opener are cleared, so that no later request can reach this form once the
  // test has ended.
  form.ADODataSet1->cancel();
  form.hide();
  PictInfo1 = nullptr;
  windows::removeOpener<windows::RecordFormRequest>();
}
