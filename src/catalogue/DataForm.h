#pragma once
// What the record forms, the list editors and the groups editor share: the
// menu (Close, Cut, Copy, Paste), the tool bar (navigate, Add, Delete, Edit,
// Save, Cancel, progress, Find, Help), the find line, the grid over the
// form's dataset and the panel beside it, and the behaviour of those parts.
// A form adds its fields to the panel and its own commands.

#include "platform/DataSetModel.h"
#include "platform/FieldBinding.h"
#include "platform/db/DataSet.h"

#include "core/ItemKinds.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QSplitter;
class QTableView;
class GlowButton;
class GradientPanel;

// Has the main window rebuild a kind's tree (a form closes after inserts or
// deletes).
void StartKindLoader(Kind k);

struct DataFormLayout {
  // Hints of Add, Delete, Edit, Save, Cancel, Find, Help; an empty Find hint
  // leaves the form without Find button and find line.
  QStringList hints;
  QString findPrompt, findHint;
  std::vector<ModelColumn> columns;
};

class TDataForm : public QWidget {
  Q_OBJECT
 public:
  explicit TDataForm(QWidget* parent = nullptr);
  ~TDataForm() override;

  QMenuBar* MainMenu1 = nullptr;
  QAction* Close1 = nullptr;
  QAction* Cut1 = nullptr;
  QAction* Copy1 = nullptr;
  QAction* Paste1 = nullptr;
  GlowButton* TFirstBtn = nullptr;
  GlowButton* TPreviousBtn = nullptr;
  GlowButton* TNextBtn = nullptr;
  GlowButton* TLastBtn = nullptr;
  GlowButton* TAddBtn = nullptr;
  GlowButton* TDeleteBtn = nullptr;
  GlowButton* TEditBtn = nullptr;
  GlowButton* TSaveBtn = nullptr;
  GlowButton* TCancelBtn = nullptr;
  QProgressBar* TProgressFill1 = nullptr;
  GlowButton* TFindBtn = nullptr;  // null without a find line
  GlowButton* THelpBtn = nullptr;
  QLabel* Label1 = nullptr;    // find prompt
  QLineEdit* Edit2 = nullptr;  // find text
  QTableView* DBGrid1 = nullptr;
  QSplitter* Splitter1 = nullptr;
  GradientPanel* Frame1 = nullptr;
  db::DataSet* ADODataSet1 = nullptr;
  DataSetModel* GridModel = nullptr;
  FieldBinder* Binder = nullptr;

  // Set by inserts and deletes; a showing clears it; closing then starts
  // the tree loader.
  bool RecordsChanged = false;

  // --- commands the forms share
  void TFirstBtnClick();
  void TPreviousBtnClick();
  void TNextBtnClick();
  void TLastBtnClick();
  void TEditBtnClick();
  void TCancelBtnClick();
  void TFindBtnClick();
  void Close1Click();
  void Cut1Click();
  void Copy1Click();
  void Paste1Click();

  // Writes an edit left pending, as moving off the record would; a new
  // record that holds nothing of the user's is dropped. False (shown) when
  // the write failed and the edit stays.
  bool keepPendingEdit();

  // The form, being up, shows what the catalogue holds now: its rows are
  // read again with the record currentId current when given (the first of
  // records just added), else the record that was. What the user typed is
  // never read over: then the rows are read once that edit is saved or
  // cancelled.
  void ShowCatalogueNow(qint64 currentId = 0);

  virtual void FormShow() = 0;
  virtual void FormClose() {}
  virtual void TAddBtnClick() = 0;
  virtual void TDeleteBtnClick() = 0;
  virtual void TSaveBtnClick() = 0;
  virtual void THelpBtnClick() = 0;

 protected:
  // Builds menu, tool bar, find line, grid and panel; returns the panel's
  // layout for the form's fields.
  QGridLayout* buildFrame(const DataFormLayout& layout);
  // A label or an edit on the panel, named as the form declares it.
  QLabel* panelLabel(QLabel*& label, const char* name, const QString& text);
  QLineEdit* panelEdit(QLineEdit*& edit, const char* name);
  // A failed check: its message ("Error! "), the focus on the field; false.
  bool refuse(const QString& text, QWidget* focus);
  // Finds by the text of the find line (Find, Enter).
  virtual void locateText(const QString& text) = 0;
  // The editors the clipboard commands act on.
  virtual QList<QWidget*> clipboardEditors() const = 0;

  // Posts or drops a pending edit before a move; false (shown) when the
  // post failed and the record stays.
  bool leaveRecord();
  // Before a showing reopens the table: a record left pending while the
  // form was hidden is written as moving off it would (or dropped, shown,
  // when that fails).
  void closeForReopen();
  // A new record left pending is posted at the next showing only if this
  // says it holds the user's entry (a form may start one by itself).
  virtual bool pendingNewRecordWorthKeeping() { return true; }
  // The mode the form stands in once its table was read, the record
  // chosen: edit mode, or a new record on an empty table.
  virtual void enterOpenedMode() = 0;
  // Progress: RecNo / RecordCount * 100, rounded.
  void showProgress();
  // A save that failed keeps the record as typed, in its mode.
  void reportPostError();
  // Colours of the parts built here; bold for the grid.
  void paintFrame();

  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void syncGridToDataSet();
  void gridRowChosen(int row);
  QWidget* clipboardTarget() const;
  void fitGridHeadings();
  bool syncingGrid_ = false;
  // Whether the pending record holds what the user typed.
  bool holdsUsersEdit();
  bool userEdited_ = false;       // since the pending record was started
  bool rereadAfterEdit_ = false;  // rows to read once the user's edit ends
  QString fittedHeadingFont_;  // the font the columns were last widened for
};

// A file (not a folder) at the path.
bool FileExistsAt(const QString& path);
// The file a typed path names: the text as typed, else without the blanks
// around it; empty when neither is a file.
QString ExistingFileOf(const QString& typed);

