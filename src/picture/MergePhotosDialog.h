#pragma once
// The Merge Photos dialog: pictures laid over one another as layers, each
// with its own transparency, shown with one thumbnail per layer and merged
// into one picture on OK. A layered (PSD) file gives one layer per layer of
// the file. Modal, made once at start-up.
//
// The merged picture goes back to the caller in memory (Result), alpha
// included; any close but OK counts as Cancel.

#include "picture/Layers.h"
#include "picture/PictureDialog.h"

#include <QImage>

#include <optional>
#include <vector>

class GlowButton;
class QLabel;
class QListWidget;
class QSlider;
class LayerBoxView;

// The layers merged: each drawn with its alpha onto a clear canvas of the
// base's size (the base too takes its alpha).
QImage FlattenLayers(const std::vector<PictureLayer>& layers);

class TMergePic1 : public PictureDialog {
  Q_OBJECT
 public:
  explicit TMergePic1(QWidget* parent = nullptr);
  ~TMergePic1() override;

  static constexpr int kThumbWidth = 125;

  // ---- controls (Frame1, OKBtn1, CancelBtn, HelpBtn: PictureDialog's)
  LayerBoxView* Image1 = nullptr;
  QListWidget* ImageM = nullptr;
  QSlider* TrackBar1 = nullptr;
  QLabel* TrackLabel = nullptr;  // "Pos: %d"
  GlowButton* Open1Btn = nullptr;
  GlowButton* DelImage1Btn = nullptr;

  // ---- state
  bool FirstPicturePending = true;
  int CurrentLayer = 0;
  const std::vector<PictureLayer>& layers() const { return layers_; }
  // The merged picture after OK; null otherwise.
  QImage Result;

  void FormShow() override;
  void FormActivate();
  void ApplyColors() override;
  void OKBtn1Click() override;
  // Asks for a picture and adds it (its layers); false when none was added.
  bool Open1BtnClick();
  // Adds the picture in file (a layered file: each of its layers).
  bool AddPicture(const QString& file);
  void DelImage1BtnClick();
  void TrackBar1Change(int position);
  void ImageMImageSelect(int index);
  void RefreshLayerThumbs();

  void reject() override;

 protected:
  bool event(QEvent* e) override;

 private:
  void showLayers();

  std::vector<PictureLayer> layers_;
};

extern TMergePic1* MergePic1;

// Shows the dialog modally; the merged picture, nothing when cancelled.
std::optional<QImage> MergePhotos();

void RegisterMergePic();
