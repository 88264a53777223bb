/*
 * Turns picture files and byte arrays into ARGB32 images, or into a message for the user. Input
 * goes to Qt's readers first; only when these do not deliver a picture do the bytes go on to
 * ImageMagick, and a picture Qt's header check finds too large stops there. One result object
 * travels through both attempts, so the error left by Qt can explain a later failure. Both paths
 * end in the same conversion and fitting step. Layered files bypass Qt, and everything else asked
 * for as layers falls back to the single-picture path.
 */
#include "platform/image/ImageRead.h"

#include "platform/image/MagickSupport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <mutex>

namespace imagefiles {
namespace {

// Whole files handed to ImageMagick are read into memory first; no picture
// file of a sensible size comes near this.
constexpr qint64 kMaxFileBytes = qint64(2) << 30;

// Types the picture table lists that no reader here understands.
constexpr const char* kUnsupported[] = {"eps", "ps", "hdp", "wmp", "wdp", "jxr", "awd", "emf",
                                        "clp", "ani", "afp", "dot", "pal", "fpx", "iff"};

void allowLargePictures() {
  // The limit is global to QImageReader, hence set once per process, in megabytes: 200,000,000 * 8
  // / 1,048,576 gives 1525, plus 64 makes 1589.
  static std::once_flag once;
  // Qt's own limit (256 MB) refuses a 64-megapixel photo; ours is checked
  // from the header before decoding, this one backs it up for readers that
  // report no size. 16-bit pictures decode at 8 bytes a pixel.
  std::call_once(once, [] { QImageReader::setAllocationLimit(int(kMaxPixels * 8 / (1 << 20)) + 64); });
}

QString subject(const QString& name) {
  return name.isEmpty() ? QStringLiteral("The stored picture") : QStringLiteral("The picture \"%1\"").arg(name);
}

// An invalid or empty size means the dimensions are not known; the message then names only the
// limits.
QString tooLargeMessage(const QString& name, QSize size, int maxSide = kMaxSide) {
  const QString limits = QStringLiteral("at most %1 megapixels and %2 pixels a side").arg(kMaxPixels / 1'000'000).arg(maxSide);
  if (!size.isValid() || size.isEmpty()) return QStringLiteral("%1 is too large to open (%2).").arg(subject(name), limits);
  return QStringLiteral("%1 is too large to open: %2 x %3 pixels (%4).")
      .arg(subject(name))
      .arg(size.width())
      .arg(size.height())
      .arg(limits);
}

QString damagedMessage(const QString& name, const QString& reason) {
  QString text = QStringLiteral("%1 is damaged or is not a picture").arg(subject(name));
  if (!reason.isEmpty()) text += QStringLiteral(" (%1)").arg(reason);
  return text + QLatin1Char('.');
}

// Used when Qt left no reason and ImageMagick has no coder; a type on the list is named to the
// user, any other gets the general message.
QString unknownMessage(const QString& name, const QString& extension) {
  const QString ext = extension.toLower();
  if (std::any_of(std::begin(kUnsupported), std::end(kUnsupported), [&](const char* e) { return ext == QLatin1String(e); }))
    return QStringLiteral("%1 cannot be opened: pictures of the type %2 are not supported.")
        .arg(subject(name), extension.toUpper());
  return QStringLiteral("%1 is not in a picture format this program can read.").arg(subject(name));
}

// The product is taken in 64 bits because 65,000 x 65,000 overflows an int. The limits themselves
// are allowed: 65,000 x 3,076 passes, 65,000 x 3,077 is over the pixel count.
bool exceeds(QSize s) {
  return s.width() > kMaxSide || s.height() > kMaxSide || qint64(s.width()) * s.height() > kMaxPixels;
}

// Never enlarges, and an invalid box means no fitting. 4000 x 3000 in a 200 x 200 box gives 200 x
// 150; 10000 x 10 in 100 x 100 would round to a height of 0, which expandedTo lifts to 1.
QSize fitted(QSize size, QSize box) {
  if (!box.isValid() || (size.width() <= box.width() && size.height() <= box.height())) return size;
  return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

void finish(ReadResult& r, const ReadOptions& options) {
  r.image = ToArgb32(std::move(r.image));
  if (r.image.isNull()) return;
  // Fits again even if the reader has scaled already, since a rotation from the picture's metadata
  // comes after that. 4000 x 3000 for a 200 x 100 box decodes at 133 x 100, turns into 100 x 133
  // and ends here as 75 x 100.
  const QSize target = fitted(r.image.size(), options.fitInto);
  if (target != r.image.size())
    r.image = ToArgb32(r.image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Refused is final, with r.error set; NotQt alone lets the caller go on to ImageMagick.
enum class QtOutcome { Read, Refused, NotQt };

// Qt's readers: the extension's reader first, then whatever the content
// names. NotQt: no Qt reader claims the bytes (or one claimed them and then
// failed: ImageMagick may still read them; r.error keeps Qt's reason).
QtOutcome readWithQt(QIODevice* device, const QString& name, const QString& extension, const ReadOptions& options,
                     ReadResult& r) {
  allowLargePictures();
  QImageReader reader(device, extension.toLower().toLatin1());
  reader.setAutoTransform(true);
  if (!reader.canRead()) return QtOutcome::NotQt;
  r.format = reader.format().toLower();
  const QSize stored = reader.size();
  if (stored.isValid()) {
    r.storedSize = stored;
    if (exceeds(stored)) {
      r.error = tooLargeMessage(name, stored);
      return QtOutcome::Refused;
    }
    const QSize target = fitted(stored, options.fitInto);
    // Must come before read(). Readers without this option decode at full size and leave the
    // scaling to finish().
    if (target != stored && reader.supportsOption(QImageIOHandler::ScaledSize)) reader.setScaledSize(target);
  }
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    r.error = reader.errorString();
    return QtOutcome::NotQt;
  }
  // For readers that report no size in advance; taken before finish() may shrink the image.
  if (!r.storedSize.isValid()) r.storedSize = image.size();
  r.image = std::move(image);
  finish(r, options);
  return QtOutcome::Read;
}

// The callers pass r.error itself as qtReason, so the two are one string: r.error must not be
// changed before the last use of qtReason. Each message is built completely before it is assigned.
void readWithMagick(const QByteArray& bytes, const QString& name, const QString& extension, const ReadOptions& options,
                    const QString& qtReason, ReadResult& r) {
  const QByteArray coder = magick::CoderFor(bytes, extension);
  if (coder.isEmpty()) {
    // An empty reason means that no Qt reader claimed the bytes, so the format is unknown;
    // otherwise one recognised them and failed, which points to damage.
    r.error = qtReason.isEmpty() ? unknownMessage(name, extension) : damagedMessage(name, qtReason);
    return;
  }
  const int maxSide = std::min(kMaxSide, magick::MaxSide());
  magick::Decoded d = magick::Decode(bytes, coder, kMaxPixels, maxSide);
  if (d.tooLarge) {
    r.error = tooLargeMessage(name, d.storedSize, maxSide);
    return;
  }
  if (d.image.isNull()) {
    r.error = damagedMessage(name, qtReason.isEmpty() ? d.error : qtReason);
    return;
  }
  r.image = std::move(d.image);
  r.format = coder.toLower();
  r.storedSize = r.image.size();
  // Removes the reason Qt's failed attempt left behind, now that there is an image.
  r.error.clear();
  finish(r, options);
}

ReadResult readBytes(const QByteArray& bytes, const QString& name, const QString& extension, const ReadOptions& options) {
  ReadResult r;
  if (bytes.isEmpty()) {
    r.error = QStringLiteral("%1 is empty.").arg(subject(name));
    return r;
  }
  QByteArray copy = bytes;  // QBuffer wants a non-const array; this shares, not copies
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  if (readWithQt(&buffer, name, extension, options, r) != QtOutcome::NotQt) return r;
  readWithMagick(bytes, name, extension, options, r.error, r);
  return r;
}

}  // namespace

QImage ToArgb32(QImage image) {
  if (image.isNull() || image.format() == QImage::Format_ARGB32) return image;
  return std::move(image).convertToFormat(QImage::Format_ARGB32);
}

ReadResult ReadImage(const QString& path, const ReadOptions& options) {
  ReadResult r;
  const QFileInfo info(path);
  const QString name = info.fileName();
  const QString extension = info.suffix();
  if (!info.exists() || info.isDir()) {
    r.error = QStringLiteral("The file \"%1\" does not exist.").arg(path);
    return r;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    r.error = QStringLiteral("The file \"%1\" cannot be opened: %2.").arg(path, file.errorString());
    return r;
  }
  if (file.size() == 0) {
    r.error = QStringLiteral("%1 is empty.").arg(subject(name));
    return r;
  }
  // Qt streams from the file itself; only ImageMagick needs the whole file in memory.
  if (readWithQt(&file, name, extension, options, r) != QtOutcome::NotQt) return r;
  // Checked only here, so a larger file that Qt can stream is still read.
  if (file.size() > kMaxFileBytes) {
    r.error = tooLargeMessage(name, QSize());
    return r;
  }
  // Qt's attempt has moved the read position; without the rewind the start of the file would be
  // missing.
  file.seek(0);
  const QByteArray bytes = file.readAll();
  // readAll() reports no failure of its own, so a short count is the sign of a read error.
  if (bytes.size() != file.size()) {
    r.error = QStringLiteral("The file \"%1\" cannot be read: %2.").arg(path, file.errorString());
    return r;
  }
  readWithMagick(bytes, name, extension, options, r.error, r);
  return r;
}

ReadResult ReadImageData(const QByteArray& bytes, const QString& name, const QString& extension,
                         const ReadOptions& options) {
  return readBytes(bytes, name, extension, options);
}

LayersResult ReadLayersData(const QByteArray& bytes, const QString& name, const QString& extension) {
  LayersResult out;
  const QByteArray coder = bytes.isEmpty() ? QByteArray() : magick::CoderFor(bytes, extension);
  if (!coder.isEmpty() && magick::IsLayered(coder)) {
    constexpr int kMaxLayers = 500;
    const int maxSide = std::min(kMaxSide, magick::MaxSide());
    magick::DecodedLayers d = magick::DecodeAll(bytes, coder, kMaxPixels, maxSide, kMaxLayers);
    if (d.tooLarge) {
      out.error = tooLargeMessage(name, QSize(), maxSide);
      return out;
    }
    if (d.layers.empty()) {
      out.error = damagedMessage(name, d.error);
      return out;
    }
    // Must be read before the loop below, which moves the images out, in the one-picture case this
    // very one.
    out.canvas = d.layers.front().image.size();
    // The first picture is the merged one; a file without layers has only that.
    const size_t first = d.layers.size() > 1 ? 1 : 0;
    // Four decoded pictures give layers 1 to 3, without the merged one; a single picture is
    // returned itself.
    for (size_t i = first; i < d.layers.size(); ++i)
      out.layers.push_back(Layer{std::move(d.layers[i].image), d.layers[i].offset, d.layers[i].name});
    return out;
  }
  // Empty bytes also come this way and get their message from readBytes. The default options keep
  // the picture at full size.
  ReadResult single = readBytes(bytes, name, extension, {});
  if (!single.ok()) {
    out.error = single.error;
    return out;
  }
  out.canvas = single.image.size();
  out.layers.push_back(Layer{std::move(single.image), QPoint(0, 0), QString()});
  return out;
}

LayersResult ReadLayers(const QString& path) {
  const QFileInfo info(path);
  QFile file(path);
  if (!info.exists() || info.isDir() || !file.open(QIODevice::ReadOnly)) {
    LayersResult out;
    out.error = info.exists() ? QStringLiteral("The file \"%1\" cannot be opened: %2.").arg(path, file.errorString())
                              : QStringLiteral("The file \"%1\" does not exist.").arg(path);
    return out;
  }
  // Here the limit holds for Qt's formats too, because the whole file is read into memory
  // whichever reader takes it.
  if (file.size() > kMaxFileBytes) {
    LayersResult out;
    out.error = tooLargeMessage(info.fileName(), QSize());
    return out;
  }
  return ReadLayersData(file.readAll(), info.fileName(), info.suffix());
}

// Judges by the extension alone; a file that bears it may still fail to read.
bool CanRead(const QString& extension) {
  const QByteArray ext = extension.toLower().toLatin1();
  if (ext.isEmpty()) return false;
  return QImageReader::supportedImageFormats().contains(ext) || magick::KnowsExtension(extension);
}

}  // namespace imagefiles
