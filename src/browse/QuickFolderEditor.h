#pragma once
// The quick folder list editor: folders picked in a folder tree or file
// list, each with a file-type filter, kept in "FldrList.Ini" in the order
// the explorer's quick folder button visits them. Modeless; OK rewrites the
// file whole, Cancel drops the edits.

#include <QDialog>
#include <QString>

class GradientPanel;
class GlowButton;
class QComboBox;
class QLabel;
class QListWidget;
class ShellPane;

class TSetFolder1 : public QDialog {
  Q_OBJECT
 public:
  explicit TSetFolder1(QWidget* parent = nullptr);
  ~TSetFolder1() override;

  void FormShow();
  void ApplyColors();
  void CMBFILTERClick(int index);
  void SSAddFileBtnClick();
  void SSDelFileBtnClick();
  void SSDelAllBtnClick();
  void SSUpBtnClick();
  void SSDownBtnClick();
  void OKBtn1Click();
  void CancelBtnClick();
  void HelpBtnClick();
  bool SaveFolderList();
  bool ReadFolderList();
  QStringList Lines() const;

  GradientPanel* Panel1 = nullptr;
  QLabel* Label1 = nullptr;
  ShellPane* Shell = nullptr;  // PTxShTree1 beside PTxShList1
  QComboBox* CMBFILTER = nullptr;
  QListWidget* ListBox1 = nullptr;
  GlowButton* SSAddFileBtn = nullptr;
  GlowButton* SSDelFileBtn = nullptr;
  GlowButton* SSDelAllBtn = nullptr;
  GlowButton* SSUpBtn = nullptr;
  GlowButton* SSDownBtn = nullptr;
  GlowButton* OKBtn1 = nullptr;
  GlowButton* CancelBtn = nullptr;
  GlowButton* HelpBtn = nullptr;
  // "T" when the folder tree was entered last, "L" when the file list was.
  QString LastFocus;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void setLines(const QStringList& lines, int selected);
};

extern TSetFolder1* SetFolder1;
