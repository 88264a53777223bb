// The player's quick show mode: the pictures of a photo album shown in the
// Image1 page of the view area while a music or sound list plays. Until the
// pictures are wired in, the mode shows its (empty) page and the timer's
// ticks change nothing.
#include "browse/ChildWin3.h"

#include "platform/media/Player.h"

#include <QStackedWidget>

void TMDIChild3::StartQuickShow() {
  Media->setVideoView(nullptr);
  ViewArea->setCurrentWidget(Image1);
  NextPictureNode = 0;
  PictureId = -1;
}

bool TMDIChild3::OpenPictures() { return false; }

void TMDIChild3::ShowNextAlbumPicture() {}

bool TMDIChild3::ShowPictureById(int id) {
  Q_UNUSED(id);
  return false;
}
