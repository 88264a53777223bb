/*
 * Drives the list editor form over six catalogue tables, and the group chooser, against a
 * catalogue file in a temporary program folder. kEditors holds the texts, columns and sizes
 * expected for each table, and every TEST_P runs once per entry, so a new check must also hold for
 * the groups, which have no icon and no find line. Rows are changed both through the form and
 * directly by SQL, and each side is then compared with the other. Messages collect in notes and
 * the requested tree reloads in host.
 */
#include "TestSupport.h"

#include "catalogue/CatalogueRegistry.h"
#include "catalogue/ListEditor.h"
#include "catalogue/GroupChooser.h"
#include "core/MainWindowImages.h"
#include "platform/StyledWidgets.h"
#include "core/Globals.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace testing_support;

namespace {

// This is no gtest class itself, so that it can be combined with TestWithParam for the editors and
// with plain Test for the chooser without bringing in Test twice. The order of the members
// matters: folder must exist before the constructor opens the catalogue in it, and it outlives
// database.
class ListEditorFixture {
 protected:
  TempProgramFolder folder;
  InstalledNotices notes;
  QTemporaryDir files;
  std::shared_ptr<db::Database> database;
  // The main window stand-in sees the tree reloads the forms ask for.
  testing_support::RecordingHost host;
  // A reference to the host's own list and not a copy, so reloads asked for later show up here.
  // host has to be declared before it.
  std::vector<Kind>& loadersStarted = host.reloaded;

  ListEditorFixture() {
    database = db::Database::open(folder.catalog(), {}, nullptr);
  }

  // Table and column names cannot be bound as parameters and are put into the statement in quotes;
  // the value is bound. A failed ASSERT leaves only this helper, and the calling test goes on,
  // marked as failed.
  void addItem(const QString& table, const QString& column, const QString& value) {
    ASSERT_TRUE(database->exec(QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?)").arg(table, column), {value}));
  }
  int rows(const QString& table) {
    return database->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toInt();
  }
  static void type(QLineEdit* e, const QString& text) { testing_support::typeInto(e, text); }
};

// What each editor shows and says, in the words the editors are specified in.
struct Editor {
  ListTable table;
  // Also becomes the suffix of the test names, so it must be unique in kEditors and consist of
  // letters, digits and underscores.
  const char* variable;
  const char* caption;
  const char* listTable;
  const char* nameColumn;
  const char* descColumn;
  // The tables do not agree on this name: albums and groups have DateLastUpdated, the other four
  // LastDateUpdated.
  const char* lastUpdatedColumn;
  int width, height;  // 0: not laid down
  const char* nameBlank;
  const char* descBlank;
  const char* iconMissing;  // null: no icon
  // The name of the row goes between this text and the next one.
  const char* inUseFirst;
  const char* inUseSecond;
  // The row's name and " ?" are added, as in "Do You want to Delete Group - Holiday ?".
  const char* deleteQuestion;
  // Needs at least one entry, because the delete test takes the first one for its checks of the
  // name comparison.
  std::vector<std::pair<const char*, const char*>> usedBy;  // item table, column
  // The order must match the list of buttons in CaptionLabelsAndHints, which pairs them by index.
  std::array<const char*, 7> hints;  // Add, Delete, Edit, Save, Cancel, Find (null: none), Help
  std::array<const char*, 4> labels;  // name, description, icon (null: none), comments
  const char* nameHeader;
  const char* findPrompt;  // null: no find line
  // An entry that leaves these out expects fields without hints.
  std::array<const char*, 3> fieldHints = {};  // name, description, comments editors
};

// The texts are compared character by character, so trailing blanks and the double blank in the
// albums' find prompt belong to them. A null stands for a part that the editor lacks: the groups
// have no icon, no find button and no find prompt, and their size of 0 skips the size check.
const Editor kEditors[] = {
    {ListTable::Albums, "AddAlbum1", "Create and Maintain Photo Albums", "PhotoAlbum", "PhotoAlbum", "PhotoAlbumDesc",
     "DateLastUpdated", 800, 417, "Photo Album Name cannot be Blank. ", "Photo Album Description cannot be Blank. ",
     "Photo Album Icon cannot be Found. ", "Photo Album - ",
     " contains Pictures - Please Delete Pictures from Photo Album.", "Do You want to Delete Photo Album - ",
     {{"Pictures", "PhotoAlbum"}},
     {"Add New Photo Album", "Delete Current Photo Album", "Edit Photo Album Record", "Save Photo Album Information",
      "Cancel New Entries for Photo Album", "Refresh Photo Album Table",
      "Help with Creating and Maintaining Photo Albums"},
     {"Enter Photo Album Name:", "Enter Photo Album Description:", "Enter Photo Album Icon Location:",
      "Enter Photo Album Comments:"},
     "Photo Album", "Enter approximate  Photo Album Name:"},
    {ListTable::VideoLists, "AddVidLst1", "Create and Maintain Video Play Lists", "VideoLists", "VideoListName",
     "VideoListDesc", "LastDateUpdated", 862, 441, "Video Play List Name cannot be Blank. ",
     "Video Play List Description cannot be Blank. ", "Video Play List Icon cannot be Found. ", "Video Play List - ",
     " contains Videos - Please Delete Videos from List.", "Do You want to Delete Video Play List - ",
     {{"Videos", "VideoList"}},
     {"Add New Video List Information", "Delete Video List Information", "Edit Video List Information",
      "Save Video List Information", "Cancel New Video List Information", "Find Video List Information",
      "Help with Video List Information"},
     {"Enter Video Play List Name:", "Enter Video Play List Description:", "Enter Video Play List Icon Location:",
      "Enter Video Play List Comments:"},
     "List Name", "Enter approximate Video List Name:"},
    {ListTable::MusicLists, "AddMusLst1", "Create and Maintain Music Play Lists", "MusicLists", "MusicListName",
     "MusicListDesc", "LastDateUpdated", 824, 402, "Music Play List Name cannot be Blank. ",
     "Music Play List Description cannot be Blank. ", "Music Play List Icon cannot be Found. ", "Music List - ",
     " contains Music - Please Delete Music from List.", "Do You want to Delete Music Play List - ",
     {{"Music", "MusicList"}},
     {"Add New Music List", "Delete Music List Record", "Edit Music List Record", "Save Music List Record",
      "Cancel New Music List Record", "Find Music List Record", "Help with Music List Record"},
     {"Enter Music Play List Name:", "Enter Music Play List Description:", "Enter Music Play List Icon Location:",
      "Enter Music Play List Comments:"},
     "List Name", "Enter approximate Music List Name:"},
    {ListTable::SoundLists, "AddSndLst1", "Create and Maintain Sound Play Lists", "SoundLists", "SoundListName",
     "SoundListDesc", "LastDateUpdated", 792, 420, "Sound Play List Name cannot be Blank. ",
     "Sound Play List Description cannot be Blank. ", "Sound Play List Icon cannot be Found. ", "Sound List - ",
     " contains Sounds - Please Delete Sounds from List.", "Do You want to Delete Sound Play List - ",
     {{"Sounds", "SoundList"}},
     {"Add New Sound List Information", "Delete Sound List Information", "Edit Sound List Information",
      "Save Sound List Information", "Cancel New Sound List Information", "Find Sound List Information",
      "Help with Sound List Information"},
     {"Enter Sound Play List Name:", "Enter Sound Play List Description:", "Enter Sound Play List Icon Location:",
      "Enter Sound Play List Comments:"},
     "Sound List", "Enter approximate Sound List Name:"},
    {ListTable::DocumentLists, "AddDocLst1", "Create and Maintain Document Lists", "TextLists", "TextListName",
     "TextListDesc", "LastDateUpdated", 821, 411, "Text Play List Name cannot be Blank. ",
     "Text Play List Description cannot be Blank. ", "Text Play List Icon cannot be Found. ", "Document List - ",
     " contains Documents - Please Delete Documents from List.", "Do You want to Delete Text List - ",
     {{"TextFile", "TextList"}},
     {"Add New Text List Record", "Delete Text List Record", "Edit Text List Record", "Save Text List Record",
      "Cancel New Text List Record", "Find Document/Text List Record", "Help with Text List Information"},
     {"Enter Document List Name:", "Enter Document List Description:", "Enter Document List Icon Location:",
      "Enter Document List Comments:"},
     "List Name", "Enter approximate Document List Name:"},
    // A group named by items of any kind stays (wider than the pictures and
    // videos the original looks at, so no item is left naming a lost group).
    {ListTable::Groups, "Groups1", "Create and Maintain Groups", "Groups", "GroupName", "GroupDesc", "DateLastUpdated",
     0, 0, "Group Name cannot be Blank. ", "Group Description cannot be Blank. ", nullptr, "You cannot Delete Group - ",
     " - Used by Albums or Play Lists.", "Do You want to Delete Group - ",
     {{"Pictures", "PictGroup"}, {"Videos", "VideoGroup"}, {"Music", "MusicGroup"}, {"Sounds", "SoundGroup"},
      {"TextFile", "TextGroup"}},
     {"Add New File Group", "Delete File Group Record", "Edit File Group Record", "Save File Group Record",
      "Cancel New File Group Record", nullptr, "Help with File Group Record"},
     {"Group Name:", "Group Description:", nullptr, "Group Comments:"},
     "Group", nullptr, {"Enter Group Name", "Enter Group Description", "Enter Comments"}},
};

// A null pointer gives a null QString, which compares equal to an empty one. That is how
// fieldHints left at null match an empty tool tip.
QString S(const char* s) { return QString::fromUtf8(s); }

class ListEditorTest : public ListEditorFixture, public ::testing::TestWithParam<Editor> {
 protected:
  // Refers to the suite's parameter, which outlives the test. table is initialised from it and
  // therefore has to stay below it.
  const Editor& k = GetParam();
  ListTable table = k.table;
  // Adds a row behind the form's back and returns its ID. The description is made from the name,
  // so "Alpha" gets "Alpha desc", and the creation date is fixed.
  qint64 addRow(const QString& name) {
    database->exec(QStringLiteral("INSERT INTO \"%1\" (\"%2\",\"%3\",DateCreated) VALUES (?,?,?)")
                       .arg(S(k.listTable), S(k.nameColumn), S(k.descColumn)),
                   {name, name + QStringLiteral(" desc"), QStringLiteral("2001-02-03 04:05:06")});
    return database->lastInsertId();
  }
};

INSTANTIATE_TEST_SUITE_P(Tables, ListEditorTest, ::testing::ValuesIn(kEditors),
                         [](const auto& p) { return std::string(p.param.variable); });

TEST_P(ListEditorTest, CaptionLabelsAndHints) {
  TListEditor form(table);
  EXPECT_EQ(form.windowTitle(), S(k.caption));
  // In the order of Editor::hints; the loop below relies on it.
  const QList<GlowButton*> buttons = {form.TAddBtn,    form.TDeleteBtn, form.TEditBtn, form.TSaveBtn,
                                      form.TCancelBtn, form.TFindBtn,   form.THelpBtn};
  for (size_t i = 0; i < k.hints.size(); ++i) {
    // Where no hint is given the button must not exist at all, which is more than being hidden.
    if (!k.hints[i]) {
      EXPECT_EQ(buttons[int(i)], nullptr);
      continue;
    }
    ASSERT_NE(buttons[int(i)], nullptr) << k.hints[i];
    EXPECT_EQ(buttons[int(i)]->toolTip(), S(k.hints[i]));
  }
  EXPECT_EQ(form.Label2->text(), S(k.labels[0]));
  EXPECT_EQ(form.Label3->text(), S(k.labels[1]));
  if (k.labels[2]) {
    EXPECT_EQ(form.Label4->text(), S(k.labels[2]));
  }
  EXPECT_EQ(form.Label5->text(), S(k.labels[3]));
  EXPECT_EQ(form.GridModel->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), S(k.nameHeader));
  if (k.findPrompt) {
    EXPECT_EQ(form.Label1->text(), S(k.findPrompt));
  }
  EXPECT_EQ(form.DBEdit1->toolTip(), S(k.fieldHints[0]));
  EXPECT_EQ(form.DBEdit2->toolTip(), S(k.fieldHints[1]));
  EXPECT_EQ(form.DBMemo1->toolTip(), S(k.fieldHints[2]));
}

// A list editor's showing asks for the album and list tips when start tips
// are on; the groups editor never does.
TEST_P(ListEditorTest, ShowingAsksForTheListTipsWhenStartTipsAreOn) {
  // Created before the form is shown, so that the request made while showing is recorded.
  RecordedRequests requests;
  TListEditor form(table);
  // A starting value other than the expected 'L', so that the editor's change to the mode can be
  // seen.
  AppGlobals.QuikTipsMode = QLatin1Char('P');
  AppGlobals.ShowStartTips = true;
  form.show();
  const auto tips = requests.of<windows::QuikTipsRequest>();
  // For the groups neither a request is made nor the mode touched, and the rest of the test does
  // not apply.
  if (table == ListTable::Groups) {
    EXPECT_TRUE(tips.empty());
    EXPECT_EQ(AppGlobals.QuikTipsMode, QLatin1Char('P'));
    return;
  }
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].mode, QLatin1Char('L'));
  form.close();
  AppGlobals.ShowStartTips = false;
  AppGlobals.QuikTipsMode = QLatin1Char('P');
  form.show();
  // Still the one request from the first showing: with start tips off the second showing asks for
  // nothing, yet it sets the mode to 'L' all the same.
  EXPECT_EQ(requests.of<windows::QuikTipsRequest>().size(), 1u);
  EXPECT_EQ(AppGlobals.QuikTipsMode, QLatin1Char('L'));
}

TEST_P(ListEditorTest, CreateDescribeSaveAndTheNameLock) {
  TListEditor form(table);
  form.show();  // empty table: a new row at once, not yet a change
  db::DataSet& ds = *form.ADODataSet1;
  ASSERT_EQ(ds.state(), db::DataSetState::Insert);
  // The size is checked as adapted to the screen, because a small screen may not have room for the
  // full one.
  if (k.width) {
    EXPECT_EQ(form.size(), sizeOnScreen(&form, QSize(k.width, k.height)));
  }
  EXPECT_FALSE(ds.isNull(QStringLiteral("DateCreated")));
  EXPECT_FALSE(form.RecordsChanged);
  EXPECT_FALSE(form.DBEdit1->isReadOnly());

  // Blanks alone count as no name. The save checks name, description and icon in that order, stops
  // at the first one that fails, shows its message and moves the focus to that field, so each step
  // below repairs one field and reaches the next check.
  type(form.DBEdit1, QStringLiteral("   "));
  form.TSaveBtnClick();
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_EQ(notes->messages[0].text, S(k.nameBlank));
  EXPECT_EQ(form.focusWidget(), form.DBEdit1);
  type(form.DBEdit1, QStringLiteral("Holiday"));
  form.TSaveBtnClick();
  EXPECT_EQ(notes->messages.back().text, S(k.descBlank));
  EXPECT_EQ(form.focusWidget(), form.DBEdit2);
  type(form.DBEdit2, QStringLiteral("Summer"));
  // The icon field must exist exactly when the table has a message for a missing icon.
  ASSERT_EQ(form.DBEdit3 != nullptr, k.iconMissing != nullptr);
  if (form.DBEdit3) {
    type(form.DBEdit3, files.filePath(QStringLiteral("missing.ico")));
    form.TSaveBtnClick();
    EXPECT_EQ(notes->messages.back().text, S(k.iconMissing));
    EXPECT_EQ(form.focusWidget(), form.DBEdit3);
    QImage icon(16, 16, QImage::Format_RGB32);
    icon.fill(Qt::green);
    icon.save(files.filePath(QStringLiteral("icon.png")));
    // A file that can be read as an image makes the preview visible as soon as its path is typed,
    // before any save.
    type(form.DBEdit3, files.filePath(QStringLiteral("icon.png")));
    EXPECT_TRUE(form.Image1->isVisibleTo(&form));
  }
  // A successful save says nothing, so an unchanged number of messages is the sign that all checks
  // passed.
  const size_t shown = notes->messages.size();
  form.TSaveBtnClick();
  EXPECT_EQ(notes->messages.size(), shown);
  ASSERT_EQ(rows(S(k.listTable)), 1);
  // After the insert the form stays on the new row, now as an existing record being edited.
  EXPECT_EQ(ds.state(), db::DataSetState::Edit);
  EXPECT_TRUE(form.DBEdit1->isReadOnly());  // saved: the name stays
  const QDateTime created = ds.asDateTime(QStringLiteral("DateCreated"));
  const QDateTime updated = ds.asDateTime(S(k.lastUpdatedColumn));
  EXPECT_TRUE(updated.isValid());
  type(form.DBEdit2, QStringLiteral("Summer 2"));
  QTest::qWait(1100);  // the stamp has whole seconds
  form.TSaveBtnClick();
  // A second save moves only the update stamp; the creation time belongs to the first one.
  EXPECT_EQ(ds.asDateTime(QStringLiteral("DateCreated")), created);
  EXPECT_GT(ds.asDateTime(S(k.lastUpdatedColumn)), updated);

  // Saving the row the opening started and editing are no change to the tree.
  form.close();
  EXPECT_TRUE(loadersStarted.empty());
  form.show();
  form.TAddBtnClick();
  EXPECT_FALSE(form.DBEdit1->isReadOnly());
  // Adding by the button counts as a change at once, unlike the row that the opening started, and
  // cancelling does not take it back. Closing therefore asks for one reload, except in the groups
  // editor, which asks for none.
  EXPECT_TRUE(form.RecordsChanged);
  form.TCancelBtnClick();
  EXPECT_TRUE(form.DBEdit1->isReadOnly());
  form.close();
  EXPECT_EQ(loadersStarted.size(), table == ListTable::Groups ? 0u : 1u);
}

// Two programs on one catalogue: a save keeps the other program's change to
// a field this user left alone, and refuses to overwrite one both changed.
TEST_P(ListEditorTest, SavingOverAnotherProgramsChangeIsRefused) {
  // The row must be there before the form opens, or the form would start a new row of its own and
  // there would be nothing to conflict with.
  const qint64 id = addRow(QStringLiteral("Holiday"));
  TListEditor form(table);
  form.show();
  OtherProgram other(folder.catalog());
  // The first arg call fills the three texts and the second the ID. The value is placed between
  // quotes as it is, so it must not contain a quote itself.
  const auto otherSets = [&](const char* field, const char* value) {
    ASSERT_TRUE(other.run(QStringLiteral("UPDATE \"%1\" SET \"%2\" = '%3' WHERE ID = %4;")
                              .arg(S(k.listTable), S(field), S(value))
                              .arg(id)))
        << other.errors.toStdString();
  };
  // Looks the row up by ID, since the test changes its name.
  const auto stored = [&](const char* field) {
    return database->scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE ID = ?").arg(S(field), S(k.listTable)), {id})
        .toString();
  };

  // The two sides change different fields, so the save must succeed and both changes must survive.
  otherSets(k.nameColumn, "Renamed");
  type(form.DBEdit2, QStringLiteral("mine"));
  QTest::mouseClick(form.TSaveBtn, Qt::LeftButton);
  ASSERT_TRUE(notes->messages.empty()) << notes->messages[0].text.toStdString();
  EXPECT_EQ(stored(k.descColumn), QStringLiteral("mine"));
  EXPECT_EQ(stored(k.nameColumn), QStringLiteral("Renamed"));

  type(form.DBEdit2, QStringLiteral("mine again"));
  // Now both sides change the description. The form still compares with "mine", the value from its
  // last save, finds "theirs" in the table and has to refuse.
  otherSets(k.descColumn, "theirs");
  QTest::mouseClick(form.TSaveBtn, Qt::LeftButton);
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_TRUE(notes->messages[0].text.contains(QStringLiteral("another program has changed it since it was read")))
      << notes->messages[0].text.toStdString();
  // The refusal must not cost the user anything: the form stays in editing with the typed text,
  // and the table keeps the other program's value.
  EXPECT_EQ(form.ADODataSet1->state(), db::DataSetState::Edit);
  EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("mine again"));
  EXPECT_EQ(stored(k.descColumn), QStringLiteral("theirs"));
  // Cancelling drops the typed text and shows what the table holds now, not the value read
  // earlier.
  QTest::mouseClick(form.TCancelBtn, Qt::LeftButton);
  EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("theirs"));
}

TEST_P(ListEditorTest, RowsStillNamedByItemsAreNotDeleted) {
  addRow(QStringLiteral("Holiday"));
  addRow(QStringLiteral("Work"));
  // Each table that names a row keeps it, whichever of them it is.
  for (const auto& [itemTable, column] : k.usedBy) {
    // Only one item table at a time names the row, and it is emptied at the end of each pass. Each
    // table and column in usedBy is thus proved to block the deletion alone.
    addItem(S(itemTable), S(column), QStringLiteral("Holiday"));
    TListEditor form(table);
    form.show();
    // The form opens on the first row by name, and "Holiday" sorts before "Work", so this is the
    // row that the delete button acts on.
    ASSERT_EQ(form.DBEdit1->text(), QStringLiteral("Holiday"));
    notes->messages.clear();
    form.TDeleteBtnClick();
    ASSERT_EQ(notes->messages.size(), 1u);
    EXPECT_EQ(notes->messages[0].text, S(k.inUseFirst) + QStringLiteral("Holiday") + S(k.inUseSecond));
    // The groups' notice is an error, the lists' a notice with the program's title.
    EXPECT_EQ(notes->messages[0].caption, table == ListTable::Groups ? QStringLiteral("Error! ")
                                                                     : QStringLiteral("Pelmora 7.5"));
    EXPECT_EQ(rows(S(k.listTable)), 2);
    database->exec(QStringLiteral("DELETE FROM \"%1\"").arg(S(itemTable)));
  }
  // A name with a leading blank finds the items of the trimmed name.
  const auto& [itemTable, column] = k.usedBy.front();
  addItem(S(itemTable), S(column), QStringLiteral("Work"));
  TListEditor form(table);
  form.show();
  EXPECT_EQ(form.ListInUse(QStringLiteral(" Work")), std::optional<bool>(true));
  // The trees file items under their list whatever the case: so does the check.
  EXPECT_EQ(form.ListInUse(QStringLiteral("work")), std::optional<bool>(true));
  // Names are compared as a whole: "Workshop" is not in use merely because "Work" is.
  EXPECT_EQ(form.ListInUse(QStringLiteral("Workshop")), std::optional<bool>(false));
  notes->messages.clear();
  // The answer has to be queued before the click, because the question is asked and answered
  // during the call.
  notes->answers.push_back(notices::Answer::Yes);
  form.TDeleteBtnClick();  // Holiday, now unused
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_EQ(notes->messages[0].text, S(k.deleteQuestion) + QStringLiteral("Holiday ?"));
  // "Holiday" goes since its items were removed in the loop. "Work" stays, which shows that only
  // the current row was deleted.
  EXPECT_EQ(rows(S(k.listTable)), 1);
  EXPECT_TRUE(form.RecordsChanged);
  form.close();
  EXPECT_EQ(loadersStarted.size(), table == ListTable::Groups ? 0u : 1u);
}

TEST_P(ListEditorTest, ProgressAndFind) {
  for (const char* n : {"Alpha", "Beta", "Gamma", "Delta"}) addRow(QString::fromLatin1(n));
  TListEditor form(table);
  form.show();
  form.TNextBtnClick();
  form.TNextBtnClick();
  // The rows are sorted by name whatever the order of insertion. Two steps from Alpha lead to
  // Delta, the third of four, so the bar shows 3 / 4 = 75.
  EXPECT_EQ(form.TProgressFill1->value(), 75);  // Alpha, Beta, Delta, Gamma
  if (!form.TFindBtn) return;
  form.TFindBtnClick();
  // The beginning of a name is enough: "Ga" moves from Delta to Gamma.
  form.Edit2->setText(QStringLiteral("Ga"));
  QTest::keyClick(form.Edit2, Qt::Key_Return);
  EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("Gamma"));
  form.Edit2->setText(QStringLiteral("ga"));  // no case option
  QTest::keyClick(form.Edit2, Qt::Key_Return);
  EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("Gamma"));
  form.TFirstBtnClick();
  // A search without a match leaves the form on its row.
  form.Edit2->setText(QStringLiteral("Zz"));
  QTest::keyClick(form.Edit2, Qt::Key_Return);
  EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("Alpha"));
}

// The editor as the main window's commands reach it: through the registry's
// opener, by its form variable.
TListEditor*& editorVariable(ListTable t) {
  switch (t) {
    case ListTable::Albums: return AddAlbum1;
    case ListTable::VideoLists: return AddVidLst1;
    case ListTable::MusicLists: return AddMusLst1;
    case ListTable::SoundLists: return AddSndLst1;
    case ListTable::DocumentLists: return AddDocLst1;
    // The groups leave the switch and are answered below it. Without a default label the compiler
    // can warn when a new ListTable value is not handled.
    case ListTable::Groups: break;
  }
  return Groups1;
}

// Each time the editor is asked for while it is up it lists the rows the
// catalogue holds now and keeps its row; a row the user is typing into is
// never read over, and the rows are read once it is saved or cancelled.
TEST_P(ListEditorTest, AskedForAgainItListsTheRowsAsTheyAreNow) {
  TListEditor form(table);
  TListEditor*& variable = editorVariable(table);
  // Makes the form on the stack the one that the registry's opener finds and brings up, so that
  // askFor reaches this form.
  variable = &form;
  RegisterCatalogueWindows();
  const auto askFor = [&] {
    // The groups have no kind of catalogue item and are opened by a request type of their own.
    const std::optional<Kind> kind = ListEditorKindOf(table).kind;
    return kind ? windows::open(windows::ListEditorRequest{*kind}) : windows::open(windows::GroupsEditorRequest{});
  };
  // Reads the grid's own model, so it gives the rows as the user sees them and not those in the
  // database.
  const auto names = [&] {
    QStringList out;
    for (int r = 0; r < form.DBGrid1->model()->rowCount(); ++r)
      out << form.DBGrid1->model()->index(r, 0).data().toString();
    return out;
  };
  db::DataSet& ds = *form.ADODataSet1;

  ASSERT_EQ(askFor(), &form);
  ASSERT_EQ(ds.state(), db::DataSetState::Insert);  // empty: the editor's own new row
  const qint64 alpha = addRow(QStringLiteral("Alpha"));
  const qint64 charlie = addRow(QStringLiteral("Charlie"));
  askFor();
  EXPECT_EQ(names(), QStringList({"Alpha", "Charlie"}));
  // The new row was the editor's own and nothing was typed into it, so it gives way to the first
  // real row.
  EXPECT_EQ(ds.id(), alpha);
  EXPECT_EQ(ds.state(), db::DataSetState::Edit);

  QTest::mouseClick(form.TNextBtn, Qt::LeftButton);
  addRow(QStringLiteral("Bravo"));
  askFor();
  EXPECT_EQ(names(), QStringList({"Alpha", "Bravo", "Charlie"}));
  // The row is kept by its ID: "Bravo" moves Charlie from the second to the third place, and both
  // the data set and the grid's current row must follow.
  EXPECT_EQ(ds.id(), charlie);
  EXPECT_EQ(form.DBGrid1->currentIndex().row(), 2);

  type(form.DBEdit2, QStringLiteral("typed"));
  addRow(QStringLiteral("Delta"));
  askFor();
  EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("typed"));
  // The whole reading waits while text is being typed, so "Delta" is missing from the grid until
  // the save.
  EXPECT_EQ(names(), QStringList({"Alpha", "Bravo", "Charlie"}));
  QTest::mouseClick(form.TSaveBtn, Qt::LeftButton);
  ASSERT_TRUE(notes->messages.empty()) << notes->messages[0].text.toStdString();
  // The postponed reading need not be finished when the click returns, so the test waits up to
  // five seconds for the names.
  EXPECT_TRUE(waitUntil([&] { return names() == QStringList({"Alpha", "Bravo", "Charlie", "Delta"}); }, 5000))
      << names().join('|').toStdString();
  EXPECT_EQ(ds.id(), charlie);
  EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("typed"));

  QTest::mouseClick(form.TAddBtn, Qt::LeftButton);
  type(form.DBEdit1, QStringLiteral("Echo"));
  addRow(QStringLiteral("Able"));
  askFor();
  // A new row that the user has begun to fill in is protected like an edited one, in contrast to
  // the untouched row at the start.
  EXPECT_EQ(ds.state(), db::DataSetState::Insert);
  EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("Echo"));
  QTest::mouseClick(form.TCancelBtn, Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return names() == QStringList({"Able", "Alpha", "Bravo", "Charlie", "Delta"}); }, 5000))
      << names().join('|').toStdString();
  // Cancelling returns to the row that was current before the new one was added, although "Able"
  // has shifted its place.
  EXPECT_EQ(ds.id(), charlie);
  // form is destroyed at the end of the test, and the global variable must not go on pointing to
  // it.
  variable = nullptr;
}

class GroupChooserTest : public ListEditorFixture, public ::testing::Test {};

TEST_F(GroupChooserTest, OkNeedsAChoiceAndSetsTheCurrentGroup) {
  // Inserted in reverse order, so that finding "Family" first proves the sorting by name.
  for (const char* name : {"Zoo", "Family"})
    ASSERT_TRUE(database->exec(QStringLiteral("INSERT INTO Groups (GroupName) VALUES (?)"), {QString::fromLatin1(name)}));
  AppGlobals.CurrentGroup = QStringLiteral("Before");
  TSelGroup1 dlg;
  dlg.show();
  // Showing the dialog sets Cancelled at once and only a confirmed choice clears it, so every
  // other way out counts as cancelled.
  EXPECT_TRUE(AppGlobals.Cancelled);
  ASSERT_EQ(dlg.ListView1->count(), 2);
  EXPECT_EQ(dlg.ListView1->item(0)->text(), QStringLiteral("Family"));
  // Every name wears image 80 of the main window's large images.
  const QImage image80 = ImageList1(80).pixmap(32).toImage();
  // Two null images compare equal, so without this check the loop would also pass if no icon could
  // be loaded.
  ASSERT_FALSE(image80.isNull());
  for (int i = 0; i < dlg.ListView1->count(); ++i)
    EXPECT_EQ(dlg.ListView1->item(i)->icon().pixmap(32).toImage(), image80);
  EXPECT_FALSE(dlg.OKBtn1->isEnabled());
  // Called directly, past the disabled button, to show that the handler itself also refuses an
  // empty choice.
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
    // Choosing "Family" without confirming it must not change the group; CurrentGroup stays "Zoo"
    // from the confirmed choice above.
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
