#include "shell/QuickTips.h"

#include "platform/DialogParts.h"
#include "platform/Paths.h"
#include "platform/StyledWidgets.h"
#include "platform/TextFiles.h"
#include "platform/WindowPlacement.h"
#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/Help.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

TQuikTips1* QuikTips1 = nullptr;

namespace {

const StartTipTopic kTopics[] = {
    {'P', 1, 9, "Getting Started with Viewing and Editing Pictures."},
    {'B', 10, 10, "Getting Started with Viewing ThumbNails."},
    {'M', 11, 11, "Getting Started with Playing Multimedia Files."},
    {'S', 12, 21, "Getting Started with Creating and Playing Slide Shows."},
    {'T', 24, 24, "Getting Started with Viewing Text Files."},
    {'L', 32, 33, "Getting Started with Creating and Maintaining Albums and Lists."},
    {'E', 34, 35, "Getting Started with Finding Multimedia Files to Add to Lists."},
    {'D', 36, 39, "Getting Started with Distributing Files and Packages."},
};

// Quick tips come from all over the program: the heading of a topic
// left from the last showing would name the wrong one.
const char kQuickTipsTitle[] = "Quick Tips";

}  // namespace

const StartTipTopic& StartTipTopicOf(QChar letter) {
  for (const StartTipTopic& t : kTopics)
    if (letter == QLatin1Char(t.letter)) return t;
  return kTopics[0];
}

TQuikTips1::TQuikTips1(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("Getting Started with Pelmora"));
  setModal(false);
  resize(480, 330);

  Frame1 = DialogFrame(this, "Frame1");

  auto* v = new QVBoxLayout(Frame1);
  auto* head = new QHBoxLayout;
  Image1 = new QLabel(Frame1);
  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  Label1 = new SmoothLabel(QStringLiteral("Getting Started with ...."), Frame1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  QFont lf = Label1->font();
  lf.setPointSize(11);
  Label1->setFont(lf);
  head->addWidget(Image1);
  head->addWidget(Label1, 1);
  v->addLayout(head);

  Memo1 = new QTextEdit(Frame1);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setAcceptRichText(false);
  v->addWidget(Memo1, 1);

  auto* bottom = new QHBoxLayout;
  CHKSTART = new QCheckBox(QStringLiteral("Do Not Show on Start Up"), Frame1);
  CHKSTART->setObjectName(QStringLiteral("CHKSTART"));
  OKBtn1 = new GlowButton(QStringLiteral("  Next"), Frame1);
  OKBtn1->setObjectName(QStringLiteral("OKBtn1"));
  CancelBtn = new GlowButton(QStringLiteral("Cancel"), Frame1);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  HelpBtn = new GlowButton(QStringLiteral("Help"), Frame1);
  HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
  bottom->addWidget(CHKSTART);
  bottom->addStretch(1);
  bottom->addWidget(OKBtn1);
  bottom->addWidget(CancelBtn);
  bottom->addWidget(HelpBtn);
  v->addLayout(bottom);

  OKBtn1->setDefault(true);
  connect(OKBtn1, &QPushButton::clicked, this, &TQuikTips1::OKBtn1Click);
  connect(CancelBtn, &QPushButton::clicked, this, &TQuikTips1::CancelBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TQuikTips1::HelpBtnClick);
  connect(CHKSTART, &QCheckBox::clicked, this, &TQuikTips1::CHKSTARTClick);
}

void TQuikTips1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormShow();
}

QWidget* ShowQuikTips(const QWidget* about) {
  if (!QuikTips1) return nullptr;
  // Tips shown beside a window that just opened stay behind its focus: that
  // window's keys and notices come first. Only the Quick Tips command, asked
  // for on its own, takes the focus.
  const bool asked = AppGlobals.QuikTipsMode == QLatin1Char('X');
  // Asked for while they are the active window themselves: they describe
  // no other window and stay where they are.
  const QWidget* described = about ? about : QApplication::activeWindow();
  const QPointer<const QWidget> owner = described == QuikTips1 ? nullptr : described;
  // Shown for another window now: they move to it (and belong to it).
  if (QuikTips1->isVisible()) QuikTips1->hide();
  QuikTips1->setAttribute(Qt::WA_ShowWithoutActivating, !asked);
  // Beside the window once it is on the screen: only then is its place known.
  placement::whenOnScreen(owner, [owner, asked] {
    if (!QuikTips1) return;
    placement::setOwner(QuikTips1, owner);
    // Beside the window, or where there is no room, over as little of it
    // as may be and never over what the user works it with.
    placement::keepBeside(QuikTips1, owner, [owner]() -> placement::Clearance {
      if (!owner) return {};
      return {placement::controlsOf(owner) << placement::menusOver(owner), {placement::onScreen(owner)}};
    });
    QWidget* const active = QApplication::activeWindow();
    QuikTips1->show();
    QuikTips1->raise();
    if (asked)
      QuikTips1->activateWindow();
    else if (active && active != QuikTips1)
      active->activateWindow();  // platforms that activate every shown window
  });
  return QuikTips1;
}

void TQuikTips1::FormShow() {
  InitColors();
  if (quickMode()) {
    GetQuickTips();
    SetQuickTips();
  } else {
    SetStartTips();
  }
}

bool TQuikTips1::quickMode() const { return AppGlobals.QuikTipsMode == QLatin1Char('X'); }

void TQuikTips1::seedRandom(quint32 seed) {
  rng_.seed(seed);
  seeded_ = true;
}

bool TQuikTips1::ReadTips(const QString& fileName) {
  // Both files share one table: a file fills the lines it has and leaves
  // the others as the last read left them.
  TipCount = 0;
  QFile f(paths::join(AppGlobals.ProgramFolder, fileName));
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QStringList lines = textfiles::splitLines(textfiles::decode(f.readAll()));
  TipCount = int(qMin<qsizetype>(lines.size(), MaxTips));
  for (int i = 0; i < TipCount; ++i) Tips[i + 1] = lines[i];
  return true;
}

void TQuikTips1::GetStartTips() {
  ReadTips(QStringLiteral("StartTip.Txt"));
  QFont f = Memo1->font();
  f.setPointSize(9);
  Memo1->setFont(f);
}

void TQuikTips1::GetQuickTips() {
  ReadTips(QStringLiteral("TipHelp.Txt"));
  QFont f = Memo1->font();
  f.setPointSize(12);
  Memo1->setFont(f);
}

void TQuikTips1::SetStartTips() {
  GetStartTips();
  const StartTipTopic& t = StartTipTopicOf(AppGlobals.QuikTipsMode);
  TipFirst = t.first;
  TipLast = t.last;
  TipPos = t.first;
  Label1->setText(QString::fromLatin1(t.title));
  SetTips();
}

void TQuikTips1::SetQuickTips() {
  if (!seeded_) seedRandom(quint32(QDateTime::currentMSecsSinceEpoch()));
  Label1->setText(QString::fromLatin1(kQuickTipsTitle));
  // Only lines with text are candidates: an empty file or a file of blank
  // lines gives an empty memo.
  std::vector<int> lines;
  for (int i = 1; i <= TipCount; ++i)
    if (!Tips[i].trimmed().isEmpty()) lines.push_back(i);
  if (lines.empty()) {
    Memo1->clear();
    TipPos = 0;
    return;
  }
  TipPos = lines[rng_.bounded(quint32(lines.size()))];
  SetTips();
}

void TQuikTips1::SetTips() {
  Memo1->clear();
  const bool quick = quickMode();
  const QString text = TipPos >= 1 && TipPos <= MaxTips ? Tips[TipPos] : QString();
  if (!text.isEmpty()) {
    QStringList shown;
    for (const QString& piece : text.split(QLatin1Char('|'))) {
      if (quick) shown << QString() << QString();
      shown << piece;
    }
    Memo1->setPlainText(shown.join(QLatin1Char('\n')));
  }
  ++TipPos;
  if (!quick && TipPos > TipLast) TipPos = TipFirst;
}

void TQuikTips1::OKBtn1Click() {
  if (quickMode())
    SetQuickTips();
  else
    SetTips();
}

void TQuikTips1::CancelBtnClick() { close(); }

void TQuikTips1::HelpBtnClick() { ShowHelpPage(QStringLiteral("Index.htm")); }

void TQuikTips1::CHKSTARTClick() { AppGlobals.ShowStartTips = !CHKSTART->isChecked(); }

void TQuikTips1::InitColors() {
  PaintForm(this, nullptr);
  Frame1->setGradient(RowGradient(SchemeRow::QuickTips));
  Frame1->setFontColor(SchemeColor(AppGlobals.QuickTipsTextColor));
  PaintLabels({Label1, CHKSTART}, SchemeRow::QuickTips);
  PaintListBoxes({Memo1});
  PaintGlowButtons({OKBtn1, CancelBtn, HelpBtn});
  ApplyBoldText({Memo1, CHKSTART, Label1, OKBtn1, CancelBtn, HelpBtn});
}
