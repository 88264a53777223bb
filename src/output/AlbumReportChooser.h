#pragma once
// The chooser of the two photo album reports: every album with its
// pictures, or the pictures of one album with their texts and stored
// pictures. Made once at start-up, shown modeless; OK starts the report and
// leaves the chooser open.

#include <QDialog>

class GlowButton;
class GradientPanel;
class QComboBox;
class QLabel;
class QRadioButton;
class SmoothLabel;

class TORPrint1 : public QDialog {
  Q_OBJECT
 public:
  explicit TORPrint1(QWidget* parent = nullptr);

  GradientPanel* Frame1 = nullptr;
  SmoothLabel* Label1 = nullptr;
  QRadioButton* RDOPTION1 = nullptr;  // every album with its pictures
  QLabel* OrLabel = nullptr;
  QRadioButton* RDOPTION2 = nullptr;  // the pictures of one album
  QLabel* AlbumLabel = nullptr;
  QComboBox* CMBALBUMS = nullptr;
  GlowButton* OKBtn1 = nullptr;
  GlowButton* CancelBtn = nullptr;
  GlowButton* HelpBtn = nullptr;

  void FormShow();
  void InitColors();
  void LoadPhotoAlbums();
  // Starts the chosen report; false when nothing was started (no printer
  // chosen).
  bool OKBtn1Click();
  void CancelBtnClick();
  void HelpBtnClick();
  void RDOPTION1Click();
  void RDOPTION2Click();

 protected:
  void showEvent(QShowEvent* e) override;
};

extern TORPrint1* ORPrint1;
