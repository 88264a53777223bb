#pragma once

#include "platform/StyledWidgets.h"

#include <QDialog>

class QLabel;
class QLineEdit;

// Asks for the catalogue's password. The user ID is always "Admin".
class TDBLogin1 : public QDialog {
  Q_OBJECT
 public:
  explicit TDBLogin1(QWidget* parent = nullptr);

  GradientPanel* Panel1 = nullptr;  // fills the dialog
  QLabel* Label1 = nullptr;  // "Enter User ID:" (hidden)
  QLineEdit* UserID = nullptr;
  QLabel* Label2 = nullptr;  // "Enter Password:"
  QLineEdit* Password = nullptr;
  GlowButton* OKBtn1 = nullptr;
  GlowButton* CancelBtn = nullptr;
  GlowButton* HelpBtn = nullptr;

  void FormShow();
  // Paints the dialog in the colour scheme.
  void ApplyColors();
  void OKBtn1Click();
  void CancelBtnClick();
  void HelpBtnClick();

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;  // Escape and the frame's close button cancel
};

extern TDBLogin1* DBLogin1;
