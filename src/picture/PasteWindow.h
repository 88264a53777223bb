#pragma once
// The paste window: a small stay-on-top window that shows the picture on
// the clipboard each time it is shown (after a selection has been copied).
// Made once at start-up; "Select None" in any picture window closes it.

#include <QRect>
#include <QWidget>

class PictureView;

class TCopyImg1 : public QWidget {
  Q_OBJECT
 public:
  explicit TCopyImg1(QWidget* parent = nullptr);
  PictureView* Image1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
};

extern TCopyImg1* CopyImg1;

// Shows the paste window (when it has been made) with the clipboard's
// picture; from its first showing on, beside the picture (on the screen)
// in the window from, covering neither it nor the menus above it.
void ShowCopyImage(const QWidget* from = nullptr, const QRect& picture = {});
