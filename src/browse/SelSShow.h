#pragma once
// The modal slide show chooser of the main window's "Run Slide Show": the
// stored shows as icons. Showing it sets AppGlobals.Cancelled; only OK
// clears it, leaving the chosen name in AppGlobals.SlideShowName.

#include <QDialog>

class QListWidget;
class GlowButton;
class GradientPanel;
class SmoothLabel;

class TSelSShow1 : public QDialog {
  Q_OBJECT
 public:
  explicit TSelSShow1(QWidget* parent = nullptr);

  GradientPanel* Frame1 = nullptr;
  SmoothLabel* Label1 = nullptr;
  QListWidget* ListView1 = nullptr;
  GlowButton* OKBtn1 = nullptr;
  GlowButton* CancelBtn = nullptr;
  GlowButton* HelpBtn = nullptr;

  void FormShow();
  void ApplyColors();
  void ListView1Click();
  void OKBtn1Click();
  void CancelBtnClick();
  void HelpBtnClick();

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;  // Escape and the frame's close button cancel
};

extern TSelSShow1* SelSShow1;
