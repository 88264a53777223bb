// The player's quick show mode: the pictures of a photo album shown in the
// Image1 page of the view area while a music or sound list plays, one more
// at every tick of the player's timer.
#include "browse/MediaPlayer.h"

#include "browse/QuickSlideShow.h"
#include "platform/media/Player.h"

#include <QStackedWidget>

void TMDIChild3::StartQuickShow() {
  Media->setVideoView(nullptr);
  ViewArea->setCurrentWidget(Image1);
  // An album not in the tree, or a cancelled login: the page stays empty
  // and the music plays on.
  Image1->start();
}

bool TMDIChild3::OpenPictures() { return Image1->OpenPictures(); }

void TMDIChild3::ShowNextAlbumPicture() { Image1->ShowNextAlbumPicture(); }

bool TMDIChild3::ShowPictureById(int id) { return Image1->ShowPictureById(id); }
