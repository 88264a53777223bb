// The slide show transitions: the 212 by name and number, what every frame
// function must hold (exact ends, no jumps, growing share of the new picture,
// no two alike), pictures of other sizes and formats, and the timed player.
#include "platform/transition/TransitionPlayer.h"
#include "platform/transition/Transitions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>

#include <cmath>
#include <map>

namespace {

// The list the editor and the quick show offer, in effect-number order.
const char* const kNames[] = {
    "Cross Fade", "Fade Out", "Fade In", "Fade Out then In", "Wipe Left to Right", "Wipe Left to Right 2",
    "Wipe Right to Left", "Wipe Right to Left 2", "Wipe Top to Bottom", "Wipe Top to Bottom 2",
    "Wipe Bottom to Top", "Wipe Bottom to Top 2", "Slide from Top Left", "Slide from Top Right",
    "Slide from Bottom Left", "Slide from Bottom Right", "Push Left to Right", "Slide Out Left to Right",
    "Push Right to Left", "Slide Out Right to Left", "Push Top to Bottom", "Slide Out Top to Bottom",
    "Push Bottom to Top", "Slide Out Bottom to Top", "Random Points", "Random Boxes", "Wipe Out from Center",
    "Wipe In to Center", "Expand Out from Center", "Expand In to Center", "Expand from Left",
    "Expand from Right", "Expand from Top", "Expand from Bottom", "Expand from Top Left",
    "Expand from Top Right", "Expand from Bottom Left", "Expand from Bottom Right", "Expand in from Left",
    "Expand in from Right", "Expand in from Top", "Expand in from Bottom", "Expand in to Vertical Center",
    "Expand in to Horizon", "Expand in from Sides", "Expand in from Top and Bottom", "Expand out from Horizon",
    "Expand out from Vertical Center", "Wipe from Top Left", "Wipe from Top Right", "Wipe from Bottom Left",
    "Wipe from Bottom Right", "Wipe in from Top and Bottom", "Wipe from Horizon", "Wipe in from Sides",
    "Wipe out from Vertical Center", "Build up from Left", "Build up from Right", "Build up from Top",
    "Build up from Bottom", "Unroll from Left", "Unroll from Right", "Unroll from Top", "Unroll from Bottom",
    "Slide in from Left", "Slide in from Right", "Slide in from Top", "Slide in from Bottom",
    "Shrink to Top Left", "Shrink to Top Right", "Shrink to Bottom Left", "Shrink to Bottom Right",
    "Shrink to Center", "Quarters Wipe in to Center", "Quarters Expand to Center",
    "Quarters Slide in to Center", "Curved Wipe from Left", "Curved Wipe from Right", "Curved Wipe from Top",
    "Curved Wipe from Bottom", "Curved Wipe from Top Left", "Curved Wipe from Top Right",
    "Curved Wipe from Bottom Left", "Curved Wipe from Bottom Right", "Bars in from Left", "Bars in from Right",
    "Bars from Top", "Bars from Bottom", "Bars Left then Right", "Bars Right then Left", "Bars Top then Bottom",
    "Bars Bottom then Top", "Bars from both Sides", "Bars from Top and Bottom", "Shredded from Left",
    "Shredded from Right", "Shredded from Top", "Shredded from Bottom", "Shredded from Top and Left",
    "Shredded from Top and Right", "Shredded from Bottom and Left", "Shredded from Bottom and Right",
    "Shredded from Horizon and Left", "Shredded from Horizon and Right",
    "Shredded from Top and Vertical Center", "Shredded from Bottom and Vertical Center", "Shredded from Center",
    "Shredded to Center", "Shredded in to Horizon", "Shredded in to Vertical Center",
    "Shredded out from Horizon", "Shredded out from Vertical Center", "Expanding Rectangles",
    "Expanding Triangles", "Expanding Circles", "Expanding Diamonds", "Circular Wipe from Center",
    "Circular Wipe to Center", "Crisscross Wipe from Top Left", "Crisscross Wipe from Top Right",
    "Crisscross Wipe from Bottom Left", "Crisscross Wipe from Bottom Right",
    "Crisscross Wipe Bounce from Top Left", "Crisscross Wipe Bounce from Top Right",
    "Crisscross Wipe Bounce from Bottom Left", "Crisscross Wipe Bounce from Bottom Right",
    "Crisscross Wipe from Left Right and Top", "Crisscross Wipe from Left Right and Bottom",
    "Crisscross Wipe from Left Top and Bottom", "Crisscross Wipe from Top Left Right and Bottom",
    "Crisscross Wipe from Right Top and Bottom", "Crisscross Wipe from Bottom Left Top Right",
    "Wipe diagonal from Top Left", "Wipe diagonal from Top Right", "Wipe diagonal from Bottom Left",
    "Wipe diagonal from Bottom Right", "Diagonal Sweep Clockwise", "Diagonal Sweep Counter-Clockwise",
    "Sweep Clockwise", "Sweep Counter-Clockwise", "Starburst Clockwise", "Starburst Counter-Clockwise",
    "Rotational Rectangle Clockwise", "Rotational Rectangle Counter-Clockwise", "Rotational Star Clockwise",
    "Rotational Star Counter-Clockwise", "Speckled Wipe from Left", "Speckled Wipe from Right",
    "Speckled Wipe from Top", "Speckled Wipe from Bottom", "Push Left and Slide out",
    "Push Right and Slide out", "Push up and Slide out", "Push down and Slide out", "Push and Squeeze Left",
    "Push and Squeeze Right", "Push and Squeeze up", "Push and Squeeze down", "Horizontal Blinds",
    "Vertical Blinds", "Uneven Blinds from Left", "Uneven Blinds from Right", "Uneven Blinds from Top",
    "Uneven Blinds from Bottom", "Rectangles from the Left", "Rectangles from the Right",
    "Rectangles from the Top", "Rectangles from the Bottom", "Spiralling Rectangle Clockwise",
    "Spiralling Rectangle Counter-Clockwise", "Arrow Wipe from Left", "Arrow Wipe from Right",
    "Arrow Wipe from Top", "Arrow Wipe from Bottom", "Horizontal Bow Tie Wipe", "Vertical Bow Tie Wipe",
    "Diagonal Cross from Center", "Diagonal Cross to Center", "Zigzag Wipe from Horizon",
    "Zigzag Wipe from Vertical Center", "Diamond Wipe from Center", "Diamond Wipe to Center",
    "Diamond Wipe In and Out", "Triangular Wipe", "Random Big Boxes", "Page Flip", "Page Flip 2",
    "Reverse Page Flip", "Reverse Page Flip 2", "Zigzag Wipe To Horizon", "Zigzag Wipe To Vertical Center",
    "Random Hearts", "Random 5 Pointed Stars", "Random 6 Pointed Stars", "Random Explosions",
    "Expanding Hearts", "Expanding 5 Pointed Stars", "Expanding 6 Pointed Stars", "Expanding Explosions",
    "Expanding Lightning Bolts", "Heart Wipe from Center", "Heart Wipe to Center",
    "5 Pointed Star Wipe from Center", "5 Pointed Star Wipe to Center", "6 Pointed Star Wipe from Center",
    "6 Pointed Star Wipe to Center", "Explosion Wipe from Center", "Explosion Wipe to Center",
    "Cross Wipe from Center", "Cross Wipe to Center", "Heart Wipe In and Out", "5 Pointed Star Wipe In and Out",
};

// Smooth, asymmetric pictures, told apart by red alone: every pixel of the
// old one has red 0, every pixel of the new one red 255 (blends and shading
// fall between).
QImage oldPicture(QSize size) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      img.setPixel(x, y, qRgb(0, 255 * x / size.width(), 255 * y / size.height()));
  return img;
}
QImage newPicture(QSize size) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      img.setPixel(x, y, qRgb(255, 255 - 255 * y / size.height(), 128 + 127 * x / size.width()));
  return img;
}

QImage frameAt(int number, const QImage& from, const QImage& to, double p) {
  QImage out;
  transition::render(number, from, to, p, out);
  return out;
}

double newShare(const QImage& img) {
  qint64 n = 0;
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) n += qRed(row[x]) == 255;
  }
  return double(n) / (qint64(img.width()) * img.height());
}

// Mean difference per colour channel, 0..255.
double meanDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      sum += std::abs(qRed(ra[x]) - qRed(rb[x])) + std::abs(qGreen(ra[x]) - qGreen(rb[x])) +
             std::abs(qBlue(ra[x]) - qBlue(rb[x]));
  }
  return sum / (3.0 * a.width() * a.height());
}

QByteArray digest(const QImage& img) {
  QCryptographicHash h(QCryptographicHash::Md5);
  for (int y = 0; y < img.height(); ++y)
    h.addData(QByteArrayView(reinterpret_cast<const char*>(img.constScanLine(y)), img.width() * 4));
  return h.result();
}

TEST(Transitions, NamesAndNumbersAreTheListsOwn) {
  ASSERT_EQ(std::size(kNames), size_t(transition::kCount));
  const QStringList names = transition::names();
  ASSERT_EQ(names.size(), 212);
  for (int i = 0; i < 212; ++i) {
    EXPECT_EQ(names[i], QString::fromLatin1(kNames[i])) << "list index " << i;
    EXPECT_EQ(transition::info(i + 1).number, i + 1);
    EXPECT_STREQ(transition::info(i + 1).name, kNames[i]);
  }
  // Out of range plays as the nearest valid number: the editor's start value
  // 1000 as the last transition, a negative one as none.
  EXPECT_EQ(transition::clampNumber(1000), 212);
  EXPECT_EQ(transition::clampNumber(213), 212);
  EXPECT_EQ(transition::clampNumber(-3), 0);
  EXPECT_STREQ(transition::info(1000).name, "5 Pointed Star Wipe In and Out");
  EXPECT_EQ(transition::info(-1).family, transition::Family::None);
}

// Every transition, on a landscape and an odd-sized portrait frame: the
// ends are the pictures themselves, the frames next to them hardly differ
// from them (no jump at the start or the end), and the share of pixels
// showing the new picture never shrinks.
TEST(Transitions, EveryTransitionRunsFromOldToNewWithoutJumpsOrGoingBack) {
  for (const QSize size : {QSize(160, 90), QSize(97, 131)}) {
    const QImage from = oldPicture(size), to = newPicture(size);
    for (int n = 1; n <= transition::kCount; ++n) {
      SCOPED_TRACE(testing::Message() << n << " " << kNames[n - 1] << " at " << size.width() << "x" << size.height());
      EXPECT_EQ(frameAt(n, from, to, 0.0), from);
      EXPECT_EQ(frameAt(n, from, to, 1.0), to);
      EXPECT_LT(meanDifference(frameAt(n, from, to, 0.002), from), 4.0);
      EXPECT_LT(meanDifference(frameAt(n, from, to, 0.998), to), 4.0);
      double last = 0;
      for (int step = 1; step <= 40; ++step) {
        const double share = newShare(frameAt(n, from, to, step / 40.0));
        EXPECT_GE(share, last) << "at " << step / 40.0;
        last = share;
      }
    }
  }
}

TEST(Transitions, NoTwoTransitionsDrawTheSameFrames) {
  const QSize size(160, 90);
  const QImage from = oldPicture(size), to = newPicture(size);
  std::map<QByteArray, int> seen;
  for (int n = 1; n <= transition::kCount; ++n) {
    QByteArray key;
    for (const double p : {0.3, 0.5, 0.7}) {
      const QImage frame = frameAt(n, from, to, p);
      // Half-way through, every transition shows something of both or neither.
      if (p == 0.5) {
        EXPECT_NE(frame, from) << kNames[n - 1];
        EXPECT_NE(frame, to) << kNames[n - 1];
      }
      key += digest(frame);
    }
    const auto [it, fresh] = seen.emplace(key, n);
    EXPECT_TRUE(fresh) << kNames[n - 1] << " draws what " << kNames[it->second - 1] << " draws";
  }
}

// A handful of transitions whose look is easy to state: where the new
// picture shows a quarter of the way through.
TEST(Transitions, DirectionsAndShapesFollowTheNames) {
  const QSize size(200, 100);
  const QImage from = oldPicture(size), to = newPicture(size);
  const auto isNew = [](const QImage& f, int x, int y) { return qRed(f.pixel(x, y)) == 255; };
  struct Case {
    int number;
    QPoint newAt, oldAt;
  } cases[] = {
      {5, {10, 50}, {190, 50}},    // Wipe Left to Right
      {7, {190, 50}, {10, 50}},    // Wipe Right to Left
      {9, {100, 5}, {100, 95}},    // Wipe Top to Bottom
      {11, {100, 95}, {100, 5}},   // Wipe Bottom to Top
      {27, {100, 50}, {5, 5}},     // Wipe Out from Center
      {28, {2, 2}, {100, 50}},     // Wipe In to Center
      {49, {5, 5}, {195, 95}},     // Wipe from Top Left
      {52, {195, 95}, {5, 5}},     // Wipe from Bottom Right
      {117, {100, 50}, {2, 2}},    // Circular Wipe from Center
      {118, {1, 1}, {100, 50}},    // Circular Wipe to Center
      {133, {3, 3}, {196, 96}},    // Wipe diagonal from Top Left
      {139, {110, 10}, {90, 10}},  // Sweep Clockwise: right of twelve o'clock first
      {140, {90, 10}, {110, 10}},  // Sweep Counter-Clockwise
      {65, {10, 50}, {190, 50}},   // Slide in from Left
      {73, {2, 2}, {100, 50}},     // Shrink to Center
  };
  for (const Case& c : cases) {
    const QImage f = frameAt(c.number, from, to, 0.25);
    EXPECT_TRUE(isNew(f, c.newAt.x(), c.newAt.y())) << kNames[c.number - 1];
    EXPECT_FALSE(isNew(f, c.oldAt.x(), c.oldAt.y())) << kNames[c.number - 1];
  }
  // A slide moves the new picture in whole: its right edge enters first.
  const QImage slide = frameAt(65, from, to, 0.25);
  EXPECT_EQ(slide.pixel(0, 50), to.pixel(150, 50));
  // A push moves both: the old picture's left edge is pushed right.
  const QImage push = frameAt(17, from, to, 0.25);
  EXPECT_EQ(push.pixel(50, 50), from.pixel(0, 50));
  // An expand scales the new picture: half-way, half its size in the top
  // left corner (each pixel showing the centre of the two it stands for).
  const QImage expand = frameAt(35, from, to, 0.5);  // Expand from Top Left
  EXPECT_EQ(expand.pixel(0, 0), to.pixel(1, 1));
  EXPECT_EQ(expand.pixel(99, 49), to.pixel(199, 99));
}

TEST(Transitions, OtherSizesAreLetterboxedAndFormatsMatched) {
  const QImage from = oldPicture({200, 100});
  // A square new picture sits in the middle of the wide frame between black bars.
  const QImage square = newPicture({50, 50});
  const QImage end = frameAt(5, from, square, 1.0);
  ASSERT_EQ(end.size(), QSize(200, 100));
  EXPECT_EQ(end.pixel(10, 50), qRgb(0, 0, 0));
  EXPECT_EQ(qRed(end.pixel(100, 50)), 255);
  // No old picture: the transition starts from black.
  const QImage first = frameAt(5, QImage(), square, 0.0);
  EXPECT_EQ(first.size(), QSize(50, 50));
  EXPECT_EQ(first.pixel(25, 25), qRgb(0, 0, 0));
  // Mixed formats: the frame takes the old picture's, the colours stay.
  const QImage rgb = from.convertToFormat(QImage::Format_RGB32);
  const QImage mixed = frameAt(1, rgb, newPicture({200, 100}), 0.5);
  EXPECT_EQ(mixed.format(), QImage::Format_RGB32);
  EXPECT_EQ(mixed, frameAt(1, from, newPicture({200, 100}), 0.5).convertToFormat(QImage::Format_RGB32));
  // The frame may be drawn into one of the pictures themselves.
  QImage in = from;
  transition::render(139, in, newPicture({200, 100}), 0.4, in);
  EXPECT_EQ(in, frameAt(139, from, newPicture({200, 100}), 0.4));
  // Number 0 is a cut, progress outside 0..1 is clamped.
  EXPECT_EQ(frameAt(0, from, newPicture({200, 100}), 0.01), newPicture({200, 100}));
  EXPECT_EQ(frameAt(5, from, newPicture({200, 100}), -2), from);
  EXPECT_EQ(frameAt(5, from, newPicture({200, 100}), 7), newPicture({200, 100}));
}

TEST(TransitionPlayer, RunsOnTheTimerAndEndsOnTheNewPicture) {
  const QSize size(120, 80);
  transition::TransitionPlayer player;
  QSignalSpy frames(&player, &transition::TransitionPlayer::frameChanged);
  QSignalSpy finished(&player, &transition::TransitionPlayer::finished);
  player.prepare(oldPicture(size));
  QElapsedTimer clock;
  clock.start();
  player.run(1000, newPicture(size), 250);  // out of range: the last one
  EXPECT_EQ(player.transition(), 212);
  EXPECT_TRUE(player.isRunning());
  EXPECT_EQ(player.frame(), oldPicture(size));  // the first frame is the old picture
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_GE(clock.elapsed(), 240);
  EXPECT_FALSE(player.isRunning());
  EXPECT_GT(frames.count(), 3);
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(player.frame(), newPicture(size));
}

TEST(TransitionPlayer, NextPrepareFinishesTheRunningOneCancelStopsQuietly) {
  const QSize size(120, 80);
  const QImage a = oldPicture(size), b = newPicture(size), c = oldPicture(size).mirrored(true, false);
  transition::TransitionPlayer player;
  QSignalSpy finished(&player, &transition::TransitionPlayer::finished);
  player.prepare(a);
  player.run(5, b, 60000);
  player.prepare();  // the next picture is due long before this one ends
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(player.isRunning());
  EXPECT_EQ(player.frame(), b);
  player.run(117, c, 60000);
  QSignalSpy frames(&player, &transition::TransitionPlayer::frameChanged);
  ASSERT_TRUE(frames.wait(30000));
  player.cancel();
  EXPECT_FALSE(player.isRunning());
  EXPECT_EQ(finished.count(), 1);
  // A cut or no time at all shows the next picture at once.
  player.prepare();
  player.run(0, a, 5000);
  EXPECT_EQ(finished.count(), 2);
  EXPECT_EQ(player.frame(), a);
  player.run(5, b, 0);
  EXPECT_EQ(finished.count(), 3);
  EXPECT_EQ(player.frame(), b);
}

// All 212 half-way through, labelled, as a picture to look at:
// build/tests/artefacts/transitions-contact-sheet.png.
TEST(Transitions, ContactSheetOfAllTransitions) {
  const QSize cell(192, 108);
  const int cols = 12, rows = (transition::kCount + cols - 1) / cols, label = 16;
  QImage from(cell, QImage::Format_ARGB32_Premultiplied), to(cell, QImage::Format_ARGB32_Premultiplied);
  {
    // Pictures with something to recognise: an old blue one with a white
    // disc, a new orange one with a dark bar and triangle.
    from = oldPicture(cell);
    QPainter p(&from);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(55, 50), 26, 26);
    to = newPicture(cell);
    QPainter q(&to);
    q.setBrush(QColor(60, 20, 20));
    q.setPen(Qt::NoPen);
    q.drawRect(120, 10, 15, 88);
    q.drawPolygon(QPolygon({QPoint(20, 95), QPoint(60, 30), QPoint(100, 95)}));
  }
  QImage sheet(cols * cell.width(), rows * (cell.height() + label), QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  for (int n = 1; n <= transition::kCount; ++n) {
    const int col = (n - 1) % cols, row = (n - 1) / cols;
    const QPoint at(col * cell.width(), row * (cell.height() + label));
    painter.drawImage(at, frameAt(n, from, to, 0.5));
    painter.drawText(QRect(at + QPoint(2, cell.height()), QSize(cell.width() - 4, label)), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(kNames[n - 1])));
  }
  painter.end();
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artefacts");
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString path = dir + QStringLiteral("/transitions-contact-sheet.png");
  ASSERT_TRUE(sheet.save(path));
  EXPECT_EQ(QImage(path).size(), sheet.size());
}

}  // namespace
