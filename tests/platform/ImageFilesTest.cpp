// Picture files: every reader path, the conversions made on load, the
// writers, undo snapshots, and hostile input of every format family.
#include "platform/image/ImageRead.h"
#include "platform/image/ImageWrite.h"
#include "platform/image/Snapshot.h"

#include <gtest/gtest.h>

#include <Magick++.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <list>

using namespace imagefiles;

namespace {

// A small picture with distinct pixels, optionally with varied alpha.
QImage sample(int w, int h, bool alpha = false) {
  QImage image(w, h, QImage::Format_ARGB32);
  // Masking with 255 wraps each channel, so neighbours differ sharply. At (3, 1) red is 3*37+11 =
  // 122, green 15+53 = 68, blue 21+40 = 61 and the varied alpha 87+13+60 = 160.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, qRgba((x * 37 + y * 11) & 255, (x * 5 + y * 53) & 255, (x * y * 7 + 40) & 255,
                                 alpha ? (x * 29 + y * 13 + 60) & 255 : 255));
  return image;
}

// Smooth shades, as photographs have (for lossy formats).
QImage smooth(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  // Nothing is masked here, so sizes must stay small: red passes 255 from x = 49 and would wrap
  // into a hard edge. At 23 x 17 red ends at 148 and green at 138.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(60 + 4 * x, 90 + 3 * y, 200 - 2 * x - y));
  return image;
}

// The same picture in few colours (for palette formats).
QImage fewColours(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  // Four colours fit a palette without being approximated, so a palette format can be held to an
  // exact match.
  const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 255), qRgb(250, 250, 250)};
  // The colours form blocks three pixels wide and two high, stepping along both axes: (7, 5) gives
  // 2+2 = 4, which wraps to entry 0, red.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, colours[(x / 3 + y / 2) % 4]);
  return image;
}

// Gives the largest gap in a single channel, alpha included: (10, 20, 30, 255) against (13, 20,
// 28, 255) is 3. The loops follow the size of a, so b must be at least as large; callers compare
// the sizes as well.
int maxDifference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
      worst = std::max(worst, d);
    }
  return worst;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces earlier content. ASSERT_TRUE works only in a function returning void, and a failure
// leaves just this helper, so the calling test carries on. The file is flushed and closed when f
// goes out of scope.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Bytes of picture in an ImageMagick format (for formats only it writes).
QByteArray magickBytes(const QImage& picture, const char* format) {
  Magick::InitializeMagick(nullptr);
  // ARGB32 pixels lie in memory as blue, green, red, alpha on little-endian machines, which is the
  // "BGRA" order named below. Four bytes a pixel also means no padding between rows.
  const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  Magick::Image image(size_t(argb.width()), size_t(argb.height()), "BGRA", Magick::CharPixel, argb.constBits());
  // The alpha channel is dropped, so the encoded picture is opaque. Samples passed in should be
  // opaque too if they are to compare equal.
  image.matte(false);
  image.magick(format);
  Magick::Blob blob;
  image.write(&blob);
  // The array takes its own copy, because the blob's memory goes when this function returns.
  return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
}

// The checksum PNG uses for its chunks, needed to alter a header and still have it accepted as
// intact. It starts from all ones and is inverted at the end, so empty data gives 0.
quint32 crc32(const QByteArray& data) {
  quint32 crc = 0xffffffffu;
  for (char ch : data) {
    crc ^= quint8(ch);
    // Subtracting the low bit from 0 gives all ones when it is set and 0 when it is not, so the
    // polynomial is mixed in only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace

// ---- Reading: every path gives ARGB32 with the picture's pixels ------------------

TEST(ImageFiles, EveryWrittenFormatReadsBack) {
  // The kind picks both the test picture and the tolerance: few colours for palettes, soft shades
  // for lossy coding, and sharply varied pixels for the formats that must be exact.
  enum Kind { Any, Palette, Lossy };
  struct Case {
    const char* ext;
    Kind kind;
  };
  const Case cases[] = {{"png", Any},  {"bmp", Any}, {"tif", Any}, {"ppm", Any}, {"jpg", Lossy}, {"gif", Palette},
                        {"pcx", Any},  {"dcx", Any}, {"tga", Any}, {"jp2", Any}, {"j2k", Any}};
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    const QImage picture = c.kind == Palette ? fewColours(23, 17) : c.kind == Lossy ? smooth(23, 17) : sample(23, 17);
    const QString path = dir.filePath(QStringLiteral("p.%1").arg(QLatin1String(c.ext)));
    QString error;
    ASSERT_TRUE(WriteImage(picture, path, 90, &error)) << error.toStdString();
    const ReadResult r = ReadImage(path);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(r.image.size(), picture.size());
    EXPECT_LE(maxDifference(r.image, picture), c.kind == Lossy ? 8 : 0);
    // The same bytes as a catalogue record's blob.
    const ReadResult fromBytes = ReadImageData(fileBytes(path), QStringLiteral("p"), QLatin1String(c.ext));
    ASSERT_TRUE(fromBytes.ok()) << fromBytes.error.toStdString();
    // Reading from memory must decode to the very same pixels as reading from disk, even for lossy
    // formats, since both start from identical bytes.
    EXPECT_EQ(fromBytes.image, r.image);
  }
}

TEST(ImageFiles, FormatsOnlyImageMagickReads) {
  struct Case {
    const char* ext;
    // The name ImageMagick encodes under, which can differ from the extension the reader is given:
    // "SUN" data is read as "ras".
    const char* coder;
    // The largest channel gap allowed. At 255 the pixel comparison cannot fail, so for that format
    // only the size and pixel format are checked.
    int tolerance;
  };
  // Sun raster, SGI, PICT, X window dump, PSD, Cineon and DPX (10-bit log: near),
  // MTV, AVS, VICAR (grey), Palm.
  const Case cases[] = {{"ras", "SUN", 0},  {"sgi", "SGI", 0}, {"pct", "PICT", 0}, {"xwd", "XWD", 0},
                        {"psd", "PSD", 0},  {"cin", "CIN", 3}, {"dpx", "DPX", 0},  {"mtv", "MTV", 0},
                        {"avs", "AVS", 0}, {"palm", "PALM", 255 /* 8-bit palette: size only */}};
  QTemporaryDir dir;
  const QImage picture = sample(21, 13);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    const QByteArray bytes = magickBytes(picture, c.coder);
    ASSERT_FALSE(bytes.isEmpty());
    const QString path = dir.filePath(QStringLiteral("p.%1").arg(QLatin1String(c.ext)));
    writeBytes(path, bytes);
    // The file and the in-memory bytes go through the same checks, so neither way of reading can
    // fall behind the other.
    for (const ReadResult& r : {ReadImage(path), ReadImageData(bytes, {}, QLatin1String(c.ext))}) {
      ASSERT_TRUE(r.ok()) << r.error.toStdString();
      EXPECT_EQ(r.image.format(), QImage::Format_ARGB32);
      EXPECT_EQ(r.image.size(), picture.size());
      EXPECT_LE(maxDifference(r.image, picture), c.tolerance);
    }
    // Extensions are accepted in capitals as well.
    EXPECT_TRUE(CanRead(QString::fromLatin1(c.ext).toUpper()));
  }
}

TEST(ImageFiles, ConvertsEveryPixelFormatOnceOnLoad) {
  QImage grey(4, 3, QImage::Format_Grayscale8);
  grey.fill(77);
  QImage indexed(4, 3, QImage::Format_Indexed8);
  // Entry 1 is fully transparent but still has a colour. The test expects 200, 100, 50 back with
  // alpha 0, so the conversion must not blank or premultiply it.
  indexed.setColorTable({qRgba(10, 20, 30, 255), qRgba(200, 100, 50, 0)});
  indexed.fill(0);
  indexed.setPixel(1, 1, 1);
  QImage deep(4, 3, QImage::Format_RGBA64);
  // Going from 16 to 8 bits divides by 257: 0x8080 is 32896, which gives 128, and 0xffff gives
  // 255.
  deep.fill(QColor::fromRgba64(0x8080, 0xffff, 0x0000, 0xffff));
  QImage alpha = sample(4, 3, true);
  QImage mono(4, 3, QImage::Format_Mono);
  mono.fill(1);
  // One pixel differs from the rest, so a picture read back with its two colours swapped would
  // show up at (0, 0).
  mono.setPixel(0, 0, 0);

  struct Case {
    const char* name;
    QImage source;
    QPoint at;
    QRgb expected;
  };
  const Case cases[] = {{"greyscale", grey, {2, 2}, qRgba(77, 77, 77, 255)},
                        {"indexed", indexed, {0, 0}, qRgba(10, 20, 30, 255)},
                        {"indexed transparent entry", indexed, {1, 1}, qRgba(200, 100, 50, 0)},
                        {"16-bit", deep, {3, 2}, qRgba(128, 255, 0, 255)},
                        {"alpha", alpha, {3, 1}, alpha.pixel(3, 1)},
                        {"mono", mono, {0, 0}, mono.pixel(0, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // PNG is lossless, so a wrong pixel further down points to the conversion on load and not to
    // the encoding.
    ASSERT_TRUE(c.source.save(&buffer, "PNG"));
    // No name or type is given, so the format has to be recognised from the bytes alone.
    const ReadResult r = ReadImageData(png);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(r.image.pixel(c.at), c.expected);
  }
}

TEST(ImageFiles, ThumbnailReadScalesDownOnly) {
  QTemporaryDir dir;
  const QString jpg = dir.filePath(QStringLiteral("big.jpg"));
  ASSERT_TRUE(WriteImage(sample(400, 300), jpg));
  const QString pcx = dir.filePath(QStringLiteral("big.pcx"));
  ASSERT_TRUE(WriteImage(sample(400, 300), pcx));
  const QString small = dir.filePath(QStringLiteral("small.png"));
  ASSERT_TRUE(WriteImage(sample(50, 40), small));

  struct Case {
    QString path;
    QSize box, expected;
  };
  // The picture is fitted inside the box with its proportions kept: 400 x 300 into 100 x 100 is
  // limited by the width, a factor of 0.25, giving 100 x 75. The 50 x 40 picture already fits and
  // is not enlarged.
  const Case cases[] = {{jpg, {100, 100}, {100, 75}}, {pcx, {100, 100}, {100, 75}}, {small, {100, 100}, {50, 40}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const ReadResult r = ReadImage(c.path, ReadOptions{c.box});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.image.size(), c.expected);
    EXPECT_EQ(r.image.format(), QImage::Format_ARGB32);
    // storedSize reports the picture as it is in the file, so the scaled copy does not hide the
    // true size from the caller.
    EXPECT_EQ(r.storedSize.width(), QFileInfo(c.path).baseName() == QLatin1String("small") ? 50 : 400);
  }
}

TEST(ImageFiles, LayeredPsdGivesItsLayersAtTheirOffsets) {
  Magick::InitializeMagick(nullptr);
  // ImageMagick writes a list as PSD: the merged picture, then the layers.
  std::list<Magick::Image> list;
  list.emplace_back(Magick::Geometry(40, 30), Magick::Color("white"));
  list.emplace_back(Magick::Geometry(40, 30), Magick::Color("red"));
  // The label is what comes back as the layer's name.
  list.back().label("Base");
  list.emplace_back(Magick::Geometry(10, 8), Magick::Color("blue"));
  list.back().label("Patch");
  // The last two numbers place the layer at x 5, y 6 on the canvas; the first two repeat its size.
  list.back().page(Magick::Geometry(10, 8, 5, 6));
  for (auto& i : list) i.magick("PSD");
  Magick::Blob blob;
  Magick::writeImages(list.begin(), list.end(), &blob);
  const QByteArray psd(static_cast<const char*>(blob.data()), qsizetype(blob.length()));

  const LayersResult r = ReadLayersData(psd, QStringLiteral("layers.psd"), QStringLiteral("psd"));
  ASSERT_TRUE(r.ok()) << r.error.toStdString();
  EXPECT_EQ(r.canvas, QSize(40, 30));
  // Three pictures go in and two layers come out, because the merged picture is not reported as a
  // layer.
  ASSERT_EQ(r.layers.size(), 2u);
  EXPECT_EQ(r.layers[0].name, QStringLiteral("Base"));
  EXPECT_EQ(r.layers[0].image.pixel(3, 3), qRgb(255, 0, 0));
  EXPECT_EQ(r.layers[1].name, QStringLiteral("Patch"));
  EXPECT_EQ(r.layers[1].image.size(), QSize(10, 8));
  EXPECT_EQ(r.layers[1].offset, QPoint(5, 6));
  // Pixels are addressed within the layer itself: its (0, 0) sits at (5, 6) on the canvas.
  EXPECT_EQ(r.layers[1].image.pixel(0, 0), qRgb(0, 0, 255));

  // Any other picture is its own single layer.
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("one.png"));
  ASSERT_TRUE(WriteImage(sample(7, 5), png));
  const LayersResult one = ReadLayers(png);
  ASSERT_EQ(one.layers.size(), 1u);
  EXPECT_EQ(one.layers[0].offset, QPoint(0, 0));
  EXPECT_EQ(one.canvas, QSize(7, 5));
}

// ---- Hostile input ------------------------------------------------------------------

namespace {

// What every read of bad input must give: either a picture within the limits
// or a message, never both, never neither.
void expectSane(const ReadResult& r) {
  // The two sides must differ: a good picture has an empty message and a failed read has a filled
  // one.
  EXPECT_NE(r.ok(), !r.error.isEmpty()) << r.error.toStdString();
  if (r.ok()) {
    EXPECT_EQ(r.image.format(), QImage::Format_ARGB32);
    // One factor is widened before multiplying, since a product such as 100,000 x 100,000 does not
    // fit an int.
    EXPECT_LE(qint64(r.image.width()) * r.image.height(), kMaxPixels);
  }
}

}  // namespace

TEST(ImageFiles, DamagedFilesOfEveryFamilyGiveAMessageNeverACrash) {
  const QImage picture = sample(40, 30);
  struct Family {
    const char* ext;
    QByteArray good;
  };
  std::vector<Family> families;
  for (const char* ext : {"png", "jpg", "bmp", "tif", "gif", "pcx", "dcx", "tga", "jp2", "ppm"})
    families.push_back({ext, EncodeImage(ext == QByteArray("gif") ? fewColours(40, 30) : picture, QLatin1String(ext))});
  // These three are encoded by ImageMagick directly. Their coder names also serve as extensions
  // once put in lower case.
  for (const char* coder : {"PSD", "SGI", "SUN"}) families.push_back({coder, magickBytes(picture, coder)});

  // A fixed seed repeats the same damage on each run, so a failure can be reproduced.
  QRandomGenerator random(20240611);
  for (const Family& f : families) {
    SCOPED_TRACE(f.ext);
    ASSERT_FALSE(f.good.isEmpty());
    const QString ext = QString::fromLatin1(f.ext).toLower();
    // Cut short at several points.
    for (double keep : {0.05, 0.3, 0.6, 0.9, 0.99}) {
      // For a file of 1000 bytes the cuts keep 50, 300, 600, 900 and 990.
      const QByteArray cut = f.good.left(qsizetype(f.good.size() * keep));
      expectSane(ReadImageData(cut, QStringLiteral("cut"), ext));
    }
    // Bits flipped, in the header and in the body.
    for (int round = 0; round < 40; ++round) {
      // Each round starts from the good bytes again, so damage does not pile up from one round to
      // the next.
      QByteArray bad = f.good;
      // Cycles through one to four flips: round 5 gives two.
      const int flips = 1 + round % 4;
      for (int k = 0; k < flips; ++k) {
        // The first twenty rounds stay within the first 64 bytes, or the whole file if it is
        // shorter; the other twenty may hit any byte.
        const qsizetype at = round < 20 ? random.bounded(std::min<qsizetype>(64, bad.size())) : random.bounded(bad.size());
        // Exactly one bit changes. Two flips can hit the same bit and cancel out, which is fine
        // because a readable picture is also an accepted result.
        bad[at] = char(bad[at] ^ (1 << random.bounded(8)));
      }
      expectSane(ReadImageData(bad, QStringLiteral("flipped"), ext));
    }
  }
}

TEST(ImageFiles, BadInputGetsAClearMessage) {
  QTemporaryDir dir;
  // A PNG whose header (checksum intact) claims 100,000 x 100,000 pixels.
  QByteArray hugePng = EncodeImage(sample(8, 8), QStringLiteral("png"));
  // In a PNG the 8-byte signature, chunk length and chunk type come before the width at byte 16;
  // the height follows at 20. Both are big-endian.
  qToBigEndian<quint32>(100000, hugePng.data() + 16);
  qToBigEndian<quint32>(100000, hugePng.data() + 20);
  // The checksum covers the chunk type and its 13 data bytes, 17 from byte 12, and is stored right
  // after them at 29. Left as it was, the file could be refused as damaged before its size was
  // looked at.
  qToBigEndian<quint32>(crc32(hugePng.mid(12, 17)), hugePng.data() + 29);
  // The same claim in a BMP header, and the largest a PCX header can hold.
  QByteArray hugeBmp = EncodeImage(sample(8, 8), QStringLiteral("bmp"));
  // BMP keeps its width at byte 18 and height at 22, little-endian and with no checksum to renew.
  qToLittleEndian<qint32>(100000, hugeBmp.data() + 18);
  qToLittleEndian<qint32>(100000, hugeBmp.data() + 22);
  QByteArray hugePcx = EncodeImage(sample(8, 8), QStringLiteral("pcx"));
  // PCX stores the last column and row instead of a size, so 65534 means 65535 pixels each way, as
  // the expected message says.
  qToLittleEndian<quint16>(65534, hugePcx.data() + 8);
  qToLittleEndian<quint16>(65534, hugePcx.data() + 10);
  // Few pixels, but wider than ImageMagick decodes.
  QByteArray widePcx = EncodeImage(sample(8, 8), QStringLiteral("pcx"));
  // Makes the picture 40,000 wide while it stays 8 high, 320,000 pixels in all, so a limit on the
  // pixel count alone would let it through.
  qToLittleEndian<quint16>(39999, widePcx.data() + 8);
  // Vector drawing commands that would reach for a file, named as a picture.
  const QByteArray script = "push graphic-context\nviewbox 0 0 640 480\nimage over 0,0 0,0 'file:///etc/passwd'\npop "
                            "graphic-context\n";

  struct Case {
    const char* name;
    QByteArray bytes;
    const char* ext;
    const char* expected;
  };
  // The same text can earn different messages: under a known picture extension it is called
  // damaged, with no extension it is an unknown format. Each expected text is a fragment, so the
  // rest of the wording may change.
  const Case cases[] = {
      {"empty", QByteArray(), "jpg", "is empty"},
      {"text", "just some words, no picture here", "", "not in a picture format this program can read"},
      {"text named as a picture", "just some words, no picture here", "jpg", "is damaged or is not a picture"},
      {"drawing script named as a picture", script, "png", "is damaged or is not a picture"},
      {"drawing script", script, "mvg", "not in a picture format"},
      {"PostScript", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n", "eps", "type EPS are not supported"},
      {"huge PNG", hugePng, "png", "100000 x 100000 pixels"},
      {"huge BMP", hugeBmp, "bmp", "too large to open"},
      {"huge PCX", hugePcx, "pcx", "65535 x 65535 pixels"},
      {"wide PCX", widePcx, "pcx", "too large to open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QStringLiteral("bad.%1").arg(QLatin1String(c.ext)));
    // Cases with the same extension share one file name, so the previous content is overwritten
    // before each read.
    writeBytes(path, c.bytes);
    for (const ReadResult& r : {ReadImage(path), ReadImageData(c.bytes, QStringLiteral("bad"), QLatin1String(c.ext))}) {
      EXPECT_FALSE(r.ok());
      EXPECT_TRUE(r.error.contains(QLatin1String(c.expected))) << r.error.toStdString();
    }
  }
  const ReadResult missing = ReadImage(dir.filePath(QStringLiteral("nowhere.jpg")));
  EXPECT_TRUE(missing.error.contains(QLatin1String("does not exist")));
  // With neither a name nor a type to quote, the message falls back to speaking of the stored
  // picture.
  const ReadResult stored = ReadImageData(QByteArray());
  EXPECT_EQ(stored.error, QStringLiteral("The stored picture is empty."));
  EXPECT_FALSE(ReadLayersData("not a picture", {}, QStringLiteral("psd")).ok());
}

// ---- Writing -----------------------------------------------------------------------

TEST(ImageFiles, WriterRefusesWithAReasonAndKeepsTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("keep.png"));
  // The old content is not a PNG at all, so an untouched file is easy to tell from a rewritten
  // one.
  writeBytes(path, "old");
  QString error;
  EXPECT_FALSE(WriteImage(QImage(), path, 90, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(fileBytes(path), QByteArray("old"));

  // Being readable does not make a format writable: PSD is read elsewhere in these tests but
  // refused here.
  EXPECT_FALSE(CanWrite(QStringLiteral("psd")));
  EXPECT_TRUE(CanWrite(QStringLiteral("TGA")));
  // EncodeImage signals failure by an empty array and puts the reason in error.
  EXPECT_TRUE(EncodeImage(sample(2, 2), QStringLiteral("psd"), 90, &error).isEmpty());
  EXPECT_TRUE(error.contains(QLatin1String("PSD")));
  // Missing parent folders are reported as a failure and not created.
  EXPECT_FALSE(WriteImage(sample(2, 2), dir.filePath(QStringLiteral("no/such/folder/x.png")), 90, &error));
  EXPECT_TRUE(error.contains(QLatin1String("could not be written")));
}

TEST(ImageFiles, MagickWritersKeepAlphaWhereTheFormatHasIt) {
  // Alpha varies from pixel to pixel, and the comparison is exact in all four channels, so
  // premultiplying colours on the way would lose low bits and fail.
  const QImage picture = sample(9, 7, true);
  for (const char* ext : {"tga", "png"}) {
    SCOPED_TRACE(ext);
    const ReadResult r = ReadImageData(EncodeImage(picture, QLatin1String(ext)), {}, QLatin1String(ext));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(maxDifference(r.image, picture), 0);
  }
}

// ---- Snapshots ---------------------------------------------------------------------

TEST(ImageFiles, SnapshotsKeepEveryPixel) {
  QTemporaryDir dir;
  QImage noisy(301, 2100, QImage::Format_ARGB32);  // several bands
  QRandomGenerator random(7);
  // Random values fill all 32 bits, alpha included. Such noise hardly compresses, so the snapshot
  // must cope with data that does not shrink: about 2.5 million bytes here.
  for (int y = 0; y < noisy.height(); ++y)
    for (int x = 0; x < noisy.width(); ++x) noisy.setPixel(x, y, random.generate());
  // A row of 33 three-byte pixels takes 99 bytes and is padded to 100, so this also catches
  // padding being mistaken for pixels.
  QImage rgb = sample(33, 5).convertToFormat(QImage::Format_RGB888);  // converted on the way

  for (const QImage& picture : {noisy, rgb, sample(1, 1, true)}) {
    // The path is the same each time round, so a snapshot must fully replace the one before it,
    // even when the new one is much smaller.
    const QString path = dir.filePath(QStringLiteral("s@1"));
    QString error;
    ASSERT_TRUE(WriteSnapshot(picture, path, &error)) << error.toStdString();
    const ReadResult r = ReadSnapshot(path);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.image, picture.convertToFormat(QImage::Format_ARGB32));
  }
}

TEST(ImageFiles, DamagedSnapshotIsAnErrorNeverAWrongPicture) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("s@2"));
  ASSERT_TRUE(WriteSnapshot(sample(64, 48), path));
  const QByteArray good = fileBytes(path);

  QByteArray flipped = good;
  // Flips one bit near the end, past the header, so the damage lies in the stored picture and has
  // to be noticed there.
  flipped[good.size() - 20] = char(flipped[good.size() - 20] ^ 0x10);
  QByteArray huge = good;
  // Two header numbers are raised to 100,000 each. As a picture size that would need 40 billion
  // bytes at four per pixel, so the read has to fail without relying on the header alone.
  qToLittleEndian<quint32>(100000, huge.data() + 8);
  qToLittleEndian<quint32>(100000, huge.data() + 12);

  const std::pair<const char*, QByteArray> cases[] = {
      {"cut short", good.left(good.size() - 7)}, {"bit flipped", flipped}, {"header only", good.left(24)},
      {"not a snapshot", EncodeImage(sample(4, 4), QStringLiteral("png"))}, {"huge header", huge}, {"empty", {}}};
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    writeBytes(path, bytes);
    const ReadResult r = ReadSnapshot(path);
    EXPECT_FALSE(r.ok());
    // These failures share one phrase, whatever the damage was.
    EXPECT_TRUE(r.error.contains(QLatin1String("cannot be read"))) << r.error.toStdString();
  }
  EXPECT_FALSE(ReadSnapshot(dir.filePath(QStringLiteral("missing"))).ok());
  QString error;
  // As with ordinary pictures, the folder must already exist, and the refusal comes with a reason.
  EXPECT_FALSE(WriteSnapshot(sample(2, 2), dir.filePath(QStringLiteral("no/folder/s")), &error));
  EXPECT_FALSE(error.isEmpty());
}
