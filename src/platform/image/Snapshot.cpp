/*
 * Turns a picture into a file of separately compressed bands and back. Writing converts to ARGB32,
 * takes differences between neighbouring pixels, compresses the bands in parallel and puts each at
 * an atomically reserved offset; the header and band table go in last, once the offsets are known.
 * Reading maps the file, checks header and table against the limits and the file size, then
 * decompresses in parallel straight into the new image and undoes the differences. Both directions
 * share the structs, the magic bytes and the lane arithmetic, so these can only change together.
 */
#include "platform/image/Snapshot.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <opencv2/core.hpp>
#include <unistd.h>
#include <zstd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace imagefiles {
namespace {

constexpr char kMagic[8] = {'P', 'L', 'M', 'S', 'N', 'A', 'P', 2};
constexpr int kBandBytes = 1 << 20;  // about 1 MB of pixels a band: dozens of bands for a photo
constexpr int kLevel = 1;

// The file: the header, one entry per band (where its compressed bytes lie),
// then the bands in the order they were finished.
struct Header {
  char magic[8];
  quint32 width;
  quint32 height;
  quint32 bandRows;
  quint32 bandCount;
};
static_assert(sizeof(Header) == 24);
struct BandEntry {
  quint64 offset;
  quint64 size;
};
static_assert(sizeof(BandEntry) == 16);

// Byte-wise difference to the pixel before: neighbouring pixels of a photo
// are alike, so the differences compress far better than the pixels.
// SWAR: four byte lanes per 32-bit word, no carries between lanes.
constexpr quint32 kHigh = 0x80808080u;
// Setting the top bit of each lane of a gives the subtraction something to borrow from, so no lane
// disturbs the next; the XOR then restores the true top bit. One lane with a = 0x05 and b = 0x07:
// 0x85 - 0x07 = 0x7E, XOR 0x80 gives 0xFE, which is -2 modulo 256.
inline quint32 subBytes(quint32 a, quint32 b) { return ((a | kHigh) - (b & ~kHigh)) ^ ((a ^ ~b) & kHigh); }
// The exact inverse: 0xFE and 0x07 give 0x7E + 0x07 = 0x85, XOR 0x80 is 0x05 again.
inline quint32 addBytes(quint32 a, quint32 b) { return ((a & ~kHigh) + (b & ~kHigh)) ^ ((a ^ b) & kHigh); }

// The first pixel is stored as it is, so a band decodes without the one before it. The run crosses
// row ends: a row's first pixel is taken against the last of the row above.
void deltaEncode(const quint32* in, quint32* out, size_t n) {
  if (n == 0) return;
  out[0] = in[0];
  for (size_t i = 1; i < n; ++i) out[i] = subBytes(in[i], in[i - 1]);
}

// Strictly front to back: each step needs data[i - 1] already restored, so the loop cannot be
// split or reversed.
void deltaDecode(quint32* data, size_t n) {
  for (size_t i = 1; i < n; ++i) data[i] = addBytes(data[i], data[i - 1]);
}

// One per worker thread, reused from band to band because creating a context is costly. The
// parameters stay set across ZSTD_compress2 calls; the checksum flag lets the reader notice
// altered content.
struct CContext {
  ZSTD_CCtx* ctx = ZSTD_createCCtx();
  CContext() {
    ZSTD_CCtx_setParameter(ctx, ZSTD_c_compressionLevel, kLevel);
    ZSTD_CCtx_setParameter(ctx, ZSTD_c_checksumFlag, 1);
  }
  ~CContext() { ZSTD_freeCCtx(ctx); }
};

QString writeError(const QString& path, const QString& reason) {
  return QStringLiteral("The undo file \"%1\" could not be written: %2.").arg(path, reason);
}

ReadResult readError(const QString& path, const QString& reason) {
  ReadResult r;
  r.error = QStringLiteral("The undo file \"%1\" cannot be read: %2.").arg(QFileInfo(path).fileName(), reason);
  return r;
}

}  // namespace

bool WriteSnapshot(const QImage& source, const QString& path, QString* error) {
  const QImage image = ToArgb32(source);
  if (image.isNull()) {
    if (error) *error = writeError(path, QStringLiteral("there is no picture"));
    return false;
  }
  // A scratch file, rewritten whole: no atomic rename and no flush to disk
  // (which would cost more than the compression); the checksums catch a
  // file cut short by a crash.
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
    if (error) *error = writeError(path, file.errorString());
    return false;
  }
  const int fd = file.handle();
  const int w = image.width();
  const int h = image.height();
  const size_t rowBytes = size_t(w) * 4;  // ARGB32 rows are never padded
  // At least one row, even when a row exceeds kBandBytes. A 4000 x 3000 picture has rows of 16000
  // bytes: 1048576 / 16000 = 65 rows a band, (3000 + 64) / 65 = 47 bands, the last with 10 rows.
  const int bandRows = std::max(1, int(kBandBytes / rowBytes));
  const int bandCount = (h + bandRows - 1) / bandRows;
  const qint64 dataStart = qint64(sizeof(Header)) + qint64(bandCount) * qint64(sizeof(BandEntry));

  // Each band is compressed and written by whichever core is free, at the
  // next free place in the file.
  std::vector<BandEntry> entries(static_cast<size_t>(bandCount));
  std::atomic<qint64> next{dataStart};
  std::atomic<bool> failed{false};
  cv::parallel_for_(cv::Range(0, bandCount), [&](const cv::Range& range) {
    thread_local CContext cctx;
    std::vector<quint32> delta;
    std::vector<char> packed;
    for (int b = range.start; b < range.end && !failed; ++b) {
      const int y0 = b * bandRows;
      const size_t pixels = size_t(std::min(bandRows, h - y0)) * size_t(w);
      delta.resize(pixels);
      deltaEncode(reinterpret_cast<const quint32*>(image.constScanLine(y0)), delta.data(), pixels);
      packed.resize(ZSTD_compressBound(pixels * 4));
      const size_t n = ZSTD_compress2(cctx.ctx, packed.data(), packed.size(), delta.data(), pixels * 4);
      if (ZSTD_isError(n)) {
        failed = true;
        break;
      }
      // Reserving the range first gives the threads disjoint places, and pwrite takes its own
      // offset, so they share no file position and need no lock. A short write counts as failure.
      const qint64 at = next.fetch_add(qint64(n));
      if (::pwrite(fd, packed.data(), n, at) != ssize_t(n)) {
        failed = true;
        break;
      }
      entries[size_t(b)] = BandEntry{qToLittleEndian(quint64(at)), qToLittleEndian(quint64(n))};
    }
  });

  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.width = qToLittleEndian(quint32(w));
  header.height = qToLittleEndian(quint32(h));
  header.bandRows = qToLittleEndian(quint32(bandRows));
  header.bandCount = qToLittleEndian(quint32(bandCount));
  const size_t tableBytes = entries.size() * sizeof(BandEntry);
  if (failed || ::pwrite(fd, &header, sizeof header, 0) != ssize_t(sizeof header) ||
      ::pwrite(fd, entries.data(), tableBytes, sizeof header) != ssize_t(tableBytes)) {
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    file.close();
    file.remove();
    if (error) *error = writeError(path, reason);
    return false;
  }
  return true;
}

ReadResult ReadSnapshot(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return readError(path, file.errorString());
  const qint64 fileSize = file.size();
  if (fileSize < qint64(sizeof(Header))) return readError(path, QStringLiteral("it is not an undo file"));
  // The mapping ends with the QFile object, so file must stay in scope until the workers below are
  // done.
  const uchar* bytes = file.map(0, fileSize);
  if (!bytes) return readError(path, file.errorString());
  Header header;
  std::memcpy(&header, bytes, sizeof header);
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) return readError(path, QStringLiteral("it is not an undo file"));
  const qint64 w = qFromLittleEndian(header.width);
  const qint64 h = qFromLittleEndian(header.height);
  const qint64 bandRows = qFromLittleEndian(header.bandRows);
  const qint64 bandCount = qFromLittleEndian(header.bandCount);
  // The sides are bounded before they are multiplied. The band count must follow from the height
  // and bandRows (3000 rows by 65 make 47), which keeps each band's first row inside the image.
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels || bandRows < 1 ||
      bandCount != (h + bandRows - 1) / bandRows)
    return readError(path, QStringLiteral("its header is damaged"));
  const qint64 dataStart = qint64(sizeof(Header)) + bandCount * qint64(sizeof(BandEntry));
  if (fileSize < dataStart) return readError(path, QStringLiteral("it is cut short"));
  std::vector<BandEntry> entries(static_cast<size_t>(bandCount));
  std::memcpy(entries.data(), bytes + sizeof(Header), entries.size() * sizeof(BandEntry));
  for (BandEntry& e : entries) {
    e.offset = qFromLittleEndian(e.offset);
    e.size = qFromLittleEndian(e.size);
    // Compared by subtraction because offset + size could wrap around; testing size first keeps
    // the subtraction from wrapping. In a file of 1000 bytes, a band of 300 may start at 700 at
    // the latest.
    if (e.offset < quint64(dataStart) || e.size > quint64(fileSize) || e.offset > quint64(fileSize) - e.size)
      return readError(path, QStringLiteral("it is cut short or damaged"));
  }

  QImage image(int(w), int(h), QImage::Format_ARGB32);
  if (image.isNull()) return readError(path, QStringLiteral("not enough memory"));
  std::atomic<bool> damaged{false};
  uchar* bits = image.bits();
  cv::parallel_for_(cv::Range(0, int(bandCount)), [&](const cv::Range& range) {
    for (int b = range.start; b < range.end; ++b) {
      const qint64 y0 = b * bandRows;
      const size_t pixels = size_t(std::min(bandRows, h - y0)) * size_t(w);
      quint32* out = reinterpret_cast<quint32*>(bits + size_t(y0) * size_t(w) * 4);
      const void* in = bytes + entries[size_t(b)].offset;
      const size_t inBytes = size_t(entries[size_t(b)].size);
      // The frame must state exactly the band's size; zstd's codes for an unknown size and an
      // error are huge values and fail the same test. Decompression also verifies the checksum and
      // is held to the band's own rows.
      if (ZSTD_getFrameContentSize(in, inBytes) != pixels * 4 || ZSTD_decompress(out, pixels * 4, in, inBytes) != pixels * 4) {
        damaged = true;
        continue;
      }
      deltaDecode(out, pixels);
    }
  });
  if (damaged) return readError(path, QStringLiteral("it is damaged"));
  ReadResult r;
  r.image = std::move(image);
  r.format = "snapshot";
  r.storedSize = r.image.size();
  return r;
}

}  // namespace imagefiles
