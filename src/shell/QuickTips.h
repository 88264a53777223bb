#pragma once
// Getting-started tips of one topic (from "StartTip.Txt") or random quick
// tips (from "TipHelp.Txt"). Callers open a windows::QuikTipsRequest with
// the topic letter; the dialog is modeless.

#include <QDialog>
#include <QRandomGenerator>
#include <QString>

#include <array>

class QCheckBox;
class QLabel;
class QTextEdit;
class GlowButton;
class GradientPanel;
class SmoothLabel;

class TQuikTips1 : public QDialog {
  Q_OBJECT
 public:
  static constexpr int MaxTips = 70;

  explicit TQuikTips1(QWidget* parent = nullptr);

  // Shows the current tip and advances.
  void SetTips();
  void SetStartTips();
  void GetStartTips();
  void SetQuickTips();
  void GetQuickTips();
  void InitColors();

  void FormShow();
  void OKBtn1Click();
  void CancelBtnClick();
  void HelpBtnClick();
  void CHKSTARTClick();

  // The tip shown next, 1-based (for the cycling checks).
  int position() const { return TipPos; }
  int tipCount() const { return TipCount; }
  const QString& tip(int line) const { return Tips.at(line); }
  // Makes the random quick tips repeatable.
  void seedRandom(quint32 seed);

  GradientPanel* Frame1 = nullptr;
  SmoothLabel* Label1 = nullptr;
  QLabel* Image1 = nullptr;
  QTextEdit* Memo1 = nullptr;
  QCheckBox* CHKSTART = nullptr;
  GlowButton* OKBtn1 = nullptr;
  GlowButton* CancelBtn = nullptr;
  GlowButton* HelpBtn = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool ReadTips(const QString& fileName);
  bool quickMode() const;

  std::array<QString, MaxTips + 1> Tips{};  // 1..70
  int TipCount = 0;
  int TipPos = 1;
  int TipFirst = 1;
  int TipLast = 1;
  QRandomGenerator rng_;
  bool seeded_ = false;
};

extern TQuikTips1* QuikTips1;

// Shows the dialog on AppGlobals.QuikTipsMode, or the new topic in it when
// it is already open (the opener of windows::QuikTipsRequest), beside about
// (null: the active window) once that is on the screen.
QWidget* ShowQuikTips(const QWidget* about = nullptr);

// The "StartTip.Txt" lines and title of a topic letter; unknown letters
// fall back to the picture tips, the start value.
struct StartTipTopic {
  char letter;
  int first;
  int last;
  const char* title;
};
const StartTipTopic& StartTipTopicOf(QChar letter);
