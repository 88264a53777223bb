/*
 * Carries the shared behaviour of the catalogue's editing forms: a dataset feeds a grid, a
 * progress bar and, through the Binder, the fields on the panel. A derived form calls buildFrame
 * once while it is constructed; after that, a showing runs its FormShow, and commands that move to
 * another record first go through leaveRecord, which settles the pending edit or blocks the move.
 * Dataset signals flow back into the grid and progress bar, and syncingGrid_ keeps that echo from
 * being taken for a user's choice. Two flags, userEdited_ and rereadAfterEdit_, decide whether
 * rows may be read again at once or must wait until typed text is saved or cancelled.
 */
#include "catalogue/DataForm.h"

#include "platform/Notices.h"
#include "platform/ScreenFit.h"
#include "platform/StyledWidgets.h"
#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

// Without a registered host there is no tree to rebuild, and the call does nothing.
void StartKindLoader(Kind k) {
  if (windows::Host* h = windows::host()) h->reloadTree(k);
}

bool FileExistsAt(const QString& path) {
  const QFileInfo fi(path);
  return !path.isEmpty() && fi.exists() && fi.isFile();
}

// The text as typed is tried first, so a file whose name really begins or ends with a blank is
// still found. For " a.txt " the result is "a.txt" when just the trimmed name exists.
QString ExistingFileOf(const QString& typed) {
  if (FileExistsAt(typed)) return typed;
  const QString bare = typed.trimmed();
  return FileExistsAt(bare) ? bare : QString();
}

// The dataset exists before the grid and the progress bar, which buildFrame makes later. The
// handlers connected here may therefore run without them, and showProgress and syncGridToDataSet
// test for null for that reason.
TDataForm::TDataForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::Tool | Qt::WindowStaysOnTopHint) {
  ADODataSet1 = new db::DataSet(this);
  ADODataSet1->setObjectName(QStringLiteral("ADODataSet1"));
  GridModel = new DataSetModel(ADODataSet1, this);
  Binder = new FieldBinder(ADODataSet1, this);
  connect(ADODataSet1, &db::DataSet::currentChanged, this, [this] {
    showProgress();
    syncGridToDataSet();
  });
  connect(ADODataSet1, &db::DataSet::rowsReset, this, [this] {
    showProgress();
    syncGridToDataSet();
  });
  connect(Binder, &FieldBinder::edited, this, [this] { userEdited_ = true; });
  // A change of state starts or ends a pending record, so the typed-in mark is cleared here and
  // set again by the next edit the Binder reports. Example: Add enters Insert and clears it, a
  // typed letter sets it, the post clears it.
  connect(ADODataSet1, &db::DataSet::stateChanged, this, [this] {
    userEdited_ = false;
    // Queued: the save that ended the edit goes on to edit mode first.
    if (rereadAfterEdit_ && !ADODataSet1->editing())
      QTimer::singleShot(0, this, [this] {
        // Tested again because closeForReopen or another reread may have cleared the flag while
        // this call was queued.
        if (rereadAfterEdit_) ShowCatalogueNow();
      });
  });
}

TDataForm::~TDataForm() = default;

// The derived form must call this before panelLabel, panelEdit or paintFrame, since those use
// Frame1 and the other parts made here.
QGridLayout* TDataForm::buildFrame(const DataFormLayout& layout) {
  auto* outer = new QVBoxLayout(this);
  // Each form has its own fixed size at each showing.
  outer->setSizeConstraint(QLayout::SetNoConstraint);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  MainMenu1 = new QMenuBar(this);
  QMenu* file = MainMenu1->addMenu(QStringLiteral("&File"));
  Close1 = file->addAction(QStringLiteral("C&lose"), this, &TDataForm::Close1Click);
  Close1->setShortcut(Qt::Key_F12);
  QMenu* edit = MainMenu1->addMenu(QStringLiteral("&Edit"));
  Cut1 = edit->addAction(QStringLiteral("C&ut"), this, &TDataForm::Cut1Click);
  Cut1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  Copy1 = edit->addAction(QStringLiteral("C&opy"), this, &TDataForm::Copy1Click);
  Copy1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  Paste1 = edit->addAction(QStringLiteral("&Paste"), this, &TDataForm::Paste1Click);
  Paste1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  outer->setMenuBar(MainMenu1);

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("AdvToolBar1"));
  // The button's member pointer is passed by reference, so the form's field is filled as the
  // button is made.
  const auto button = [&](GlowButton*& b, const char* name, const QString& text, const QString& hint, auto handler) {
    b = new GlowButton(text, bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);  // the clipboard commands act on the focused field
    connect(b, &QPushButton::clicked, this, handler);
    bar->addWidget(b);
  };
  // Hints are taken by position: 0 to 4 for Add to Cancel, 5 for Find, 6 for Help. A list that is
  // too short gives empty tool tips, as value() returns an empty string past the end.
  const QStringList& h = layout.hints;
  button(TFirstBtn, "TFirstBtn", QStringLiteral("|<"), QStringLiteral("Go To First Record"), [this] { TFirstBtnClick(); });
  button(TPreviousBtn, "TPreviousBtn", QStringLiteral("<"), QStringLiteral("Go To Previous Record"),
         [this] { TPreviousBtnClick(); });
  button(TNextBtn, "TNextBtn", QStringLiteral(">"), QStringLiteral("Go To Next Record"), [this] { TNextBtnClick(); });
  button(TLastBtn, "TLastBtn", QStringLiteral(">|"), QStringLiteral("Go To Last Record"), [this] { TLastBtnClick(); });
  bar->addSeparator();
  button(TAddBtn, "TAddBtn", QStringLiteral("Add"), h.value(0), [this] { TAddBtnClick(); });
  button(TDeleteBtn, "TDeleteBtn", QStringLiteral("Delete"), h.value(1), [this] { TDeleteBtnClick(); });
  button(TEditBtn, "TEditBtn", QStringLiteral("Edit"), h.value(2), [this] { TEditBtnClick(); });
  button(TSaveBtn, "TSaveBtn", QStringLiteral("Save"), h.value(3), [this] { TSaveBtnClick(); });
  button(TCancelBtn, "TCancelBtn", QStringLiteral("Cancel"), h.value(4), [this] { TCancelBtnClick(); });
  TProgressFill1 = new QProgressBar(bar);
  TProgressFill1->setObjectName(QStringLiteral("TProgressFill1"));
  TProgressFill1->setRange(0, 100);
  TProgressFill1->setValue(0);
  TProgressFill1->setMaximumWidth(140);
  bar->addWidget(TProgressFill1);
  // Without a Find hint TFindBtn stays null, and later code has to test it. Label1 and Edit2 are
  // made in either case and just stay hidden.
  if (!h.value(5).isEmpty())
    button(TFindBtn, "TFindBtn", QStringLiteral("Find"), h.value(5), [this] { TFindBtnClick(); });
  button(THelpBtn, "THelpBtn", QStringLiteral("Help"), h.value(6), [this] { THelpBtnClick(); });
  outer->addWidget(bar);

  // The find line, hidden until the first Find.
  auto* findRow = new QHBoxLayout;
  findRow->setContentsMargins(6, 4, 6, 4);
  Label1 = new QLabel(layout.findPrompt, this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setToolTip(layout.findHint);
  // Lets eventFilter see Enter in the find field.
  Edit2->installEventFilter(this);
  findRow->addWidget(Label1);
  findRow->addWidget(Edit2, 1);
  Label1->hide();
  Edit2->hide();
  outer->addLayout(findRow);

  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  DBGrid1 = new QTableView(Splitter1);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  GridModel->setColumns(layout.columns);
  DBGrid1->setModel(GridModel);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
  DBGrid1->verticalHeader()->hide();
  DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  DBGrid1->horizontalHeader()->setDefaultSectionSize(110);
  // The view gets its selection model from setModel, so this connection has to come after it; a
  // later setModel would leave it tied to the old one.
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& now, const QModelIndex&) {
            if (!syncingGrid_ && now.isValid()) gridRowChosen(now.row());
          });

  Frame1 = new GradientPanel(Splitter1);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  auto* grid = new QGridLayout(Frame1);
  grid->setVerticalSpacing(2);
  grid->setContentsMargins(8, 6, 8, 6);
  // Both widgets already belong to the splitter; adding them again fixes the order, grid left and
  // panel right, that the stretch factors 3 and 2 count on.
  Splitter1->addWidget(DBGrid1);
  Splitter1->addWidget(Frame1);
  Splitter1->setStretchFactor(0, 3);
  Splitter1->setStretchFactor(1, 2);
  outer->addWidget(Splitter1, 1);
  return grid;
}

QLabel* TDataForm::panelLabel(QLabel*& label, const char* name, const QString& text) {
  label = new QLabel(text, Frame1);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QLineEdit* TDataForm::panelEdit(QLineEdit*& edit, const char* name) {
  edit = new QLineEdit(Frame1);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

bool TDataForm::refuse(const QString& text, QWidget* focus) {
  notices::error(text, this);
  focus->setFocus();
  return false;
}

void TDataForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Spontaneous events come from the window system, for example when a minimised window is
  // restored. Running FormShow for them would reopen the table under the user.
  if (e->spontaneous()) return;
  FormShow();
  // The showing gives the form its size where it stands: keep it on the screen.
  screenfit::fitOnScreen(this);
}

void TDataForm::closeEvent(QCloseEvent* e) {
  // Closing only hides the form, and the program may end before it shows
  // again: the edit is written now, or the form stays open with it.
  if (!keepPendingEdit()) return e->ignore();
  // Comes after the pending edit is settled, so a form that has a tree rebuilt from here has its
  // last record written by then.
  FormClose();
  e->accept();
}

void TDataForm::Close1Click() { close(); }

// --------------------------------------------------------------- navigation

bool TDataForm::leaveRecord() {
  db::DataSet& ds = *ADODataSet1;
  // With the table closed there is no record to leave; false makes the navigation commands do
  // nothing.
  if (!ds.active()) return false;
  if (ds.checkBrowseMode()) return true;
  reportPostError();
  return false;
}

bool TDataForm::keepPendingEdit() {
  db::DataSet& ds = *ADODataSet1;
  // Here a closed table counts as success, unlike in leaveRecord: nothing can be lost, and false
  // would keep the form from closing.
  if (!ds.active()) return true;
  // A blank record the form started by itself is dropped before leaveRecord could try to post it.
  if (ds.state() == db::DataSetState::Insert && !pendingNewRecordWorthKeeping()) {
    ds.cancel();
    return true;
  }
  return leaveRecord();
}

void TDataForm::closeForReopen() {
  db::DataSet& ds = *ADODataSet1;
  // Cleared before the cancel or post below, whose change of state would otherwise queue a reread
  // of a table that is about to be closed.
  rereadAfterEdit_ = false;  // the reopening reads every row
  if (ds.state() == db::DataSetState::Insert && !pendingNewRecordWorthKeeping()) ds.cancel();
  // The reopening cannot wait for a correction, so a record that fails to save is given up here,
  // where keepPendingEdit would hold on to it. The message comes first because it reads the
  // dataset's last error.
  if (ds.active() && !ds.checkBrowseMode()) {
    reportPostError();
    ds.cancel();
  }
  ds.close();
}

bool TDataForm::holdsUsersEdit() {
  const db::DataSet& ds = *ADODataSet1;
  switch (ds.state()) {
    case db::DataSetState::Edit:
      // Forms stand in edit mode without anything being typed, so the mode by itself proves
      // nothing; a changed value does.
      return ds.modified();
    case db::DataSetState::Insert:
      // A new record the form started, or Add gave its defaults, is not yet
      // the user's; one handed over by another window is.
      return userEdited_ || (ds.modified() && pendingNewRecordWorthKeeping());
    default:
      return false;
  }
}

void TDataForm::ShowCatalogueNow(qint64 currentId) {
  db::DataSet& ds = *ADODataSet1;
  if (!ds.active() || !isVisible()) return;  // a showing reads the rows anyway
  // The postponed reread is started by the stateChanged handler and passes no id, so it asks for
  // no particular record.
  if (holdsUsersEdit()) {
    rereadAfterEdit_ = true;
    return;
  }
  rereadAfterEdit_ = false;
  // Taken before the cancel, which ends the mode. A form that stood in edit or insert mode is put
  // back through enterOpenedMode, while one that was browsing goes on browsing.
  const db::DataSetState was = ds.state();
  ds.cancel();
  // Only the row order is read again; the rows themselves as they are shown.
  if (!ds.requery())
    notices::error(QStringLiteral("The records could not be read again. ") + ds.lastErrorText(), this);
  // Follows the requery because a record just added is not among the rows read earlier. Zero means
  // that no record was asked for.
  if (currentId != 0) ds.locateId(currentId);
  if (was != db::DataSetState::Browse) enterOpenedMode();
}

void TDataForm::reportPostError() {
  notices::error(QStringLiteral("The record could not be saved. ") + ADODataSet1->lastErrorText(), this);
}

void TDataForm::TFirstBtnClick() {
  if (!leaveRecord()) return;
  ADODataSet1->first();
  // Overrides what showProgress works out for the first record: with 4 records that would be 25,
  // while the bar should be empty at the start.
  TProgressFill1->setValue(0);
}

void TDataForm::TPreviousBtnClick() {
  if (leaveRecord()) ADODataSet1->prior();
}

void TDataForm::TNextBtnClick() {
  if (leaveRecord()) ADODataSet1->next();
}

void TDataForm::TLastBtnClick() {
  if (leaveRecord()) ADODataSet1->last();
}

void TDataForm::TEditBtnClick() { ADODataSet1->edit(); }

void TDataForm::TCancelBtnClick() { ADODataSet1->cancel(); }

void TDataForm::gridRowChosen(int row) {
  db::DataSet& ds = *ADODataSet1;
  // The grid already agrees with the dataset; going on would post a pending edit for no move.
  if (row == GridModel->currentRow()) return;
  // When the row is no record of the dataset, or the pending edit could not be saved, the
  // highlight has already moved; the sync takes it back to the record that is still current.
  if (row >= ds.recordCount() || !leaveRecord()) {
    syncGridToDataSet();
    return;
  }
  // Grid rows count from 0 and record numbers from 1, so row 4 is record 5.
  ds.setRecNo(row + 1);
  syncGridToDataSet();
}

void TDataForm::syncGridToDataSet() {
  if (!DBGrid1) return;
  const int row = GridModel->currentRow();
  // A negative row means there is no current record to highlight.
  if (row < 0) return;
  const QModelIndex current = DBGrid1->currentIndex();
  if (current.isValid() && current.row() == row) return;
  // Setting the current index fires currentRowChanged; the flag tells that handler that the
  // dataset moved the highlight. It must be cleared again before leaving, or clicks in the grid
  // would be ignored.
  syncingGrid_ = true;
  // Keeping the column stops the grid from jumping sideways when the record changes.
  const QModelIndex at = GridModel->index(row, current.isValid() ? current.column() : 0);
  DBGrid1->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  DBGrid1->scrollTo(at);
  syncingGrid_ = false;
}

void TDataForm::showProgress() {
  const db::DataSet& ds = *ADODataSet1;
  // Leaves before the division when there are no records.
  if (!TProgressFill1 || !ds.active() || ds.recordCount() < 1) return;
  // Record 2 of 3 gives 66.67 and shows as 67. The cast to double comes first, as whole-number
  // division would give 0 until the last record.
  TProgressFill1->setValue(int(std::lround(double(ds.recNo()) / ds.recordCount() * 100.0)));
  TProgressFill1->repaint();
}

// --------------------------------------------------------------------- find

void TDataForm::TFindBtnClick() {
  Label1->show();
  Edit2->show();
  Edit2->setFocus();
  // The first click normally just opens the empty line; with text already in it, a click searches
  // at once.
  if (!Edit2->text().trimmed().isEmpty()) locateText(Edit2->text());
}

bool TDataForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Edit2 && e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    // Key_Return is the main key and Key_Enter the one on the keypad. The event is still passed on
    // below, so the field handles the key as usual.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) locateText(Edit2->text());
  }
  return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------- clipboard

QWidget* TDataForm::clipboardTarget() const {
  // focusWidget() remembers the form's last focused child even while a menu has the keyboard. A
  // widget outside clipboardEditors gives null, so these commands leave it alone.
  QWidget* w = focusWidget();
  return clipboardEditors().contains(w) ? w : nullptr;
}

void TDataForm::Cut1Click() {
  QWidget* w = clipboardTarget();
  // Read-only editors are never emptied: a record would lose its list.
  if (!w || !Binder->isEditable(w)) return;
  // Cut takes the whole text of the field, not just the selection. A widget is either a line edit
  // or a memo, so one of the two casts at most succeeds.
  QString text;
  if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) text = m->toPlainText();
  QApplication::clipboard()->setText(text);
  // The field is emptied through the Binder so that the record changes too; the refresh then shows
  // the new value.
  Binder->write(w, QString());
  Binder->refresh();
}

void TDataForm::Copy1Click() {
  // No null test is needed: qobject_cast of a null pointer gives null, and neither branch runs.
  QWidget* w = clipboardTarget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->copy();
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->copy();
}

void TDataForm::Paste1Click() {
  QWidget* w = clipboardTarget();
  if (!w || !Binder->isEditable(w)) return;
  // The pasted text joins what is in the line edit, and the resulting full text is then written to
  // the record.
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->paste();
    Binder->write(w, e->text());
  }
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->paste();  // the memo writes on every change
}

// ------------------------------------------------------------------ colours

void TDataForm::paintFrame() {
  PaintForm(this, Frame1);
  PaintLabels({Label1});
  PaintEntryFields({Edit2});
  PaintGrid(DBGrid1);
  // The grid's cell lines show while the option is clear.
  DBGrid1->setShowGrid(!AppGlobals.GridLines);
  // TFindBtn is added separately because it can be null.
  QList<GlowButton*> buttons{TFirstBtn, TPreviousBtn, TNextBtn, TLastBtn, TAddBtn, TDeleteBtn,
                             TEditBtn,  TSaveBtn,     TCancelBtn, THelpBtn};
  if (TFindBtn) buttons << TFindBtn;
  PaintGlowButtons(buttons);
  QPalette bar = TProgressFill1->palette();
  bar.setColor(QPalette::Base, SchemeColor(AppGlobals.ListBoxColor));
  bar.setColor(QPalette::Text, SchemeColor(AppGlobals.ListBoxTextColor));
  TProgressFill1->setPalette(bar);
  ApplyBoldText({Label1, Edit2, DBGrid1});
  // Has to follow ApplyBoldText, since bold headings need more room and are measured in their
  // final font.
  fitGridHeadings();
}

void TDataForm::fitGridHeadings() {
  // A heading wider than its column is clipped at both ends. Columns widen to
  // their heading only when the heading's font changes, so a column the user
  // narrowed stays as he left it.
  QHeaderView* header = DBGrid1->horizontalHeader();
  // Makes sure that style settings have reached the header's font before it is compared.
  header->ensurePolished();
  const QString font = header->font().toString();
  if (font == fittedHeadingFont_) return;
  // The member starts empty, so the first painting fits the columns. With the default width of
  // 110, a heading that needs 130 widens its column to 130, and one that needs 90 leaves it at
  // 110.
  fittedHeadingFont_ = font;
  for (int i = 0; i < header->count(); ++i)
    if (header->sectionSize(i) < header->sectionSizeHint(i)) header->resizeSection(i, header->sectionSizeHint(i));
}
