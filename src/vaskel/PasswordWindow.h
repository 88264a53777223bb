#pragma once
// The one window of the password tool: choose a database file, give its old
// password and the new one (twice), or leave the new one blank to remove it.
// Passwords are used exactly as typed, as Pelmora's login uses them.

#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class THelpFrm1;

namespace db {
struct Error;
}

class TVaskel1 : public QDialog {
  Q_OBJECT
 public:
  explicit TVaskel1(QWidget* parent = nullptr);
  ~TVaskel1() override;

  QFrame* Frame1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Text1 = nullptr;  // the database file
  QLabel* Label2 = nullptr;
  QLineEdit* Text2 = nullptr;  // user ID, not used
  QLabel* Label3 = nullptr;
  QLineEdit* Text3 = nullptr;  // old password
  QLabel* Label4 = nullptr;
  QLineEdit* Text4 = nullptr;  // new password
  QLabel* Label5 = nullptr;
  QLineEdit* Text5 = nullptr;  // confirmation
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;
  THelpFrm1* HelpFrm1 = nullptr;  // made when first asked for

  // Fills the fields from the program's arguments (program name left out).
  void FormLoad(const QStringList& arguments);
  void Text1DblClick();
  bool ValidateInput();
  void OKBtnClick();
  void CancelBtnClick();
  void HelpBtnClick();

  // True while a change runs.
  bool busy() const { return busy_; }

  // The error text shown after "Error - " for a failed change.
  static QString ErrorDescription(const db::Error& e, const QString& path);

 signals:
  // A change started by OK has ended and its notice has been shown.
  void changeEnded();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Disables the fields and shows the busy cursor while a change runs.
  void setBusy(bool busy);
  bool busy_ = false;
};
