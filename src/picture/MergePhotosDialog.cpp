/*
 * Stacks pictures as layers, lets each have its own transparency and flattens them into one image.
 * layers_ holds the truth: adding, deleting and moving the slider change it first, then showLayers
 * renews the preview from it. Row n of ImageM stands for layer n, and CurrentLayer ties the
 * selected row to the slider. On OK the flattened image waits in Result until MergePhotos takes
 * it, and the menu command puts it into the picture window's document.
 */
#include "picture/MergePhotosDialog.h"

#include "core/ColorScheme.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "picture/PictureWindow.h"
#include "picture/CommandTable.h"
#include "picture/PictureView.h"
#include "platform/Notices.h"
#include "platform/StyledWidgets.h"
#include "platform/image/ImageRead.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

TMergePic1* MergePic1 = nullptr;

// The layers with a green box one pixel outside each.
class LayerBoxView : public PictureView {
 public:
  using PictureView::PictureView;
  // Filled by TMergePic1::showLayers, base first. Changing it causes no repaint by itself.
  std::vector<QRect> boxes;  // picture coordinates

 protected:
  void paintEvent(QPaintEvent* e) override {
    // The picture and its layers are painted first so that the boxes lie on top.
    PictureView::paintEvent(e);
    if (boxes.empty() || picture().isNull()) return;
    QPainter p(viewport());
    p.setPen(QPen(QColor(0, 255, 0), 1));
    p.setBrush(Qt::NoBrush);
    const QTransform t = pictureToViewTransform();
    for (const QRect& b : boxes) {
      // toAlignedRect rounds outwards, so at a fractional zoom the box does not cut into its
      // layer: a width of 33.3 from 0 becomes 34.
      const QRect shown = t.mapRect(QRectF(b)).toAlignedRect();
      // A one-pixel pen covers one pixel more than the rectangle's width. A layer on columns 10 to
      // 29 becomes x = 9, width 21, which draws columns 9 and 30, just outside it.
      p.drawRect(shown.adjusted(-1, -1, 0, 0));
    }
  }
};

namespace {

// A thumbnail framed in the thumbnail text colour (the view's Text role),
// on the selection colour when selected; the picture itself untinted.
class FramedThumbDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QWidget* view = option.widget;
    const QStyle* style = view ? view->style() : QApplication::style();
    // The selection is painted here and its state flag then removed from the copied option,
    // because a style that sees the flag would tint the icon.
    if (o.state & QStyle::State_Selected) painter->fillRect(o.rect, o.palette.brush(QPalette::Highlight));
    o.state &= ~QStyle::State_Selected;
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, view);
    QRect picture = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &o, view);
    // The icon may be smaller than its square, so the frame follows its real size, centred. A 125
    // x 80 icon in a 125 x 125 area starts (125 - 80) / 2 = 22 pixels down.
    const QSize shown = o.icon.actualSize(o.decorationSize);
    picture = QRect(picture.x() + (picture.width() - shown.width()) / 2,
                    picture.y() + (picture.height() - shown.height()) / 2, shown.width(), shown.height());
    // The view uses one painter for its items, so pen and brush are put back afterwards.
    painter->save();
    painter->setPen(QPen(option.palette.color(QPalette::Text), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(picture.adjusted(-1, -1, 0, 0));
    painter->restore();
  }
};

// Bakes the alpha into the pixels, for places that take an image without a separate alpha. At 255
// or more the image comes back unchanged in its own format; negative values count as 0.
QImage faded(const QImage& image, int alpha) {
  if (alpha >= 255) return image;
  QImage out(image.size(), QImage::Format_ARGB32);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setOpacity(std::max(0, alpha) / 255.0);
  p.drawImage(0, 0, image);
  return out;
}

QImage thumbnail(const QImage& image) {
  if (image.isNull()) return {};
  const int w = TMergePic1::kThumbWidth;
  // A quick step down first: smoothing a large picture straight to a
  // thumbnail costs far more and looks no better.
  QImage src = image;
  // The limit is 4 * 125 = 500: a picture 6000 wide goes to 500 and then to 125, while one of 500
  // or less is smoothed directly.
  if (src.width() > 4 * w) src = src.scaledToWidth(4 * w, Qt::FastTransformation);
  return src.scaledToWidth(w, Qt::SmoothTransformation);
}

}  // namespace

QImage FlattenLayers(const std::vector<PictureLayer>& layers) {
  if (layers.empty() || layers.front().image.isNull()) return {};
  // The copied vector shares its pixels with the caller's, so this is cheap, and replacing the
  // base's image here leaves the caller's layers alone.
  std::vector<PictureLayer> all = layers;
  // MergeLayers ignores the base's alpha, so it has to be in the pixels already. This also makes a
  // single faded layer come out right, as MergeLayers returns it untouched.
  all.front().image = faded(imagefiles::ToArgb32(layers.front().image), layers.front().alpha);
  return MergeLayers(all);
}

TMergePic1::TMergePic1(QWidget* parent)
    : PictureDialog(parent, "MergePic1", QStringLiteral("Merge Photos"), QStringLiteral("merging_pictures_and_images.htm")) {
  setModal(true);
  Heading->setText(QStringLiteral("Merge Pictures from Thumbnails"));
  auto* lay = new QGridLayout;
  lay->setHorizontalSpacing(10);
  body()->addLayout(lay, 1);

  Image1 = new LayerBoxView(Frame1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setMinimumSize(420, 320);
  Image1->setAutoShrink(true);
  Image1->setAutoStretch(true);
  lay->addWidget(Image1, 0, 0);

  ImageM = new QListWidget(Frame1);
  ImageM->setObjectName(QStringLiteral("ImageM"));
  ImageM->setToolTip(QStringLiteral("Select Picture to Merge. Add Picture with Open Button"));
  ImageM->setViewMode(QListView::IconMode);
  ImageM->setFlow(QListView::TopToBottom);
  ImageM->setWrapping(false);
  ImageM->setMovement(QListView::Static);
  ImageM->setIconSize(QSize(kThumbWidth, kThumbWidth));
  ImageM->setSpacing(4);
  ImageM->setFixedWidth(kThumbWidth + 64);
  // A view does not own its delegate; the parent given here frees it.
  ImageM->setItemDelegate(new FramedThumbDelegate(ImageM));
  lay->addWidget(ImageM, 0, 1);

  auto* slider = new QHBoxLayout;
  TrackLabel = new QLabel(QStringLiteral("Pos: 255"), Frame1);
  TrackLabel->setObjectName(QStringLiteral("TrackLabel"));
  // Room for the widest text, so the slider beside it does not shift as the number gains or loses
  // digits.
  TrackLabel->setMinimumWidth(TrackLabel->fontMetrics().horizontalAdvance(QStringLiteral("Pos: 255")) + 8);
  TrackBar1 = new QSlider(Qt::Horizontal, Frame1);
  TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  TrackBar1->setRange(0, 255);
  // Set before the signals are connected, so TrackBar1Change does not run during construction.
  TrackBar1->setValue(255);
  TrackBar1->setToolTip(QStringLiteral("Transparency of the Selected Picture"));
  slider->addWidget(TrackLabel);
  slider->addWidget(TrackBar1, 1);
  lay->addLayout(slider, 1, 0);

  auto* edit = new QHBoxLayout;
  edit->setSpacing(8);
  Open1Btn = makeButton("Open1Btn", QStringLiteral("Open"), QStringLiteral("Add Photo or Picture to Merge"));
  DelImage1Btn = makeButton("DelImage1Btn", QStringLiteral("Delete"), QStringLiteral("Delete Photo to Merge"));
  edit->addWidget(Open1Btn);
  edit->addWidget(DelImage1Btn);
  lay->addLayout(edit, 1, 1);
  lay->setRowStretch(0, 1);
  lay->setColumnStretch(0, 1);
  OKBtn1->setToolTip(QStringLiteral("Merge the Pictures"));

  connect(Open1Btn, &QPushButton::clicked, this, &TMergePic1::Open1BtnClick);
  connect(DelImage1Btn, &QPushButton::clicked, this, &TMergePic1::DelImage1BtnClick);
  connect(TrackBar1, &QSlider::valueChanged, this, &TMergePic1::TrackBar1Change);
  connect(ImageM, &QListWidget::currentRowChanged, this, &TMergePic1::ImageMImageSelect);
  resize(760, 560);
}

TMergePic1::~TMergePic1() = default;

bool TMergePic1::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(e);
}

// The same dialog serves each merge, so what is left of the last one is dropped here.
void TMergePic1::FormShow() {
  AppGlobals.Cancelled = false;
  // Set before the list is cleared: ImageMImageSelect then ignores any row change the clearing
  // causes.
  FirstPicturePending = true;
  Result = QImage();
  ImageM->clear();
  layers_.clear();
  CurrentLayer = 0;
  showLayers();
}

void TMergePic1::FormActivate() {
  if (!FirstPicturePending) RefreshLayerThumbs();
}

void TMergePic1::ApplyColors() {
  PictureDialog::ApplyColors();
  PaintLabels({TrackLabel});
  Image1->setBackground(SchemeColor(AppGlobals.PictureBackColor), SchemeColor(AppGlobals.PictureBackColorTo));
  // Thumbnail text and selection colours on the picture background.
  PaintThumbnailView(ImageM);
  PaintPictureView(ImageM);
  PaintGlowButtons({Open1Btn, DelImage1Btn});
  ApplyBoldText({TrackLabel, Open1Btn, DelImage1Btn});
}

// Brings the preview in line with layers_; to be called after each change to it. The thumbnails
// are separate and need RefreshLayerThumbs.
void TMergePic1::showLayers() {
  if (layers_.empty()) {
    Image1->clear();
    Image1->boxes.clear();
    return;
  }
  // setPicture is given no alpha, so the base is faded beforehand. The other layers carry theirs
  // along in PictureLayer.
  Image1->setPicture(faded(layers_.front().image, layers_.front().alpha));
  Image1->setLayers({layers_.begin() + 1, layers_.end()});
  Image1->boxes.clear();
  for (const PictureLayer& l : layers_) Image1->boxes.push_back(l.rect());
  // The boxes are plain data the view does not watch, so the repaint is asked for here.
  Image1->viewport()->update();
}

bool TMergePic1::Open1BtnClick() {
  QStringList patterns;
  for (const QString& e : PictureExtensions())
    if (imagefiles::CanRead(e)) {
      const QString p = QStringLiteral("*.") + e.toLower();
      // Extensions that differ only in case would otherwise give the same pattern twice.
      if (!patterns.contains(p)) patterns << p;
    }
  const QString filter = QStringLiteral("Common Graphic Files (%1);;All Files (*)").arg(patterns.join(QLatin1Char(' ')));
  int index = 0;
  const QString file = notices::service().openFileName(this, QStringLiteral("Open"), AppGlobals.ProgramFolder, filter,
                                                       &index);
  if (file.isEmpty()) return false;
  return AddPicture(file);
}

// Nothing is changed until the file has been read, so a failure leaves the present layers as they
// were.
bool TMergePic1::AddPicture(const QString& file) {
  imagefiles::LayersResult read;
  {
    // The inner block ends the wait cursor before an error message can appear.
    WaitCursor wait;
    read = imagefiles::ReadLayers(file);
  }
  if (!read.ok()) {
    notices::error(read.error, this);
    return false;
  }
  if (FirstPicturePending) layers_.clear();
  // New layers go on top, opaque and visible by PictureLayer's defaults.
  for (imagefiles::Layer& l : read.layers) layers_.push_back(PictureLayer{std::move(l.image), l.offset});
  // The topmost new layer becomes the current one: a three-layer file added to two layers gives 5
  // - 1 = 4.
  CurrentLayer = int(layers_.size()) - 1;
  FirstPicturePending = false;
  showLayers();
  RefreshLayerThumbs();
  return true;
}

void TMergePic1::RefreshLayerThumbs() {
  // Rebuilding the list moves its current row. Unblocked, that would reach ImageMImageSelect and
  // overwrite CurrentLayer before it is used to restore the selection below.
  const QSignalBlocker block(ImageM);
  ImageM->clear();
  for (const PictureLayer& l : layers_) {
    // Numbered from the base up, which also shows which one is selected.
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnail(l.image))),
                                     QString::number(ImageM->count() + 1), ImageM);
    // The height follows the picture's shape: 800 x 600 gives 125 * 600 / 800 = 93, while 2000 x
    // 100 gives 6 and is raised to 16. The number below it and some margin are added. The inner
    // max prevents a division by zero.
    item->setSizeHint(QSize(kThumbWidth + 12, std::max(kThumbWidth * l.image.height() / std::max(1, l.image.width()),
                                                        16) + ImageM->fontMetrics().height() + 16));
  }
  if (CurrentLayer >= 0 && CurrentLayer < ImageM->count()) ImageM->setCurrentRow(CurrentLayer);
  // Showing a layer's alpha must not count as changing it, so TrackBar1Change is kept out and the
  // label is set by hand.
  const QSignalBlocker sliderBlock(TrackBar1);
  if (CurrentLayer >= 0 && CurrentLayer < int(layers_.size())) {
    TrackBar1->setValue(layers_[size_t(CurrentLayer)].alpha);
    TrackLabel->setText(QStringLiteral("Pos: %1").arg(TrackBar1->value()));
  }
}

void TMergePic1::ImageMImageSelect(int index) {
  // The index is -1 when the list has no current row.
  if (FirstPicturePending || index < 0 || index >= int(layers_.size())) return;
  CurrentLayer = index;
  // The slider shows the transparency of the layer it now acts on.
  const QSignalBlocker block(TrackBar1);
  TrackBar1->setValue(layers_[size_t(index)].alpha);
  TrackLabel->setText(QStringLiteral("Pos: %1").arg(TrackBar1->value()));
}

void TMergePic1::TrackBar1Change(int position) {
  TrackLabel->setText(QStringLiteral("Pos: %1").arg(position));
  if (layers_.empty() || CurrentLayer < 0 || CurrentLayer >= int(layers_.size())) return;
  // The alpha is stored apart from the layer's pixels, so sliding back to 255 restores the layer
  // in full. The thumbnails are made from those pixels and need no rebuilding.
  layers_[size_t(CurrentLayer)].alpha = position;
  showLayers();
}

void TMergePic1::DelImage1BtnClick() {
  const int row = ImageM->currentRow();
  if (row < 0 || row >= int(layers_.size())) return;
  // Deleting row 0 makes the next layer the base, and the merged picture then takes that layer's
  // size.
  layers_.erase(layers_.begin() + row);
  // With every picture gone the next one is the base again.
  if (layers_.empty()) FirstPicturePending = true;
  // The layer that moved into the gap becomes current, or the new last one: deleting row 2 of
  // three gives clamp(2, 0, 1) = 1. An empty stack gives 0.
  CurrentLayer = std::clamp(row, 0, std::max(0, int(layers_.size()) - 1));
  showLayers();
  RefreshLayerThumbs();
}

void TMergePic1::OKBtn1Click() {
  // Without a picture OK does nothing and the dialog stays open.
  if (ImageM->count() == 0 || layers_.empty()) return;
  {
    WaitCursor wait;
    // Must be ready before accept(), since exec() then returns and MergePhotos reads it.
    Result = FlattenLayers(layers_);
  }
  AppGlobals.Cancelled = false;
  accept();
}

void TMergePic1::reject() {
  // Cancel, Escape and the close box alike: the caller keeps its picture.
  Result = QImage();
  PictureDialog::reject();
}

std::optional<QImage> MergePhotos() {
  if (!MergePic1) return std::nullopt;
  // A merge that gave no image is treated like a cancelled one.
  if (MergePic1->exec() != QDialog::Accepted || MergePic1->Result.isNull()) return std::nullopt;
  QImage result = MergePic1->Result;
  // Images share their pixels, so this only drops the dialog's hold on them; the local copy stays
  // valid.
  MergePic1->Result = QImage();
  return result;
}

void RegisterMergePic() {
  windows::registerForm<TMergePic1>(windows::Form::MergePic1, MergePic1,
                                    [] { return new TMergePic1(windows::mainForm()); });
}

namespace picturecommands {

void AddMergeCommands(Table& t) {
  t.menu({"&Color", "MergePhotos1", "Merge Photos", "", [](TMDIChild1& w) {
            const std::optional<QImage> merged = MergePhotos();
            if (!merged) {
              // Cleared so that code testing the flag later does not take this cancelled dialog
              // for its own.
              AppGlobals.Cancelled = false;
              return;
            }
            // The merged picture replaces the window's as an edit.
            w.Document->settle();
            w.Document->setPicture(*merged);
            w.Modified = true;
            // Comes after setPicture so that the document already holds the merged picture.
            w.Document->TakeSnapshot();
          }});
}

}  // namespace picturecommands
