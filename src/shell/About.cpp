/*
 * Builds a non-modal dialog once, in the constructor, and refreshes it when it is shown: showEvent
 * calls FormShow, which moves the calendar to the date Today gives and reapplies the colours
 * through InitColors. The buttons reach their handlers through signals, the product label through
 * eventFilter. The methods use the widget pointers unchecked, relying on the constructor having
 * filled them.
 */
#include "shell/About.h"

#include "platform/DialogParts.h"
#include "platform/StyledWidgets.h"
#include "core/ColorScheme.h"
#include "platform/Paths.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "shell/HelpTopics.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTextCharFormat>
#include <QUrl>
#include <QVBoxLayout>

TAbout1* About1 = nullptr;

QUrl HomePageAddress() {
  // A file URL built this way needs no escaping here for spaces in the program folder.
  return QUrl::fromLocalFile(
      help::ResolveHelpPage(paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Help\\Welcome.htm"))));
}

TAbout1::TAbout1(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About Pelmora"));
  setModal(false);

  // Made first because the grid and the widgets below take it as parent, and Qt deletes them with
  // it.
  Frame1 = DialogFrame(this, "Frame1");

  auto* grid = new QGridLayout(Frame1);
  Image1 = new QLabel(Frame1);
  // Without an application icon the style's computer icon fills the space.
  const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                         : QApplication::windowIcon();
  Image1->setPixmap(icon.pixmap(48, 48));
  Label2 = new SmoothLabel(QStringLiteral("Pelmora  7.6"), Frame1);
  Label2->setObjectName(QStringLiteral("Label2"));
  QFont big = Label2->font();
  big.setPointSize(18);
  big.setBold(true);
  Label2->setFont(big);
  Label2->setCursor(Qt::PointingHandCursor);
  // Sends the label's mouse events through this dialog's eventFilter first.
  Label2->installEventFilter(this);
  Label1 = new SmoothLabel(QString(), Frame1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Description = new QLabel(
      QStringLiteral("A catalogue of your pictures, videos, music, sounds and documents, with albums, "
                     "play lists, slide shows, picture editing and e-mail."),
      Frame1);
  Description->setWordWrap(true);
  MonthCalendar1 = new QCalendarWidget(Frame1);
  MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
  MonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

  grid->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(Label2, 0, 1);
  grid->addWidget(Label1, 1, 1);
  grid->addWidget(Description, 2, 0, 1, 2);
  grid->addWidget(MonthCalendar1, 3, 0, 1, 2);

  auto* buttons = new QHBoxLayout;
  OKBtn1 = new GlowButton(QStringLiteral("OK"), Frame1);
  OKBtn1->setObjectName(QStringLiteral("OKBtn1"));
  CancelBtn = new GlowButton(QStringLiteral("Cancel"), Frame1);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  HelpBtn = new GlowButton(QStringLiteral("Help"), Frame1);
  HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
  buttons->addStretch(1);
  buttons->addWidget(OKBtn1);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(HelpBtn);
  grid->addLayout(buttons, 4, 0, 1, 2);

  OKBtn1->setDefault(true);
  connect(OKBtn1, &QPushButton::clicked, this, &TAbout1::OKBtn1Click);
  connect(CancelBtn, &QPushButton::clicked, this, &TAbout1::CancelBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TAbout1::HelpBtnClick);
}

void TAbout1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, such as a restore after minimising; skipping
  // it keeps the date and focus the user left.
  if (!e->spontaneous()) FormShow();
}

void TAbout1::FormShow() {
  // Read once, so that the selection and the page agree even across midnight.
  const QDate today = Today();
  MonthCalendar1->setSelectedDate(today);
  // Brings back a calendar left on another month, even when the selected date is still today's.
  MonthCalendar1->setCurrentPage(today.year(), today.month());
  InitColors();
  OKBtn1->setFocus();
}

void TAbout1::InitColors() {
  PaintForm(this, Frame1);
  PaintLabels({Label1, Label2, Description});
  // The calendar stays grey with black text whatever the scheme.
  QPalette cp = MonthCalendar1->palette();
  // Without a colour group, setColor covers the active, inactive and disabled states alike.
  for (const auto role : {QPalette::Base, QPalette::Window, QPalette::Button}) cp.setColor(role, QColor(0xD4, 0xD0, 0xC8));
  for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) cp.setColor(role, Qt::black);
  MonthCalendar1->setPalette(cp);
  PaintGlowButtons({OKBtn1, CancelBtn, HelpBtn});
  ApplyBoldText({Label1, Label2, MonthCalendar1, OKBtn1, CancelBtn, HelpBtn});
}

// Nothing here is stored, so OK and Cancel do the same.
void TAbout1::OKBtn1Click() { close(); }

void TAbout1::CancelBtnClick() { close(); }

void TAbout1::HelpBtnClick() { ShowHelpPage(QStringLiteral("About Pelmora.htm")); }

void TAbout1::Label2DblClick() {
  // Override cursors stack, so this call needs its matching restore below.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QDesktopServices::openUrl(HomePageAddress());
  QApplication::restoreOverrideCursor();
}

bool TAbout1::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Label2 && (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseButtonDblClick)) {
    Label2DblClick();
    // Ends delivery here; the label itself does not get the event.
    return true;
  }
  return QDialog::eventFilter(watched, e);
}
