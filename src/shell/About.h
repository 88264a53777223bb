#pragma once
// The About dialog: product line, a calendar on today's date, and the
// product label opening the program's home page.

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>

class QCalendarWidget;
class QLabel;
class GlowButton;
class GradientPanel;
class SmoothLabel;

class TAbout1 : public QDialog {
  Q_OBJECT
 public:
  explicit TAbout1(QWidget* parent = nullptr);

  void InitColors();
  void FormShow();
  void OKBtn1Click();
  void CancelBtnClick();
  void HelpBtnClick();
  void Label2DblClick();

  // Today's date; replaceable so a check can pin the day.
  std::function<QDate()> Today = [] { return QDate::currentDate(); };

  GradientPanel* Frame1 = nullptr;
  SmoothLabel* Label2 = nullptr;
  SmoothLabel* Label1 = nullptr;
  QLabel* Description = nullptr;
  QLabel* Image1 = nullptr;
  QCalendarWidget* MonthCalendar1 = nullptr;
  GlowButton* OKBtn1 = nullptr;
  GlowButton* CancelBtn = nullptr;
  GlowButton* HelpBtn = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
};

extern TAbout1* About1;

// The program's home page: the welcome page of its own help, so that the
// link works without a network.
QUrl HomePageAddress();
