#include "platform/DialogParts.h"

#include "platform/StyledWidgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

GradientPanel* DialogFrame(QWidget* dialog, const char* name) {
  auto* outer = new QVBoxLayout(dialog);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* panel = new GradientPanel(dialog);
  panel->setObjectName(QString::fromLatin1(name));
  outer->addWidget(panel);
  return panel;
}

GlowButton* DialogButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
  auto* b = new GlowButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(hint);
  b->setMinimumSize(88, 28);
  return b;
}

QHBoxLayout* OkCancelHelpRow(QWidget* parent, GlowButton*& ok, GlowButton*& cancel, GlowButton*& help,
                             const QString& okHint, const QString& cancelHint, const QString& helpHint) {
  ok = DialogButton(parent, "OKBtn1", QStringLiteral("OK"), okHint);
  ok->setDefault(true);
  cancel = DialogButton(parent, "CancelBtn", QStringLiteral("Cancel"), cancelHint);
  help = DialogButton(parent, "HelpBtn", QStringLiteral("Help"), helpHint);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (GlowButton* b : {ok, cancel, help}) row->addWidget(b);
  return row;
}
