/*
 * Both helpers return widgets owned by their Qt parent. DialogFrame also installs the dialog's
 * layout, so it suits a dialog that has none, while DialogButton leaves placing the button to its
 * caller.
 */
#include "browse/DialogParts.h"

#include "platform/StyledWidgets.h"

#include <QVBoxLayout>

GradientPanel* DialogFrame(QWidget* dialog) {
  auto* outer = new QVBoxLayout(dialog);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* panel = new GradientPanel(dialog);
  panel->setObjectName(QStringLiteral("Panel1"));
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
