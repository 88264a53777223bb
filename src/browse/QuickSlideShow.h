#pragma once
// The quick slide show: the pictures of one photo album shown one after the
// other with a transition inside the media player window, while a music or
// sound play list plays. The dialog TQuikShow1 takes the choices (the
// transition, the starting album, the time per picture); QuickShowView is
// the player's picture pane that walks the album and shows the pictures.

#include "browse/SlideView.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class GlowButton;
class GradientPanel;
class QComboBox;
class QListWidget;
class QTreeWidget;
class SmoothLabel;

// Milliseconds per picture for an entry of the time box ("5 Seconds" is
// entry 0); no entry gives 0, which starts no timer.
int QuikShowIntervalFor(int timeIndex);
// The transition the quick show plays (0: none), as chosen at the dialog's
// last OK: a Cancel later leaves the running show as it is.
int QuikShowTransition();
// Every picture comes with a transition of 5 seconds, whatever its time.
inline constexpr int kQuikShowTransitionMs = 5000;

class TQuikShow1 : public QDialog {
  Q_OBJECT
 public:
  explicit TQuikShow1(QWidget* parent = nullptr);

  GradientPanel* Frame1 = nullptr;
  SmoothLabel* Label1 = nullptr;
  SmoothLabel* Label2 = nullptr;
  SmoothLabel* Label3 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QComboBox* CMBALBUM = nullptr;
  QComboBox* CMBSSTIME = nullptr;
  GlowButton* OKBtn1 = nullptr;
  GlowButton* CancelBtn = nullptr;
  GlowButton* HelpBtn = nullptr;

  void FormShow();
  void ApplyColors();
  void FillTransitions();
  // The album names of the main window's album tree, in tree order.
  void FillAlbumNames();
  void OKBtn1Click();
  void CancelBtnClick();
  void HelpBtnClick();

 protected:
  void showEvent(QShowEvent* e) override;
};

extern TQuikShow1* QuikShow1;

// The walk over an album's pictures in the main window's album tree: the
// item nodes after the album's node, up to the next album. The album is
// looked up again at every step, so a tree reloaded meanwhile is safe.
class QuickShowWalk {
 public:
  // False (and no pictures) when the album is not in the tree.
  bool start(const QTreeWidget* albumTree, const QString& album);
  // The record ID of the next picture; nothing at the end of the album.
  // A node that names no record shows the previous picture's again.
  std::optional<qint64> next();

 private:
  const QTreeWidget* tree_ = nullptr;
  QString album_;
  int nextChild_ = 0;
  qint64 pictureId_ = -1;
  bool started_ = false;
};

// The player's picture pane in quick-show mode. start() shows the album's
// first picture at once; each ShowNextAlbumPicture() (the player's timer,
// while its list plays) brings the next with the chosen transition. After
// the album's last picture it stays, and further steps do nothing.
class QuickShowView : public SlideView {
  Q_OBJECT
 public:
  explicit QuickShowView(QWidget* parent = nullptr);

  // Starts on the album AppGlobals.QuikShowAlbum of the main window's album
  // tree (or of albumTree when given). False when nothing can be shown: no
  // such album, or the catalogue could not be opened (quietly).
  bool start(const QTreeWidget* albumTree = nullptr);
  // Opens the catalogue's pictures unless a source is set; false when the
  // login was cancelled or the catalogue cannot be opened.
  bool OpenPictures();
  // The next picture of the album.
  void ShowNextAlbumPicture();
  // Shows the record's picture with the transition; false when there is no
  // such picture (the one on screen stays).
  bool ShowPictureById(qint64 id);

  // Where pictures come from (the catalogue unless replaced).
  using PictureSource = std::function<std::optional<QImage>(qint64 id, QSize size)>;
  void setPictureSource(PictureSource source) { source_ = std::move(source); }
  qint64 shownId() const { return shownId_; }

 private:
  QuickShowWalk walk_;
  PictureSource source_;
  qint64 shownId_ = -1;
};
