#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the catalogue's password. The user ID is always "Admin".
class TDBLogin1 : public QDialog {
  Q_OBJECT
 public:
  explicit TDBLogin1(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;  // "Enter User ID:" (hidden)
  QLineEdit* UserID = nullptr;
  QLabel* Label2 = nullptr;  // "Enter Password:"
  QLineEdit* Password = nullptr;
  QPushButton* OKBtn1 = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;

  void FormShow();
  void OKBtn1Click();
  void CancelBtnClick();
  void HelpBtnClick();

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;  // Escape and the frame's close button cancel
};

extern TDBLogin1* DBLogin1;
