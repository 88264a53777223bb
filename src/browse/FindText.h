#pragma once
// The modal "Find Text" prompt of the document viewer: OK leaves the typed
// text in AppGlobals.FindTextString, Cancel leaves it empty.

#include <QDialog>

class QLineEdit;
class GlowButton;
class GradientPanel;
class SmoothLabel;

class TFindText1 : public QDialog {
  Q_OBJECT
 public:
  explicit TFindText1(QWidget* parent = nullptr);

  GradientPanel* Frame1 = nullptr;
  SmoothLabel* Label1 = nullptr;
  QLineEdit* Text1 = nullptr;
  GlowButton* OKBtn1 = nullptr;
  GlowButton* CancelBtn = nullptr;
  GlowButton* HelpBtn = nullptr;

  void FormShow();
  void FormActivate();
  void ApplyColors();
  void OKBtn1Click();
  void CancelBtnClick();
  void HelpBtnClick();

 protected:
  void showEvent(QShowEvent* e) override;
  bool event(QEvent* e) override;
  void reject() override;  // Escape and the frame's close button cancel
};

extern TFindText1* FindText1;

// Registers the prompt as a form made at start-up.
void RegisterFindText();
