#pragma once
// The modal group chooser: the groups as icons; OK makes the chosen one the
// current group (what new records receive). Showing it sets
// AppGlobals.Cancelled; only OK clears it.

#include <QDialog>

class QListWidget;
class GlowButton;
class GradientPanel;
class SmoothLabel;

class TSelGroup1 : public QDialog {
  Q_OBJECT
 public:
  explicit TSelGroup1(QWidget* parent = nullptr);

  GradientPanel* Frame1 = nullptr;
  SmoothLabel* Label1 = nullptr;
  QListWidget* ListView1 = nullptr;
  GlowButton* OKBtn1 = nullptr;
  GlowButton* CancelBtn = nullptr;
  GlowButton* HelpBtn = nullptr;

  void FormShow();
  void FillGroupNames();
  void ApplyColors();
  void ListView1Click();
  void OKBtn1Click();
  void CancelBtnClick();
  void HelpBtnClick();

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;  // Escape and the frame's close button cancel
};

extern TSelGroup1* SelGroup1;
