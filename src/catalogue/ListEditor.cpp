/*
 * Runs the list editors and the groups editor with one form class, whose differences in tables,
 * fields, texts and sizes come from a ListEditorKind record. The constructor builds the fields
 * from that record and hangs its rules on dataset events: dates are stamped, changes are noted,
 * and names are locked once saved. A showing opens the table and enters edit mode; saving
 * validates, posts and returns to edit mode; deleting first asks the database whether items still
 * use the name. Inserts and deletes set RecordsChanged, which makes closing rebuild the kind's
 * tree, except for groups, which belong to no single kind.
 */
#include "catalogue/ListEditor.h"

#include "platform/Notices.h"
#include "platform/StyledWidgets.h"
#include "core/CatalogDb.h"
#include "core/ColorScheme.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "core/WindowRegistry.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <array>

// These stay null until the forms are made; RegisterCatalogueWindows passes each of them by
// reference to the window registry.
TAddAlbum1* AddAlbum1 = nullptr;
TAddVidLst1* AddVidLst1 = nullptr;
TAddMusLst1* AddMusLst1 = nullptr;
TAddSndLst1* AddSndLst1 = nullptr;
TAddDocLst1* AddDocLst1 = nullptr;
TGroups1* Groups1 = nullptr;

namespace {

QString S(const char* s) { return QString::fromLatin1(s); }

// The tables below fill this by position. Neighbouring members share a type, so two texts in the
// wrong order would still compile and show up in the wrong place.
struct ListTexts {
  const char* variable;
  const char* caption;
  int width, height;
  const char* helpPage;
  // In the order that DataFormLayout gives its hints: Add, Delete, Edit, Save, Cancel, Find, Help.
  std::array<const char*, 7> hints;
  const char* nameHeader;
  const char* word;         // labels: "Enter Photo Album Name:"
  const char* findPrompt;
  const char* messageWord;  // "Photo Album Name cannot be Blank. "
  const char* inUseFirst;
  const char* inUseSecond;
  const char* deleteQuestion;
};

// Joins the database names, which come from KindOf, with the wording from the table. The tool tips
// in fieldHints are not set here.
ListEditorKind listKind(Kind kind, const ListTexts& t) {
  const ItemKind& item = KindOf(kind);
  ListEditorKind r;
  r.variable = t.variable;
  r.kind = kind;
  r.caption = S(t.caption);
  r.width = t.width;
  r.height = t.height;
  r.repaintOnActivation = kind != Kind::Video;
  r.table = item.listTable;
  r.nameField = item.listNameField;
  r.descField = item.listDescField;
  r.iconField = item.listIconField;
  r.commentsField = item.listCommentsField;
  r.lastUpdatedField = item.listLastUpdatedField;
  r.helpPage = S(t.helpPage);
  for (const char* h : t.hints) r.layout.hints << S(h);
  r.layout.findPrompt = S(t.findPrompt);
  r.layout.columns = {{r.nameField, S(t.nameHeader)},
                      {r.descField, S("Description")},
                      {r.iconField, S("Icon Path")},
                      {r.lastUpdatedField, S("Last Updated")}};
  const QString w = S(t.word);
  // With the word "Music Play List" the first label reads "Enter Music Play List Name:".
  r.labels = {S("Enter %1 Name:").arg(w), S("Enter %1 Description:").arg(w), S("Enter %1 Icon Location:").arg(w),
              S("Enter %1 Comments:").arg(w)};
  // Kept apart from the label word because the two can differ: documents have "Document List" in
  // labels and "Text Play List" in messages.
  const QString m = S(t.messageWord);
  r.nameBlank = m + S(" Name cannot be Blank. ");
  r.descBlank = m + S(" Description cannot be Blank. ");
  r.iconMissing = m + S(" Icon cannot be Found. ");
  r.inUseFirst = S(t.inUseFirst);
  r.inUseSecond = S(t.inUseSecond);
  r.deleteQuestion = S(t.deleteQuestion);
  // A list can be used by the items of its own kind, so one table and column pair is enough.
  r.usedBy = {{item.itemTable, item.itemListField}};
  return r;
}

// Leaves kind and iconField unset. The form takes a missing kind to mean no tips and no tree to
// rebuild, and an empty icon field to mean no icon row and no preview.
ListEditorKind groups() {
  ListEditorKind r;
  r.variable = "Groups1";
  r.caption = S("Create and Maintain Groups");
  r.width = 760;
  r.height = 420;
  r.table = S("Groups");
  r.nameField = S("GroupName");
  r.descField = S("GroupDesc");
  r.commentsField = S("GroupComments");
  r.lastUpdatedField = S("DateLastUpdated");
  r.helpPage = S("creating_and_maintaining_groups.htm");
  // The empty sixth text is the Find hint, which leaves the groups editor without a Find button.
  r.layout.hints = {S("Add New File Group"),         S("Delete File Group Record"),     S("Edit File Group Record"),
                    S("Save File Group Record"),     S("Cancel New File Group Record"), QString(),
                    S("Help with File Group Record")};
  r.layout.columns = {{r.nameField, S("Group")}, {r.descField, S("Description")}, {r.lastUpdatedField, S("Last Updated")}};
  r.labels = {S("Group Name:"), S("Group Description:"), QString(), S("Group Comments:")};
  r.fieldHints = {S("Enter Group Name"), S("Enter Group Description"), S("Enter Comments")};
  r.nameBlank = S("Group Name cannot be Blank. ");
  r.descBlank = S("Group Description cannot be Blank. ");
  r.inUseFirst = S("You cannot Delete Group - ");
  r.inUseSecond = S(" - Used by Albums or Play Lists.");
  r.deleteQuestion = S("Do You want to Delete Group - ");
  // Every item kind names its group: a group any of them uses stays.
  for (const ItemKind& k : ItemKinds()) r.usedBy.push_back({k.itemTable, k.itemGroupField});
  return r;
}

}  // namespace

const ListEditorKind& ListEditorKindOf(ListTable t) {
  // Built once, at the first call, and kept until the program ends, so the returned reference
  // stays valid.
  static const std::array<ListEditorKind, 6> kinds = {
      listKind(Kind::Picture,
               {"AddAlbum1", "Create and Maintain Photo Albums", 800, 417, "creating_and_maintaining_photoalbms.htm",
                {"Add New Photo Album", "Delete Current Photo Album", "Edit Photo Album Record",
                 "Save Photo Album Information", "Cancel New Entries for Photo Album", "Refresh Photo Album Table",
                 "Help with Creating and Maintaining Photo Albums"},
                "Photo Album", "Photo Album", "Enter approximate  Photo Album Name:", "Photo Album", "Photo Album - ",
                " contains Pictures - Please Delete Pictures from Photo Album.", "Do You want to Delete Photo Album - "}),
      listKind(Kind::Video,
               {"AddVidLst1", "Create and Maintain Video Play Lists", 862, 441, "creating_and_maintaining_multmed.htm",
                {"Add New Video List Information", "Delete Video List Information", "Edit Video List Information",
                 "Save Video List Information", "Cancel New Video List Information", "Find Video List Information",
                 "Help with Video List Information"},
                "List Name", "Video Play List", "Enter approximate Video List Name:", "Video Play List",
                "Video Play List - ", " contains Videos - Please Delete Videos from List.",
                "Do You want to Delete Video Play List - "}),
      listKind(Kind::Music,
               {"AddMusLst1", "Create and Maintain Music Play Lists", 824, 402, "creating_and_maintaining_multmed.htm",
                {"Add New Music List", "Delete Music List Record", "Edit Music List Record", "Save Music List Record",
                 "Cancel New Music List Record", "Find Music List Record", "Help with Music List Record"},
                "List Name", "Music Play List", "Enter approximate Music List Name:", "Music Play List", "Music List - ",
                " contains Music - Please Delete Music from List.", "Do You want to Delete Music Play List - "}),
      listKind(Kind::Sound,
               {"AddSndLst1", "Create and Maintain Sound Play Lists", 792, 420, "creating_and_maintaining_multmed.htm",
                {"Add New Sound List Information", "Delete Sound List Information", "Edit Sound List Information",
                 "Save Sound List Information", "Cancel New Sound List Information", "Find Sound List Information",
                 "Help with Sound List Information"},
                "Sound List", "Sound Play List", "Enter approximate Sound List Name:", "Sound Play List",
                "Sound List - ", " contains Sounds - Please Delete Sounds from List.",
                "Do You want to Delete Sound Play List - "}),
      listKind(Kind::Document,
               {"AddDocLst1", "Create and Maintain Document Lists", 821, 411, "organizing_text_and_documents.htm",
                {"Add New Text List Record", "Delete Text List Record", "Edit Text List Record", "Save Text List Record",
                 "Cancel New Text List Record", "Find Document/Text List Record", "Help with Text List Information"},
                "List Name", "Document List", "Enter approximate Document List Name:", "Text Play List",
                "Document List - ", " contains Documents - Please Delete Documents from List.",
                "Do You want to Delete Text List - "}),
      groups(),
  };
  // The table value is used directly as the index, so the entries above must stand in the order of
  // the ListTable values; a new value needs its entry at the same position.
  return kinds[size_t(t)];
}

TListEditor::TListEditor(ListTable table, QWidget* parent) : TDataForm(parent), k_(ListEditorKindOf(table)) {
  setObjectName(QString::fromLatin1(k_.variable));
  setWindowTitle(k_.caption);
  // Comes before the event handlers and lockName, which use DBEdit1.
  buildControls();
  db::DataSet& ds = *ADODataSet1;
  ds.onNewRecord = [this](db::DataSet& d) { d.setValue(QStringLiteral("DateCreated"), QDateTime::currentDateTime()); };
  // The change is noted as soon as a row is started, not when it is saved. The focus goes to the
  // name, which can be typed just while the row is new.
  ds.afterInsert = [this](db::DataSet&) {
    RecordsChanged = true;
    DBEdit1->setFocus();
  };
  // The stamp is set before the write, so it is saved together with the user's changes.
  ds.beforePost = [this](db::DataSet& d) {
    d.setValue(k_.lastUpdatedField, QDateTime::currentDateTime());
    return true;
  };
  ds.afterDelete = [this](db::DataSet&) { RecordsChanged = true; };
  // Items name their list or group: a name is typed only while its row is new.
  connect(ADODataSet1, &db::DataSet::stateChanged, this, &TListEditor::lockName);
  // Sets the lock for the starting state, as no state change has been reported yet.
  lockName();
  if (k_.repaintOnActivation) RepaintOnActivation(this, [this] { ApplyColors(); });
}

TListEditor::~TListEditor() = default;

void TListEditor::buildControls() {
  QGridLayout* grid = buildFrame(k_.layout);
  const bool icon = !k_.iconField.isEmpty();
  panelLabel(Label2, "Label2", k_.labels.value(0));
  panelLabel(Label3, "Label3", k_.labels.value(1));
  // Made even when there is no icon field, because ApplyColors paints Label4 in either case; it is
  // hidden further down.
  panelLabel(Label4, "Label4", k_.labels.value(2));
  panelLabel(Label5, "Label5", k_.labels.value(3));
  panelLabel(Label6, "Label6", QStringLiteral("Last Updated:"));
  panelLabel(Label7, "Label7", QStringLiteral("Date Created:"));
  panelLabel(DBText4, "DBText4", QString());
  panelLabel(DBText5, "DBText5", QString());
  panelEdit(DBEdit1, "DBEdit1");
  panelEdit(DBEdit2, "DBEdit2");
  DBMemo1 = new QPlainTextEdit(Frame1);
  DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
  DBMemo1->setMinimumHeight(40);
  int r = 0;
  // A field takes two grid rows, its label above its editor, both across the two columns; r ends
  // up at the next free row.
  const auto row = [&](QLabel* l, QWidget* w) {
    grid->addWidget(l, r++, 0, 1, 2);
    grid->addWidget(w, r++, 0, 1, 2);
  };
  row(Label2, DBEdit1);
  row(Label3, DBEdit2);
  if (icon) {
    panelEdit(DBEdit3, "DBEdit3");
    // Double clicks on the icon field are caught in eventFilter.
    DBEdit3->installEventFilter(this);
    row(Label4, DBEdit3);
  } else {
    Label4->hide();
  }
  row(Label5, DBMemo1);
  // Gives spare height to the comments, whose row was just filled. With an icon field the memo is
  // in row 7 and r is 8; without one they are 5 and 6.
  grid->setRowStretch(r - 1, 1);
  grid->addWidget(Label6, r, 0);
  grid->addWidget(DBText4, r++, 1);
  grid->addWidget(Label7, r, 0);
  grid->addWidget(DBText5, r++, 1);
  if (icon) {
    Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    // The ignored width keeps a preview picture from pushing the panel wider.
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    Image1->hide();
    grid->addWidget(Image1, r++, 0, 1, 2);
  }
  DBEdit1->setToolTip(k_.fieldHints.value(0));
  DBEdit2->setToolTip(k_.fieldHints.value(1));
  DBMemo1->setToolTip(k_.fieldHints.value(2));
  Binder->bind(DBEdit1, k_.nameField);
  Binder->bind(DBEdit2, k_.descField);
  if (icon) {
    Binder->bind(DBEdit3, k_.iconField);
    // textChanged also fires when the Binder fills the field, so the preview follows moves between
    // records as well as typing. Image1 must exist by now, since the handler uses it at once.
    connect(DBEdit3, &QLineEdit::textChanged, this, &TListEditor::DBEdit3Change);
  }
  Binder->bind(DBMemo1, k_.commentsField);
  Binder->bind(DBText4, k_.lastUpdatedField);
  Binder->bind(DBText5, QStringLiteral("DateCreated"));
}

// Saving a new row goes on to edit mode, so the name is locked as soon as it has been saved.
void TListEditor::lockName() { DBEdit1->setReadOnly(ADODataSet1->state() != db::DataSetState::Insert); }

QList<QWidget*> TListEditor::clipboardEditors() const {
  // The name is listed even while it is locked, so that it can still be copied; Cut and Paste ask
  // the Binder whether a field may be changed.
  QList<QWidget*> editors{DBEdit1, DBEdit2, DBMemo1};
  if (DBEdit3) editors << DBEdit3;
  return editors;
}

void TListEditor::FormShow() {
  resize(k_.width, k_.height);
  ApplyColors();
  // When the table cannot be opened, the rest is skipped: RecordsChanged keeps its value and no
  // tips appear.
  if (!OpenLists()) return;
  // Opening the table moves to a record and may have moved the bar, so it is set back afterwards.
  TProgressFill1->setValue(0);
  // A row the opening itself starts on an empty table is no change yet.
  RecordsChanged = false;
  if (!k_.kind) return;  // the groups editor shows no tips
  // The mode is set even when the start tips are turned off.
  AppGlobals.QuikTipsMode = QLatin1Char('L');
  if (AppGlobals.ShowStartTips) windows::open(windows::QuikTipsRequest{QLatin1Char('L'), this});
}

void TListEditor::FormClose() {
  // The kind is tested before it is read, as the groups editor has none.
  if (RecordsChanged && k_.kind) StartKindLoader(*k_.kind);
}

bool TListEditor::OpenLists() {
  WaitCursor wait;
  db::DataSet& ds = *ADODataSet1;
  // A record left pending from the last showing has to be written or dropped before the table is
  // opened again over it.
  closeForReopen();
  if (OpenCatalogTable(ds, k_.table, k_.nameField) != OpenResult::Opened) return false;
  ds.first();
  enterOpenedMode();
  return true;
}

void TListEditor::enterOpenedMode() { ADODataSet1->edit(); }  // an empty table starts a new row

void TListEditor::LocateList(const QString& text) {
  // Finding moves to another record, so a pending edit is settled first; if it cannot be saved,
  // the search does not start.
  if (!leaveRecord()) return;
  db::LocateOptions o;
  // Set because the find prompts ask for an approximate name, not the full one.
  o.partialKey = true;
  ADODataSet1->locate(k_.nameField, text, o);
}

void TListEditor::TAddBtnClick() {
  if (!leaveRecord()) return;
  // The new row gets its creation date from onNewRecord, and afterInsert then puts the cursor in
  // the name.
  ADODataSet1->append();
}

bool TListEditor::ValidateList() {
  // Checks stop at the first failure: with a blank description and a missing icon file, just the
  // description is reported. Blanks alone count as empty.
  if (DBEdit1->text().trimmed().isEmpty()) return refuse(k_.nameBlank, DBEdit1);
  if (DBEdit2->text().trimmed().isEmpty()) return refuse(k_.descBlank, DBEdit2);
  // The icon is optional, so a form without the field or a field left blank passes.
  if (!DBEdit3 || DBEdit3->text().trimmed().isEmpty()) return true;
  // The path is tested exactly as typed, the same test the preview makes.
  if (FileExistsAt(DBEdit3->text())) return true;
  return refuse(k_.iconMissing, DBEdit3);
}

void TListEditor::TSaveBtnClick() {
  db::DataSet& ds = *ADODataSet1;
  if (!ds.active() || !ValidateList()) return;
  if (!ds.post()) {
    // The row stays in its mode with what was typed, so the user can correct it and save again.
    reportPostError();
    return;
  }
  // Returns to edit mode so that the fields can go on being changed. The post has passed through
  // browse mode, and a reread that waited for this edit runs after this step.
  ds.edit();
}

// Has three answers: true, false, and no value when the database could not be asked. The caller
// must not treat the last one as false, or a list still in use could be deleted.
std::optional<bool> TListEditor::ListInUse(const QString& name) {
  const auto database = CatalogDatabase();
  if (!database) return std::nullopt;
  // Blanks around the name are ignored on both sides: "Rock " is in use when an item names "
  // rock".
  const QString wanted = name.trimmed();
  // For a list this runs once, for groups once per item kind, and it stops at the first table that
  // has a match. Table and column names are put into the statement because SQL parameters can
  // stand for values but not for names; the typed name is bound as a parameter.
  for (const auto& [table, column] : k_.usedBy) {
    db::Error e;
    const QVariant found = database->scalar(
        // The trees file an item under its list whatever the letter case, so
        // a list is in use whenever one of its items names it in any case.
        QStringLiteral("SELECT 1 FROM \"%1\" WHERE trim(\"%2\") = ? COLLATE NOCASE LIMIT 1").arg(table, column),
        {wanted}, &e);
    if (e) {
      notices::error(e.message, this);
      return std::nullopt;
    }
    // No matching row gives an invalid or null value, and the next table is asked.
    if (found.isValid() && !found.isNull()) return true;
  }
  return false;
}

void TListEditor::TDeleteBtnClick() {
  db::DataSet& ds = *ADODataSet1;
  if (!ds.active()) return;
  // A new row on an empty table gets past this test, so Delete can also be used on a row that was
  // just started.
  if (ds.state() != db::DataSetState::Insert && ds.isEmpty()) {
    notices::error(QStringLiteral("There is no record to delete. "), this);
    return;
  }
  const QString name = DBEdit1->text();
  const std::optional<bool> inUse = ListInUse(name);
  if (!inUse) return;  // the items could not be read: nothing is deleted
  if (*inUse) {
    // For the album "Summer" this reads "Photo Album - Summer contains Pictures - Please Delete
    // Pictures from Photo Album."
    const QString text = k_.inUseFirst + name + k_.inUseSecond;
    if (k_.kind)
      notices::notice(text, this);
    else
      notices::error(text, this);
    return;
  }
  if (!notices::question(k_.deleteQuestion + name + QStringLiteral(" ?"), this)) return;
  // A successful delete sets RecordsChanged through the afterDelete handler.
  if (!ds.deleteRecord()) notices::error(QStringLiteral("The record could not be deleted. ") + ds.lastErrorText(), this);
}

void TListEditor::THelpBtnClick() { ShowHelpPage(k_.helpPage); }

bool TListEditor::eventFilter(QObject* watched, QEvent* e) {
  // The event still goes to the base class afterwards, which also needs the find field's key
  // presses for Enter.
  if (watched == DBEdit3 && e->type() == QEvent::MouseButtonDblClick) DBEdit3DblClick();
  return TDataForm::eventFilter(watched, e);
}

void TListEditor::DBEdit3DblClick() {
  // The entry is taken by its position, so this line depends on the order of the filter table.
  const FileFilter& pictures = FileFilterTable()[31];
  QStringList patterns;
  // File dialogs may match names by letter case, so both forms are offered: "*.BMP;*.JPG" becomes
  // "*.BMP *.bmp *.JPG *.jpg". Empty parts, as after a trailing semicolon, are skipped.
  for (const QString& m : pictures.mask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) patterns << m << m.toLower();
  const QString chosen = notices::service().openFileName(
      this, QStringLiteral("Open"), QString(),
      QStringLiteral("%1 (%2)").arg(pictures.name, patterns.join(QLatin1Char(' '))), nullptr);
  // An empty name means that the dialog was cancelled, and the old path stays.
  if (chosen.isEmpty()) return;
  // Written to the record first and then shown by the refresh; the changed text in turn updates
  // the preview.
  Binder->write(DBEdit3, chosen);
  Binder->refresh();
}

void TListEditor::DBEdit3Change() {
  // Hidden first, so that a return below for a blank path, a missing file or an unreadable picture
  // does not leave the previous picture showing.
  Image1->hide();
  const QString path = DBEdit3->text();
  if (path.trimmed().isEmpty() || !FileExistsAt(path)) return;
  QImageReader reader(path);
  // Turns photos upright according to the orientation stored in the file.
  reader.setAutoTransform(true);
  const QSize box(160, 120);
  const QSize full = reader.size();
  // Pictures are made smaller but not larger: 800 by 300 becomes 160 by 60, while 100 by 50 stays
  // as it is. The size has to be set before read(), which then need not deliver the full picture.
  // A format that does not tell its size beforehand is read in full.
  if (full.isValid() && (full.width() > box.width() || full.height() > box.height()))
    reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
  const QImage image = reader.read();
  if (image.isNull()) return;
  Image1->setPixmap(QPixmap::fromImage(image));
  Image1->show();
}

// Runs at each showing and, where repaintOnActivation is set, through RepaintOnActivation as well,
// so it must bear being repeated. A widget added to the panel has to be listed here to get the
// scheme's colours and the bold setting.
void TListEditor::ApplyColors() {
  paintFrame();
  PaintLabels({Label2, Label3, Label4, Label5, Label6, Label7, DBText4, DBText5});
  QList<QWidget*> fields{DBEdit1, DBEdit2, DBMemo1};
  // The icon field is null in the groups editor and must not get into the list there.
  if (DBEdit3) fields << DBEdit3;
  PaintEntryFields(fields);
  ApplyBoldText(fields + QList<QWidget*>{Label2, Label3, Label4, Label5, Label6, Label7, DBText4, DBText5});
}
