/*
 * Runs the editing form for catalogue items of five kinds, with labels, column names and behaviour
 * taken from the tables k_ and item_. The editors are bound to columns of ADODataSet1, and the
 * hooks set in connectDataSet fill a new record and complete each record just before it is posted.
 * FormShow loads the groups, opens the table and leaves a record ready for typing. The Add command
 * and the searches call leaveRecord first and stop when it fails. RecordsChanged notes inserts and
 * deletes, so that closing the form starts the loader of its kind only when needed.
 */
#include "catalogue/RecordForm.h"

#include "catalogue/PriorityText.h"
#include "platform/Colour.h"
#include "platform/DateText.h"
#include "platform/Notices.h"
#include "core/CatalogDb.h"
#include "core/Globals.h"
#include "core/ColorScheme.h"
#include "core/FileTypes.h"
#include "core/Help.h"
#include "core/FileStamps.h"
#include "platform/StyledWidgets.h"
#include "platform/Strings.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

TPictInfo1* PictInfo1 = nullptr;
TVidInfo1* VidInfo1 = nullptr;
TMusInfo1* MusInfo1 = nullptr;
TSndInfo1* SndInfo1 = nullptr;
TDocInfo1* DocInfo1 = nullptr;

// The result is null as long as the pointer of that kind's form has not been set, so a caller must
// test it before use.
TRecordForm* RecordFormOf(Kind k) {
  switch (k) {
    case Kind::Picture: return PictInfo1;
    case Kind::Video: return VidInfo1;
    case Kind::Music: return MusInfo1;
    case Kind::Sound: return SndInfo1;
    case Kind::Document: return DocInfo1;
  }
  return nullptr;
}

namespace {

// Looks only at how the trimmed text begins, in any letter case; whether the address leads
// anywhere is not tested.
bool isWebAddress(const QString& path) {
  const QString p = path.trimmed();
  return p.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
         p.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive) ||
         p.startsWith(QStringLiteral("www."), Qt::CaseInsensitive);
}

}  // namespace

QString FileNameOfPath(const QString& path) { return text::afterLastSeparator(path); }

// ===================================================================== form

TRecordForm::TRecordForm(Kind kind, QWidget* parent)
    : TDataForm(parent), k_(RecordFormKindOf(kind)), item_(KindOf(kind)) {
  setObjectName(QString::fromLatin1(k_.variable));
  setWindowTitle(k_.caption);
  // The hooks of connectDataSet and the painting in ApplyColors both use the controls made here,
  // so building comes first.
  buildControls();
  connectDataSet();
  RepaintOnActivation(this, [this] { ApplyColors(); });
}

TRecordForm::~TRecordForm() = default;

void TRecordForm::buildControls() {
  QGridLayout* grid = buildFrame({k_.hints, k_.findPrompt, k_.findHint, k_.gridColumns});
  panelLabel(Label2, "Label2", k_.labels.value(0));
  panelLabel(Label3, "Label3", k_.labels.value(1));
  panelLabel(Label4, "Label4", k_.labels.value(2));
  panelLabel(Label5, "Label5", k_.labels.value(3));
  panelLabel(Label6, "Label6", k_.labels.value(4));
  panelLabel(Label7, "Label7", k_.labels.value(5));
  panelLabel(Label8, "Label8", k_.labels.value(6));
  panelLabel(Label9, "Label9", QStringLiteral("Last Updated:"));
  panelLabel(Label10, "Label10", QStringLiteral("Date Created:"));
  panelEdit(DBEdit1, "DBEdit1");
  // The list name is shown but not typed: it comes from currentListName when a record is inserted.
  DBEdit1->setReadOnly(true);
  panelEdit(DBEdit2, "DBEdit2");
  panelEdit(DBEdit3, "DBEdit3");
  panelEdit(DBEdit4, "DBEdit4");
  panelEdit(DBEdit5, "DBEdit5");
  // The filter selects a lone blank in these fields and catches the double-click on the path
  // editor.
  for (QLineEdit* e : {DBEdit2, DBEdit3, DBEdit4, DBEdit5}) e->installEventFilter(this);
  GroupBox = new QComboBox(Frame1);
  GroupBox->setObjectName(k_.groupBoxName);
  PriorityBox = new QComboBox(Frame1);
  PriorityBox->setObjectName(k_.priorityBoxName);
  DBMemo1 = new QPlainTextEdit(Frame1);
  DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
  DBMemo1->setMinimumHeight(40);
  panelLabel(DBText4, "DBText4", QString());
  panelLabel(DBText5, "DBText5", QString());

  int r = 0;
  // Puts a label and its editor on two successive rows across both columns. The five calls below
  // fill rows 0 to 9, so Label7 lands on row 10 and the two boxes share row 11.
  const auto row = [&](QLabel* l, QWidget* w) {
    grid->addWidget(l, r++, 0, 1, 2);
    grid->addWidget(w, r++, 0, 1, 2);
  };
  row(Label2, DBEdit1);
  row(Label3, DBEdit2);
  row(Label4, DBEdit3);
  row(Label5, DBEdit4);
  row(Label6, DBEdit5);
  grid->addWidget(Label7, r++, 0, 1, 2);
  grid->addWidget(GroupBox, r, 0);
  grid->addWidget(PriorityBox, r++, 1);
  grid->addWidget(Label8, r++, 0, 1, 2);
  grid->addWidget(DBMemo1, r++, 0, 1, 2);
  // r has already moved past the memo, so r - 1 is the memo's own row (13). It takes the spare
  // height, shared 1 to 2 with the picture row where there is one.
  grid->setRowStretch(r - 1, 1);
  grid->addWidget(Label9, r, 0);
  grid->addWidget(DBText4, r++, 1);
  grid->addWidget(Label10, r, 0);
  grid->addWidget(DBText5, r++, 1);
  // Only kinds whose double-click loads a picture get Image1. For the others it stays null, which
  // is why the picture methods test it first.
  if (k_.pathDoubleClick == PathDoubleClick::LoadPicture) {
    Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    // The preview takes the room the fields leave and the picture is scaled
    // into it; a pixmap-sized minimum would push it past the panel's bottom.
    Image1->setMinimumHeight(32);
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Image1->installEventFilter(this);
    // Hidden until DBEdit3Change sees a path that is not blank.
    Image1->hide();
    grid->addWidget(Image1, r++, 0, 1, 2);
    grid->setRowStretch(r - 1, 2);
  }

  // The priority box lists the ten texts; the document form lowest first.
  QStringList priorities = PriorityText();
  // Reversing changes what a position means: index 0 is "  1 - Must GO" here and "10 - Extremely
  // Valuable" otherwise. LastPriorityIndex is such a position, so it makes sense only within its
  // own form.
  if (k_.priorityReversed) std::reverse(priorities.begin(), priorities.end());
  PriorityBox->addItems(priorities);

  Binder->bind(DBEdit1, item_.itemListField);
  Binder->bind(DBEdit2, item_.itemNameField);
  Binder->bind(DBEdit3, item_.itemPathField);
  Binder->bind(DBEdit4, item_.itemDescField);
  Binder->bind(DBEdit5, item_.itemSearchField);
  Binder->bind(GroupBox, item_.itemGroupField);
  Binder->bind(PriorityBox, QStringLiteral("FileType"));
  Binder->bind(DBMemo1, item_.itemCommentsField);
  Binder->bind(DBText4, item_.itemLastUpdatedField);
  Binder->bind(DBText5, QStringLiteral("DateCreated"));

  connect(GroupBox, &QComboBox::activated, this, &TRecordForm::GroupBoxClick);
  connect(PriorityBox, &QComboBox::activated, this, &TRecordForm::PriorityBoxClick);
  // Mouse events on the text of an editable box go to its inner line edit, not to the box, so the
  // filter has to sit there to see double-clicks. QComboBox has that line edit only while it is
  // editable.
  GroupBox->lineEdit()->installEventFilter(this);
  PriorityBox->lineEdit()->installEventFilter(this);
  connect(DBEdit3, &QLineEdit::textChanged, this, &TRecordForm::DBEdit3Change);
}

void TRecordForm::connectDataSet() {
  db::DataSet& ds = *ADODataSet1;
  ds.beforeInsert = [this](db::DataSet&) {
    DBEdit2->setFocus();
    return true;
  };
  ds.onNewRecord = [this](db::DataSet&) { SetNewRecordDefaults(); };
  ds.afterInsert = [this](db::DataSet& d) {
    d.setValue(item_.itemListField, currentListName());
    // Set as soon as a record is inserted, before it is known whether it will be saved.
    RecordsChanged = true;
  };
  ds.beforePost = [this](db::DataSet& d) {
    QString path = d.asString(item_.itemPathField);
    // A file found only without the blanks around the typed path is stored
    // by the path it has, so it opens from the record later.
    const QString file = ExistingFileOf(path);
    if (!file.isEmpty() && file != path) {
      d.setValue(item_.itemPathField, file);
      path = file;
    }
    // The file name is derived again from the path at each post, so the two columns agree even
    // when no file was found. The stamps and the picture below need a real file and keep their old
    // values without one.
    d.setValue(item_.itemFileNameField, FileNameOfPath(path));
    if (!file.isEmpty()) StampFileInfo(file);
    if (!file.isEmpty() && k_.pathDoubleClick == PathDoubleClick::LoadPicture) StorePictureIfMissing(file);
    return true;
  };
  ds.afterDelete = [this](db::DataSet&) { RecordsChanged = true; };
  // The picture is not bound through Binder, so the preview has to be redrawn here when the
  // current record changes.
  connect(ADODataSet1, &db::DataSet::currentChanged, this, &TRecordForm::showPicture);
}

// k_.currentList is a pointer to a member that picks this kind's field of AppGlobals. It is read
// at each call, so a later change of the current list is seen.
QString TRecordForm::currentListName() const { return AppGlobals.*(k_.currentList); }

// ------------------------------------------------------------------ showing

void TRecordForm::FormShow() {
  resize(k_.width, k_.height);
  // The remembered choices last only while the form is open: each showing starts again at the
  // first entry of both boxes.
  LastGroupIndex = 0;
  LastPriorityIndex = 0;
  RecordsChanged = false;
  ApplyColors();
  // The groups must be loaded before the records. Opening an empty table leads through
  // enterOpenedMode to TAddBtnClick, which takes the new record's group from this box and skips
  // that step when the box is empty.
  LoadGroups();
  if (!OpenRecords()) return;
  // A player record ID of -1 means the handed-over file has no record yet, so one is made for it
  // now.
  if (k_.takesPlayerHandOver && AppGlobals.AddFromPlayer && AppGlobals.PlayerRecordID == -1) AddRecordForFile();
  TProgressFill1->setValue(0);
  DBEdit2->setFocus();
}

void TRecordForm::FormActivate() {
  if (AppGlobals.ColorsChanged) ApplyColors();
}

void TRecordForm::FormClose() {
  if (RecordsChanged) StartKindLoader(k_.kind);
}

bool TRecordForm::OpenRecords() {
  WaitCursor wait;
  db::DataSet& ds = *ADODataSet1;
  closeForReopen();
  // On failure the form stays without records, and FormShow skips the hand-over and the focus.
  if (OpenCatalogTable(ds, item_.itemTable, item_.itemIndexFieldNames) != OpenResult::Opened) return false;
  ds.first();
  enterOpenedMode();
  return true;
}

void TRecordForm::enterOpenedMode() {
  db::DataSet& ds = *ADODataSet1;
  // A pending hand-over keeps a filled table out of edit mode. An empty table starts a new record
  // unless the hand-over will append one: with PlayerRecordID 7 the Add still runs, with -1 it
  // does not.
  const bool handOver = k_.takesPlayerHandOver && AppGlobals.AddFromPlayer;
  if (!ds.isEmpty()) {
    if (!handOver) ds.edit();
  } else if (!(handOver && AppGlobals.PlayerRecordID == -1)) {
    // The hand-over appends the table's first record itself.
    TAddBtnClick();
  }
}

void TRecordForm::LoadGroups() {
  // Cleared before the table is opened, so a failed open leaves an empty box rather than old
  // names.
  GroupBox->clear();
  db::DataSet groups;
  if (OpenCatalogTable(groups, QStringLiteral("Groups"), QStringLiteral("GroupName")) != OpenResult::Opened) return;
  QStringList names;
  for (groups.first(); !groups.eof(); groups.next()) {
    names << groups.asString(QStringLiteral("GroupName"));
    // Stops at the last record by count as well, so the loop ends even if eof is not reported
    // after it.
    if (groups.recNo() >= groups.recordCount()) break;
  }
  GroupBox->addItems(names);
  groups.close();
  // Qt selects the first entry when an empty box is filled, and that need not be the record's
  // group; the refresh comes after the filling for this reason.
  Binder->refresh();
}

void TRecordForm::SetNewRecordDefaults() {
  db::DataSet& ds = *ADODataSet1;
  // Texts start as one blank, not empty. Code that asks whether a field was filled must therefore
  // trim it, as ValidateRecord and pendingNewRecordWorthKeeping do.
  const QString blank = QStringLiteral(" ");
  ds.setValue(item_.itemListField, currentListName());
  for (const QString& f : {item_.itemNameField, item_.itemFileNameField, item_.itemPathField, item_.itemDescField,
                           item_.itemSearchField})
    ds.setValue(f, blank);
  // Group and priority are only a first choice: TAddBtnClick replaces them from the boxes when
  // those have entries, and AppendRecord may overwrite them with its own values.
  ds.setValue(item_.itemGroupField, AppGlobals.CurrentGroup);
  ds.setValue(QStringLiteral("FileType"), NewRecordPriority);
}

// ------------------------------------------------------------------ editing

void TRecordForm::TAddBtnClick() {
  db::DataSet& ds = *ADODataSet1;
  if (!ds.active()) return;
  // The current record must be dealt with before the append; if it cannot be left, the user stays
  // on it and nothing is added.
  if (!leaveRecord()) return;
  if (!ds.append()) return;
  // The new record's own choices, not the user's entry.
  if (GroupBox->count() > 0) {
    // The clamp keeps the position inside the list: a remembered 5 with three groups becomes 2.
    // Setting the index from code does not emit activated, so GroupBoxClick does not run and the
    // remembered choice stays.
    const int i = std::clamp(LastGroupIndex, 0, GroupBox->count() - 1);
    GroupBox->setCurrentIndex(i);
    ds.setValue(item_.itemGroupField, GroupBox->itemText(i));
  }
  if (PriorityBox->count() > 0) {
    const int i = std::clamp(LastPriorityIndex, 0, PriorityBox->count() - 1);
    PriorityBox->setCurrentIndex(i);
    ds.setValue(QStringLiteral("FileType"), PriorityBox->itemText(i));
  }
  Binder->refresh();
  // The name editor may have had the focus before its blank arrived: typing
  // must replace the blank, not follow it.
  if (DBEdit2->text() == QLatin1String(" ")) DBEdit2->selectAll();
}

void TRecordForm::TSaveBtnClick() {
  db::DataSet& ds = *ADODataSet1;
  if (!ds.active()) return;
  // Nothing is posted until the checks pass; the beforePost hook then adds the file name, stamps
  // and picture.
  if (!ValidateRecord()) return;
  if (!ds.post()) {
    reportPostError();  // what the user typed stays, in its mode
    return;
  }
  // Back to edit mode after the save, so the user can go on typing in the same record.
  ds.edit();
}

void TRecordForm::TDeleteBtnClick() {
  db::DataSet& ds = *ADODataSet1;
  if (!ds.active()) return;
  // A new record not yet saved may be deleted even when the table has no rows, so emptiness counts
  // only outside insert mode.
  if (ds.state() != db::DataSetState::Insert && ds.isEmpty()) {
    notices::error(QStringLiteral("There is no record to delete. "), this);
    return;
  }
  const QString q = QStringLiteral("Do You want to Delete %1 Information - ").arg(k_.deleteWord) + DBEdit2->text() +
                    QStringLiteral(" ?");
  if (!notices::question(q, this)) return;
  if (!ds.deleteRecord()) notices::error(QStringLiteral("The record could not be deleted. ") + ds.lastErrorText(), this);
}

void TRecordForm::GroupBoxClick(int index) {
  // Each kind remembers a choice either on a click or on a double-click, set by k_.remember; the
  // handler of the other way then does nothing. TAddBtnClick offers the remembered entry for the
  // next new record.
  if (k_.remember == RememberChoice::OnClick && index >= 0) LastGroupIndex = index;
}

void TRecordForm::PriorityBoxClick(int index) {
  if (k_.remember == RememberChoice::OnClick && index >= 0) LastPriorityIndex = index;
}

void TRecordForm::GroupBoxDblClick() {
  if (k_.remember == RememberChoice::OnDoubleClick && GroupBox->currentIndex() >= 0)
    LastGroupIndex = GroupBox->currentIndex();
}

void TRecordForm::PriorityBoxDblClick() {
  if (k_.remember == RememberChoice::OnDoubleClick && PriorityBox->currentIndex() >= 0)
    LastPriorityIndex = PriorityBox->currentIndex();
}

// --------------------------------------------------------------------- find

void TRecordForm::LocateByName(const QString& text) {
  db::DataSet& ds = *ADODataSet1;
  if (!leaveRecord()) return;
  // LocateById leaves the records ordered by ID; this puts back the kind's own order before
  // searching by name.
  ds.setIndexFieldNames(item_.itemIndexFieldNames);
  db::LocateOptions o;
  o.partialKey = true;
  o.caseInsensitive = k_.findCaseInsensitive;
  ds.locate(item_.itemNameField, text, o);
}

void TRecordForm::LocateById(qint64 id) {
  db::DataSet& ds = *ADODataSet1;
  if (!ds.active()) return;
  // A missing ID leaves the record, its mode and the order as they are.
  const QVariant found = ds.database()->scalar(
      QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"ID\"=?").arg(item_.itemTable), {id});
  if (found.toLongLong() == 0) return;
  if (!leaveRecord()) return;
  // The order by ID stays in force after the search, until LocateByName or a reopening sets the
  // kind's own order again.
  ds.setIndexFieldNames(QStringLiteral("ID"));
  if (ds.locateId(id)) ds.edit();
}

void TRecordForm::THelpBtnClick() { ShowHelpPage(k_.helpPage); }

// ---------------------------------------------------------------- clipboard

QList<QWidget*> TRecordForm::clipboardEditors() const { return {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBMemo1}; }

// ----------------------------------------------------------- checks, stamps

bool TRecordForm::pendingNewRecordWorthKeeping() {
  // The trim makes the default blank count as no name, so a record the user never named is not
  // worth saving. AppendRecord relies on this to drop it.
  return !ADODataSet1->asString(item_.itemNameField).trimmed().isEmpty();
}

bool TRecordForm::ValidateRecord() {
  // Name, description and path are checked in this order, and the first blank one ends the check
  // with the focus meant for its editor.
  if (DBEdit2->text().trimmed().isEmpty()) return refuse(BlankMessage(k_, QStringLiteral("Name")), DBEdit2);
  if (DBEdit4->text().trimmed().isEmpty()) return refuse(BlankMessage(k_, QStringLiteral("Description")), DBEdit4);
  if (DBEdit3->text().trimmed().isEmpty()) return refuse(BlankMessage(k_, QStringLiteral("Path")), DBEdit3);
  const QString path = DBEdit3->text();
  // A web address cannot be looked up on disk, so kinds that allow one accept it without a file
  // check.
  if (k_.webAddressesAllowed && isWebAddress(path)) return true;
  if (!ExistingFileOf(path).isEmpty()) return true;
  refuse(NotFoundMessage(k_), DBEdit3);
  // Saving without the file is offered only for a record already stored, in edit mode and where
  // the kind allows it. A new record is refused after the notice.
  if (!k_.askSaveAnyway || ADODataSet1->state() != db::DataSetState::Edit) return false;
  return notices::question(SaveAnywayQuestion, this);
}

void TRecordForm::StampFileInfo(const QString& path) {
  db::DataSet& ds = *ADODataSet1;
  // DateCreated and SDateCreated both hold the file's last modification time, the second in
  // sortable form, while the last-updated column gets the moment of saving. Since beforePost calls
  // this, the values are renewed at each save that finds the file.
  const QDateTime modified = QFileInfo(path).lastModified();
  ds.setValue(QStringLiteral("DateCreated"), modified);
  ds.setValue(item_.itemLastUpdatedField, QDateTime::currentDateTime());
  ds.setValue(QStringLiteral("SDateCreated"), SortableDateTime(modified));
  ds.setValue(item_.itemSizeField, FileSizeOf(path));
}

void TRecordForm::AppendRecord(const QList<QPair<QString, QVariant>>& values, bool post) {
  db::DataSet& ds = *ADODataSet1;
  // The empty record the form started by itself is not the user's: it goes;
  // what the user was editing is saved first, as Add does.
  if (ds.state() == db::DataSetState::Insert && !pendingNewRecordWorthKeeping()) ds.cancel();
  if (!leaveRecord() || !ds.append()) return;
  // Written after the append, so these values replace the defaults that the new-record hook has
  // just set.
  for (const auto& [column, value] : values) ds.setValue(column, value);
  // A record that cannot be saved stays in the form, where the user sees
  // what was stored and can correct it.
  if (post) ds.post();
}

void TRecordForm::AddRecordForFile() {
  db::DataSet& ds = *ADODataSet1;
  // The hand-over is used once, whatever happens to the record.
  const auto clear = qScopeGuard([] {
    AppGlobals.AddFromPlayer = false;
    AppGlobals.PlayerRecordID = -1;
  });
  if (!ds.append()) return;
  // As in AppendRecord, the file's values go over the defaults; columns not among them keep their
  // default, except the comments, which are emptied below.
  for (const auto& [column, value] : AddedItemValues(k_.kind, AppGlobals.PlayerFileName, AppGlobals.PlayerFilePath))
    ds.setValue(column, value);
  ds.setValue(item_.itemCommentsField, QString());
  if (!ds.post()) {
    // The record stays in the form for the user to correct and save.
    notices::error(QStringLiteral("The record could not be saved. ") + ds.lastErrorText(), this);
  }
}

// ----------------------------------------------------------- path, picture

bool TRecordForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Image1 && e->type() == QEvent::Resize) fitPicture();
  // A new record's texts start as one blank: a field holding only it, once
  // focused or clicked, has it selected so that typing replaces it (a click
  // would otherwise put the cursor after it).
  if (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonRelease) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && edit != DBEdit1 && edit->text() == QLatin1String(" ") && !edit->hasSelectedText()) edit->selectAll();
  }
  if (e->type() == QEvent::MouseButtonDblClick) {
    if (watched == DBEdit3) DBEdit3DblClick();
    // The filter is installed on the text editors before the two boxes are created, so an event
    // may arrive while they are still null.
    if (GroupBox && watched == GroupBox->lineEdit()) GroupBoxDblClick();
    if (PriorityBox && watched == PriorityBox->lineEdit()) PriorityBoxDblClick();
  }
  // The event is passed on, so selecting, double-clicking and resizing keep their usual effect as
  // far as the base form allows.
  return TDataForm::eventFilter(watched, e);
}

void TRecordForm::DBEdit3DblClick() {
  db::DataSet& ds = *ADODataSet1;
  // The record must be in edit mode before a picture or path is written into it; if it cannot be,
  // the double-click has no effect.
  if (!ds.active() || !ds.edit()) return;
  switch (k_.pathDoubleClick) {
    case PathDoubleClick::Nothing:
      return;
    case PathDoubleClick::LoadPicture: {
      // Hidden first, so that each early return below leaves no preview that could be taken for
      // the file just asked for.
      Image1->hide();
      const QString path = DBEdit3->text();
      if (path.trimmed().isEmpty() || !FileExistsAt(path)) return;
      if (QFileInfo(path).size() > MaxPictureFileBytes) {
        notices::error(QStringLiteral("The picture file is larger than %1 MB and cannot be stored in the catalogue. ")
                           .arg(MaxPictureFileBytes / (1024 * 1024)),
                       this);
        return;
      }
      QFile f(path);
      if (!f.open(QIODevice::ReadOnly)) return;
      const QByteArray bytes = f.readAll();
      // After a read error the bytes may be incomplete, so the stored picture is left as it was.
      if (f.error() != QFileDevice::NoError) return;
      ds.setValue(QStringLiteral("Picture"), bytes);
      // Must come before showPicture, which returns at once while Image1 is hidden.
      Image1->show();
      showPicture();
      return;
    }
    case PathDoubleClick::FileDialog: {
      const QString chosen =
          notices::service().openFileName(this, k_.dialogTitle, QString(), FilterDialogText(k_.filterIndexes), nullptr);
      // An empty name means the dialog was cancelled; the path stays as it is.
      if (chosen.isEmpty()) return;
      Binder->write(DBEdit3, chosen);
      Binder->refresh();
      return;
    }
  }
}

void TRecordForm::StorePictureIfMissing(const QString& file) {
  db::DataSet& ds = *ADODataSet1;
  // A picture already stored is never replaced by a save; one that was
  // never loaded (the path typed, not double-clicked) is taken from the file,
  // or the record would open as an empty picture.
  if (!ds.blob(QStringLiteral("Picture")).isEmpty()) return;
  // Too large a file is passed over without a notice, unlike on a double-click, so the save goes
  // on and the record is stored without a picture.
  if (QFileInfo(file).size() > MaxPictureFileBytes) return;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError || bytes.isEmpty()) return;
  ds.setValue(QStringLiteral("Picture"), bytes);
  showPicture();
}

void TRecordForm::DBEdit3Change() {
  if (!Image1) return;
  // The picture itself changes only with the record or the double-click.
  const bool visible = !DBEdit3->text().trimmed().isEmpty();
  // Runs at each keystroke, so it acts only when the path turns from blank to filled or back;
  // otherwise the picture would be decoded for every letter. isVisibleTo gives the right answer
  // even while the form itself is not yet on screen.
  if (visible == Image1->isVisibleTo(this)) return;
  Image1->setVisible(visible);
  if (visible) showPicture();
}

void TRecordForm::showPicture() {
  if (!Image1 || !Image1->isVisibleTo(this)) return;
  const QByteArray bytes = ADODataSet1->active() ? ADODataSet1->blob(QStringLiteral("Picture")) : QByteArray();
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Applies the orientation stored in the image, so photographs taken sideways appear upright.
  reader.setAutoTransform(true);
  // Decode no larger than the panel: big pictures scale while reading.
  const QSize box = Frame1->size().expandedTo(QSize(120, 120));
  // The size is invalid when the format cannot tell it before decoding; the picture is then read
  // at full size and scaled only in fitPicture.
  const QSize full = reader.size();
  // With a panel of 400 by 600, a picture of 4000 by 3000 is decoded at 400 by 300. Smaller
  // pictures are read as they are.
  if (full.isValid() && (full.width() > box.width() || full.height() > box.height()))
    reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
  // Bytes that cannot be decoded give a null image, which fitPicture shows as an empty preview.
  picture_ = bytes.isEmpty() ? QImage() : reader.read();
  fitPicture();
}

// Works from the decoded picture_, so a resize needs neither the database nor a new decoding.
// Small pictures are enlarged too: 100 by 50 in a box of 300 by 300 becomes 300 by 150.
void TRecordForm::fitPicture() {
  if (!Image1) return;
  const QSize box = Image1->contentsRect().size();
  if (picture_.isNull() || box.isEmpty()) {
    Image1->clear();
    return;
  }
  Image1->setPixmap(QPixmap::fromImage(picture_.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// ------------------------------------------------------------------ colours

void TRecordForm::ApplyColors() {
  // A control added in buildControls must also be entered in the matching lists here, or it will
  // not follow the colour scheme and the bold setting.
  paintFrame();
  PaintLabels({Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, DBText4, DBText5});
  PaintEntryFields({DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBMemo1});
  PaintListBoxes({GroupBox, PriorityBox});
  ApplyBoldText({Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, DBText4, DBText5, DBEdit1,
                 DBEdit2, DBEdit3, DBEdit4, DBEdit5, GroupBox, PriorityBox, DBMemo1});
}
