#pragma once
// The dialog that asks for the full path of a new folder. The caller puts
// the current folder into AppGlobals.NewFolderPath and shows it modally; it
// hands back the path to create there, or sets AppGlobals.Cancelled.

#include <QDialog>
#include <QString>

class GradientPanel;
class GlowButton;
class QLabel;
class QLineEdit;

// What is wrong with a new folder's path as typed.
enum class NewFolderProblem { None, Empty, Exists };
NewFolderProblem CheckNewFolder(const QString& path);
// The edit's start text: the folder and a separator to type the name behind.
QString NewFolderStartText(const QString& folder);
// Creates the folder's last level (its parent must exist); false when that
// fails.
bool CreateNewFolder(const QString& path);

class TNewFolder1 : public QDialog {
  Q_OBJECT
 public:
  explicit TNewFolder1(QWidget* parent = nullptr);
  ~TNewFolder1() override;

  void FormShow();
  void ApplyColors();
  void FolderBtnClick();
  void OKBtn1Click();
  void CancelBtnClick();
  void HelpBtnClick();

  GradientPanel* Panel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Text1 = nullptr;
  GlowButton* FolderBtn = nullptr;
  GlowButton* OKBtn1 = nullptr;
  GlowButton* CancelBtn = nullptr;
  GlowButton* HelpBtn = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;  // Esc and the close box cancel as Cancel does

 private:
  QString startFolder_;
};

extern TNewFolder1* NewFolder1;
