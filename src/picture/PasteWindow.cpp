#include "picture/PasteWindow.h"

#include "picture/PictureView.h"
#include "platform/WindowPlacement.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

TCopyImg1* CopyImg1 = nullptr;

TCopyImg1::TCopyImg1(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("CopyImg1"));
  setWindowTitle(QStringLiteral("Capture Image to Copy"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Image1 = new PictureView(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  // Its own gradient: this window does not follow the colour scheme.
  Image1->setBackground(QColor(0x1E, 0x2A, 0x44), QColor(0x6A, 0x86, 0xB0));
  Image1->setAutoStretch(false);
  Image1->setAutoShrink(true);
  layout->addWidget(Image1);
  resize(360, 300);
}

void TCopyImg1::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  Image1->setPicture(QGuiApplication::clipboard()->image());
}

void ShowCopyImage(const QWidget* from, const QRect& picture) {
  if (!CopyImg1) return;
  if (CopyImg1->isVisible()) {
    // Where the user left it.
    CopyImg1->Image1->setPicture(QGuiApplication::clipboard()->image());
  } else if (from) {
    // Beside the picture it came from, clear of it and of the menus.
    placement::setOwner(CopyImg1, from);
    placement::placeBeside(CopyImg1, picture, {picture, placement::menusOver(from)});
    CopyImg1->show();
  } else {
    CopyImg1->show();
  }
  CopyImg1->raise();
}
