#pragma once
// The find dialog: a file type or a typed name to search the disk for. It
// leaves the type code and the mask in AppGlobals (FindFilterIndex,
// FindFileMask; the mask stays empty when cancelled) and where the search is
// to begin in StartAt.

#include "browse/FileSearch.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <array>

class GradientPanel;
class GlowButton;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QLabel;

// One choice of the dialog: its caption, the filter index of the same type
// (37 for a typed name) and the masks searched for.
struct FindChoice {
  const char* caption;
  int code;
  const char* mask;  // null for the typed name
};
inline constexpr int FindChoiceCount = 35;
const std::array<FindChoice, FindChoiceCount>& FindChoices();

class TFindFile1 : public QDialog {
  Q_OBJECT
 public:
  explicit TFindFile1(QWidget* parent = nullptr);
  ~TFindFile1() override;

  void FormShow();
  void ApplyColors();
  void OKBtn1Click();
  void CancelBtnClick();
  void HelpBtnClick();
  // Chooses a folder to search from; the search then begins there.
  void StrtSrchBtnClick();

  // RDFIND01 .. RDFIND35
  QList<QRadioButton*> RDFIND;
  QLineEdit* Text1 = nullptr;
  QCheckBox* CHKBEGINFOLDER = nullptr;
  GlowButton* OKBtn1 = nullptr;
  GlowButton* CancelBtn = nullptr;
  GlowButton* HelpBtn = nullptr;
  GlowButton* StrtSrchBtn = nullptr;
  GradientPanel* Panel1 = nullptr;
  QLabel* Label1 = nullptr;

  // After OK: where the search is to begin (the explorer applies it when
  // it starts its next search, never while one runs).
  SearchStart StartAt;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QString chosenFolder_;
};

extern TFindFile1* FindFile1;
