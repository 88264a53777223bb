#pragma once
// The editors of the list tables (albums, video, music, sound and document
// lists) and of the groups: one class over the shared form machinery,
// driven by a table of six members. A name can be typed only while its row
// is new, and a row still named by items cannot be deleted.

#include "catalogue/DataForm.h"
#include "core/ItemKinds.h"

#include <QStringList>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

struct ListEditorKind {
  const char* variable;   // "AddAlbum1"
  std::optional<Kind> kind;  // none for the groups
  QString caption;
  int width = 0, height = 0;
  bool repaintOnActivation = true;
  QString table, nameField, descField, iconField, commentsField, lastUpdatedField;
  QString helpPage;
  DataFormLayout layout;
  // Name, description, icon, comments labels (no icon for the groups).
  QStringList labels;
  // Hints of the name, description and comments editors; empty: none.
  QStringList fieldHints;
  QString nameBlank, descBlank, iconMissing;
  QString inUseFirst, inUseSecond;  // the groups' notice is an error
  QString deleteQuestion;
  // Item tables and columns that name a row of this table.
  std::vector<std::pair<QString, QString>> usedBy;
};

enum class ListTable { Albums, VideoLists, MusicLists, SoundLists, DocumentLists, Groups };
const ListEditorKind& ListEditorKindOf(ListTable t);

class TListEditor : public TDataForm {
  Q_OBJECT
 public:
  explicit TListEditor(ListTable table, QWidget* parent = nullptr);
  ~TListEditor() override;

  const ListEditorKind& kindInfo() const { return k_; }

  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  QLineEdit* DBEdit1 = nullptr;  // name: typed only while the row is new
  QLineEdit* DBEdit2 = nullptr;  // description
  QLineEdit* DBEdit3 = nullptr;  // icon path (not in the groups editor)
  QPlainTextEdit* DBMemo1 = nullptr;
  QLabel* DBText4 = nullptr;  // last updated
  QLabel* DBText5 = nullptr;  // date created
  QLabel* Image1 = nullptr;   // icon preview

  void FormShow() override;
  void FormClose() override;
  bool OpenLists();
  void LocateList(const QString& text);
  bool ValidateList();
  // Whether an item names the row; empty when the catalogue could not be read.
  std::optional<bool> ListInUse(const QString& name);
  void ApplyColors();
  void enterOpenedMode() override;

  void TAddBtnClick() override;
  void TDeleteBtnClick() override;
  void TSaveBtnClick() override;
  void THelpBtnClick() override;
  void DBEdit1Change() { showProgress(); }
  void DBEdit3Change();
  void DBEdit3DblClick();

 protected:
  void locateText(const QString& text) override { LocateList(text); }
  QList<QWidget*> clipboardEditors() const override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void buildControls();
  void lockName();

  const ListEditorKind& k_;
};

using TAddAlbum1 = TListEditor;
using TAddVidLst1 = TListEditor;
using TAddMusLst1 = TListEditor;
using TAddSndLst1 = TListEditor;
using TAddDocLst1 = TListEditor;
using TGroups1 = TListEditor;
extern TAddAlbum1* AddAlbum1;
extern TAddVidLst1* AddVidLst1;
extern TAddMusLst1* AddMusLst1;
extern TAddSndLst1* AddSndLst1;
extern TAddDocLst1* AddDocLst1;
extern TGroups1* Groups1;
