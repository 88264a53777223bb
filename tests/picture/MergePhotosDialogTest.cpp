// The Merge Photos dialog: layers added from files (a layered PSD file gives
// one per layer), their transparency, deleting, and the merged picture that
// OK hands back; every other way out is Cancel.
#include "PictureTestSupport.h"
#include "picture/MergePhotosDialog.h"

#include <gtest/gtest.h>

#include <Magick++.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QTimer>

#include <list>

using namespace picture_test;

namespace {

// Tests layer flattening first on plain images, then through the dialog, and last through the
// window action that runs the dialog. Pictures of one solid colour are written to a temporary
// folder and added as layers, so a single pixel tells which layers cover a point and how strongly.
// The first layer is the base and sets the size of the result. OK leaves the merged image in
// Result and clears AppGlobals.Cancelled, while the other exits set that flag and leave Result
// null.
QImage filled(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(c);
  return img;
}

// Allows one step per channel for rounding in the blend. The default alpha means that a call
// without it also demands an opaque pixel.
bool near(QRgb p, int r, int g, int b, int a = 255) {
  return std::abs(qRed(p) - r) <= 1 && std::abs(qGreen(p) - g) <= 1 && std::abs(qBlue(p) - b) <= 1 &&
         std::abs(qAlpha(p) - a) <= 1;
}

TEST(FlattenLayers, LayersTakeTheirTransparency) {
  // The blue layer is 4 by 4 at (2, 1), so it covers x 2 to 5 and y 1 to 4. At alpha 128 the red
  // left at (3, 2) is 255 * 127 / 255 = 127 and the blue is 128.
  std::vector<PictureLayer> layers{{filled(8, 6, Qt::red), {}}, {filled(4, 4, Qt::blue), {2, 1}, 128}};
  const QImage flat = FlattenLayers(layers);
  ASSERT_EQ(flat.size(), QSize(8, 6));
  EXPECT_TRUE(near(flat.pixel(3, 2), 127, 0, 128)) << std::hex << flat.pixel(3, 2);
  EXPECT_TRUE(near(flat.pixel(0, 0), 255, 0, 0));
  EXPECT_TRUE(near(flat.pixel(7, 5), 255, 0, 0)) << "the layer covers only its box";

  // The base's own transparency stays in the picture.
  layers[0].alpha = 128;
  layers[1].alpha = 0;
  // flat was made before the alphas changed and keeps its own pixels, so it is still opaque red
  // here.
  EXPECT_TRUE(near(flat.pixel(0, 0), 255, 0, 0));
  EXPECT_NEAR(qAlpha(FlattenLayers(layers).pixel(0, 0)), 128, 1);
  EXPECT_TRUE(FlattenLayers({}).isNull());
}

class MergeDialog : public ::testing::Test {
 protected:
  void SetUp() override { AppGlobals.ProgramFolder = folder.path(); }
  // The check is an EXPECT because a fatal assertion cannot be used in a function that returns a
  // value.
  QString file(const QString& name, const QImage& img) {
    const QString p = QDir(folder.path()).filePath(name);
    EXPECT_TRUE(writePicture(img, p));
    return p;
  }
  // The name placed in the notices stands for the user's choice of file. The result tells whether
  // a picture was added.
  bool open(const QString& path) {
    notices->fileNames = {path};
    return dialog.Open1BtnClick();
  }

  testing_support::TempProgramFolder folder;
  testing_support::InstalledNotices notices;
  TMergePic1 dialog;
};

TEST_F(MergeDialog, TwoPicturesMergeWithTheSecondHalfThrough) {
  dialog.show();
  ASSERT_TRUE(open(file(QStringLiteral("red.png"), filled(20, 10, Qt::red))));
  ASSERT_TRUE(open(file(QStringLiteral("blue.png"), filled(20, 10, Qt::blue))));
  EXPECT_EQ(dialog.ImageM->count(), 2);
  // A newly added picture becomes the current layer, so the slider below acts on the blue one.
  EXPECT_EQ(dialog.CurrentLayer, 1);
  dialog.TrackBar1->setValue(128);
  EXPECT_EQ(dialog.TrackLabel->text(), QStringLiteral("Pos: 128"));
  EXPECT_EQ(dialog.layers()[1].alpha, 128);

  // Picking the base's thumbnail: the slider shows and moves the base.
  dialog.ImageM->setCurrentRow(0);
  EXPECT_EQ(dialog.CurrentLayer, 0);
  // The base still has its full 255: moving the slider changed layer 1 alone.
  EXPECT_EQ(dialog.TrackBar1->value(), 255);
  // Going back must load the slider from layer 1 without writing the base's 255 into it. The
  // merged pixel below would otherwise be pure blue.
  dialog.ImageM->setCurrentRow(1);

  // Set beforehand so that the check after OK proves the flag was cleared.
  AppGlobals.Cancelled = true;
  dialog.OKBtn1Click();
  EXPECT_FALSE(AppGlobals.Cancelled);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(dialog.Result.size(), QSize(20, 10));
  EXPECT_TRUE(near(dialog.Result.pixel(10, 5), 127, 0, 128)) << std::hex << dialog.Result.pixel(10, 5);
  EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("Pictures/a.jpg"))))
      << "the result goes back in memory";
}

// The thumbnails lie on the picture background (a gradient), each framed in
// the thumbnail text colour.
TEST_F(MergeDialog, ThumbnailsOnThePictureBackgroundWithTheirFrames) {
  // Background ends, frame and picture all differ in colour, so each sampled pixel can be told
  // apart.
  AppGlobals.PictureBackColor = RGBColor(200, 0, 0);
  AppGlobals.PictureBackColorTo = RGBColor(0, 0, 200);
  AppGlobals.ThumbColor = RGBColor(255, 255, 255);
  AppGlobals.ThumbTextColor = RGBColor(255, 0, 255);
  dialog.show();
  ASSERT_TRUE(open(file(QStringLiteral("green.png"), filled(40, 30, QColor(0, 160, 0)))));
  QListWidget* list = dialog.ImageM;
  const QImage shot = list->viewport()->grab().toImage();
  // Top and bottom of the list, below the thumbnail: the gradient's ends.
  const int x = shot.width() - 3;
  // The bounds are loose because the gradient has already moved a little from its end colour one
  // row in.
  EXPECT_GT(qRed(shot.pixel(x, 1)), 150);
  EXPECT_LT(qBlue(shot.pixel(x, 1)), 60);
  EXPECT_GT(qBlue(shot.pixel(x, shot.height() - 2)), 150);
  EXPECT_LT(qRed(shot.pixel(x, shot.height() - 2)), 60);
  // Across the middle of the thumbnail: the frame right before the picture.
  const QRect item = list->visualRect(list->model()->index(0, 0));
  // A 40 by 30 picture scaled to kThumbWidth is kThumbWidth * 30 / 40 high. Half of that plus a
  // small margin lands near the middle of the thumbnail; a width of 100 would give 75 / 2 + 4 =
  // 41.
  const int y = item.top() + (TMergePic1::kThumbWidth * 30 / 40) / 2 + 4;
  int first = -1;
  for (int px = item.left(); px <= item.right() && first < 0; ++px)
    if (near(shot.pixel(px, y), 0, 160, 0)) first = px;
  // The green must start right of the item's edge, or first - 1 would lie outside the item.
  ASSERT_GT(first, item.left()) << "no thumbnail found";
  EXPECT_TRUE(near(shot.pixel(first - 1, y), 255, 0, 255)) << std::hex << shot.pixel(first - 1, y);
}

TEST_F(MergeDialog, DeletingAndEveryWayOut) {
  dialog.show();
  const QString red = file(QStringLiteral("red.png"), filled(6, 6, Qt::red));
  ASSERT_TRUE(open(red));
  dialog.ImageM->setCurrentRow(0);
  dialog.DelImage1BtnClick();
  EXPECT_EQ(dialog.ImageM->count(), 0);
  dialog.OKBtn1Click();
  EXPECT_TRUE(dialog.isVisible()) << "OK without pictures does nothing";
  EXPECT_TRUE(dialog.Result.isNull());

  // A picture that cannot be read adds nothing and says why.
  QFile bad(QDir(folder.path()).filePath(QStringLiteral("bad.png")));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a picture");
  // Closing flushes the text to disk before the dialog tries to read it.
  bad.close();
  EXPECT_FALSE(open(bad.fileName()));
  EXPECT_EQ(notices->messages.size(), 1u);
  EXPECT_EQ(dialog.ImageM->count(), 0);

  // With every picture gone the next is the base again.
  ASSERT_TRUE(open(file(QStringLiteral("green.png"), filled(9, 7, Qt::green))));
  ASSERT_EQ(dialog.layers().size(), 1u);
  // 9 by 7 is the green picture's size, so neither the deleted red one nor the unreadable file
  // left a layer behind.
  EXPECT_EQ(dialog.layers()[0].image.size(), QSize(9, 7));

  // Each round shows the dialog again and adds a picture, so there is something to discard. The
  // flag is reset to false first, so that only the exit under test can set it.
  for (const auto& leave : std::vector<std::function<void()>>{
           [&] { dialog.CancelBtnClick(); }, [&] { dialog.close(); }, [&] { dialog.reject(); }}) {
    dialog.show();
    ASSERT_TRUE(open(red));
    AppGlobals.Cancelled = false;
    leave();
    EXPECT_TRUE(AppGlobals.Cancelled);
    EXPECT_TRUE(dialog.Result.isNull());
    EXPECT_FALSE(dialog.isVisible());
  }
  // Each showing starts empty.
  dialog.show();
  EXPECT_EQ(dialog.ImageM->count(), 0);
  EXPECT_TRUE(dialog.FirstPicturePending);
  // The last exit left the flag true, so showing the dialog is what clears it.
  EXPECT_FALSE(AppGlobals.Cancelled);
  dialog.close();
}

TEST_F(MergeDialog, LayeredPsdGivesOneThumbnailPerLayer) {
  // Magick++ has to be initialised before its other classes are used.
  Magick::InitializeMagick(nullptr);
  // ImageMagick writes a list as PSD: the merged picture, then the layers.
  std::list<Magick::Image> list;
  list.emplace_back(Magick::Geometry(40, 30), Magick::Color("white"));
  list.emplace_back(Magick::Geometry(40, 30), Magick::Color("red"));
  list.emplace_back(Magick::Geometry(10, 8), Magick::Color("blue"));
  // The page geometry holds width, height and then the offset, so this layer sits at (5, 6).
  list.back().page(Magick::Geometry(10, 8, 5, 6));
  list.emplace_back(Magick::Geometry(12, 4), Magick::Color("lime"));
  list.back().page(Magick::Geometry(12, 4, 20, 20));
  for (auto& i : list) i.magick("PSD");
  const std::string psd = QDir(folder.path()).filePath(QStringLiteral("layers.psd")).toStdString();
  Magick::writeImages(list.begin(), list.end(), psd);

  dialog.show();
  ASSERT_TRUE(open(QString::fromStdString(psd)));
  // Four images were written but three layers are expected: the white one is the merged picture
  // and must not appear as a layer.
  EXPECT_EQ(dialog.ImageM->count(), 3);
  ASSERT_EQ(dialog.layers().size(), 3u);
  EXPECT_EQ(dialog.layers()[1].offset, QPoint(5, 6));
  EXPECT_EQ(dialog.layers()[2].offset, QPoint(20, 20));
  // value(0) gives an invalid size when an icon is empty, so a missing thumbnail fails the
  // comparison instead of reading past the list.
  for (int i = 0; i < dialog.ImageM->count(); ++i)
    EXPECT_EQ(dialog.ImageM->item(i)->icon().availableSizes().value(0).width(), TMergePic1::kThumbWidth) << i;
  dialog.OKBtn1Click();
  ASSERT_EQ(dialog.Result.size(), QSize(40, 30));
  // The layers are opaque, so exact colours can be expected. Blue covers x 5 to 14 and y 6 to 13,
  // lime x 20 to 31 and y 20 to 23, and (0, 0) lies outside both.
  EXPECT_EQ(dialog.Result.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(dialog.Result.pixel(6, 7), qRgb(0, 0, 255));
  EXPECT_EQ(dialog.Result.pixel(25, 21), qRgb(0, 255, 0));
}

}  // namespace

namespace {

TEST_F(MergeDialog, MergePhotosReplacesTheWindowsPictureUnlessCancelled) {
  // The window's action works on the dialog behind this global pointer. It is reset at the end
  // because the dialog dies with the fixture.
  MergePic1 = &dialog;
  const QString red = file(QStringLiteral("red.png"), filled(20, 10, Qt::red));
  const QString blue = file(QStringLiteral("blue.png"), filled(20, 10, Qt::blue));
  Opened o = openFile(file(QStringLiteral("shown.png"), filled(30, 30, Qt::green)));
  ASSERT_TRUE(o.shown);
  TMDIChild1& w = *o.window;
  const QImage before = w.Document->picture();

  // Cancelled inside the dialog's own loop: the picture stays.
  QTimer::singleShot(0, &dialog, [&] {
    dialog.AddPicture(red);
    dialog.CancelBtnClick();
  });
  w.Action(QStringLiteral("MergePhotos1"))->trigger();
  EXPECT_TRUE(samePixels(w.Document->picture(), before));
  // Cancel set the flag inside the dialog, so the action has to clear it again before returning.
  EXPECT_FALSE(AppGlobals.Cancelled);
  EXPECT_FALSE(w.Modified);

  // Taken after the cancelled run, so the check below counts the one snapshot that the accepted
  // merge adds.
  const int snapshots = w.Document->snapshots().LastSnapshot;
  QTimer::singleShot(0, &dialog, [&] {
    dialog.AddPicture(red);
    dialog.AddPicture(blue);
    dialog.TrackBar1->setValue(128);
    dialog.OKBtn1Click();
  });
  w.Action(QStringLiteral("MergePhotos1"))->trigger();
  // The window's picture was 30 by 30 and now has the size of the merge's base layer.
  ASSERT_EQ(w.Document->size(), QSize(20, 10));
  EXPECT_TRUE(near(w.Document->picture().pixel(5, 5), 127, 0, 128));
  EXPECT_TRUE(w.Modified);
  EXPECT_EQ(w.Document->snapshots().LastSnapshot, snapshots + 1);
  // Clears the mark so that the window closes as one without changes.
  w.Modified = false;
  closeWindow(o.window);
  MergePic1 = nullptr;
}

}  // namespace
