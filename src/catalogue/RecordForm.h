#pragma once
// The record form of an item kind: a grid over the kind's item table, the
// record's fields, group and priority boxes and a tool bar (navigate, Add,
// Delete, Edit, Save, Cancel, Find). One class serves all five kinds; what
// differs comes from RecordFormKindOf(kind).

#include "catalogue/DataForm.h"
#include "catalogue/RecordKinds.h"
#include "core/FileStamps.h"
#include "platform/DataSetModel.h"
#include "platform/FieldBinding.h"
#include "platform/db/DataSet.h"


#include <QImage>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The part of a path after its last separator ("\" from Windows data, or
// "/"); the whole path when it has none.
QString FileNameOfPath(const QString& path);

class TRecordForm : public TDataForm {
  Q_OBJECT
 public:
  explicit TRecordForm(Kind kind, QWidget* parent = nullptr);
  ~TRecordForm() override;

  const RecordFormKind& kindInfo() const { return k_; }
  const ItemKind& itemKind() const { return item_; }

  // --- the fields, named as the other windows know them
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label9 = nullptr;
  QLabel* Label10 = nullptr;
  QLineEdit* DBEdit1 = nullptr;  // list (read-only)
  QLineEdit* DBEdit2 = nullptr;  // name
  QLineEdit* DBEdit3 = nullptr;  // path
  QLineEdit* DBEdit4 = nullptr;  // description
  QLineEdit* DBEdit5 = nullptr;  // search word
  QComboBox* GroupBox = nullptr;     // CMBGROUP / DBComboBox1
  QComboBox* PriorityBox = nullptr;  // CMBPRIORITY / DBComboBox2
  QPlainTextEdit* DBMemo1 = nullptr;
  QLabel* DBText4 = nullptr;  // last updated
  QLabel* DBText5 = nullptr;  // date created
  QLabel* Image1 = nullptr;   // picture form: the stored picture

  // --- state, reset at each showing
  int LastGroupIndex = 0;
  int LastPriorityIndex = 0;

  // --- operations
  void FormShow() override;
  void FormActivate();
  void FormClose() override;
  void LocateById(qint64 id);
  bool OpenRecords();
  void LocateByName(const QString& text);
  void SetNewRecordDefaults();
  void LoadGroups();
  void ApplyColors();
  bool ValidateRecord();
  // A new record without a name is the one the form started by itself.
  bool pendingNewRecordWorthKeeping() override;
  void enterOpenedMode() override;
  void StampFileInfo(const QString& path);
  void AddRecordForFile();
  // A record another window adds through this form's dataset: the new
  // record's defaults, then values over them; posted when post is set.
  void AppendRecord(const QList<QPair<QString, QVariant>>& values, bool post);

  // --- command handlers
  void TAddBtnClick() override;
  void TDeleteBtnClick() override;
  void TSaveBtnClick() override;
  void THelpBtnClick() override;
  void DBEdit2Change() { showProgress(); }
  void DBEdit3Change();
  void DBEdit3DblClick();
  void GroupBoxClick(int index);     // CMBGROUPClick / DBComboBox1Click
  void PriorityBoxClick(int index);  // CMBPRIORITYClick / DBComboBox2Click
  void GroupBoxDblClick();
  void PriorityBoxDblClick();

 protected:
  void locateText(const QString& text) override { LocateByName(text); }
  QList<QWidget*> clipboardEditors() const override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void buildControls();
  void connectDataSet();
  void showPicture();
  void fitPicture();
  void StorePictureIfMissing(const QString& file);
  QString currentListName() const;

  const RecordFormKind& k_;
  const ItemKind& item_;
  QImage picture_;  // the stored picture, decoded no larger than the panel
};

// The five form variables: one class, five instances.
using TPictInfo1 = TRecordForm;
using TVidInfo1 = TRecordForm;
using TMusInfo1 = TRecordForm;
using TSndInfo1 = TRecordForm;
using TDocInfo1 = TRecordForm;
extern TPictInfo1* PictInfo1;
extern TVidInfo1* VidInfo1;
extern TMusInfo1* MusInfo1;
extern TSndInfo1* SndInfo1;
extern TDocInfo1* DocInfo1;
// The record form of a kind (null before the forms are created).
TRecordForm* RecordFormOf(Kind k);
