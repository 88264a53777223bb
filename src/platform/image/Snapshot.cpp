#include "platform/image/Snapshot.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <opencv2/core.hpp>
#include <zstd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace imagefiles {
namespace {

constexpr char kMagic[8] = {'P', 'L', 'M', 'S', 'N', 'A', 'P', 1};
constexpr int kBandBytes = 1 << 20;  // about 1 MB of pixels a band: dozens of bands for a photo
constexpr int kLevel = 1;

struct Header {
  char magic[8];
  quint32 width;
  quint32 height;
  quint32 bandRows;
  quint32 bandCount;
};
static_assert(sizeof(Header) == 24);

// Byte-wise difference to the pixel before: neighbouring pixels of a photo
// are alike, so the differences compress far better than the pixels.
// SWAR: four byte lanes per 32-bit word, no carries between lanes.
constexpr quint32 kHigh = 0x80808080u;
inline quint32 subBytes(quint32 a, quint32 b) { return ((a | kHigh) - (b & ~kHigh)) ^ ((a ^ ~b) & kHigh); }
inline quint32 addBytes(quint32 a, quint32 b) { return ((a & ~kHigh) + (b & ~kHigh)) ^ ((a ^ b) & kHigh); }

void deltaEncode(const quint32* in, quint32* out, size_t n) {
  if (n == 0) return;
  out[0] = in[0];
  for (size_t i = 1; i < n; ++i) out[i] = subBytes(in[i], in[i - 1]);
}

void deltaDecode(quint32* data, size_t n) {
  for (size_t i = 1; i < n; ++i) data[i] = addBytes(data[i], data[i - 1]);
}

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
  const int w = image.width();
  const int h = image.height();
  const size_t rowBytes = size_t(w) * 4;  // ARGB32 rows are never padded
  const int bandRows = std::max(1, int(kBandBytes / rowBytes));
  const int bandCount = (h + bandRows - 1) / bandRows;

  std::vector<std::vector<char>> bands(static_cast<size_t>(bandCount));
  std::atomic<bool> failed{false};
  cv::parallel_for_(cv::Range(0, bandCount), [&](const cv::Range& range) {
    thread_local CContext cctx;
    std::vector<quint32> delta;
    for (int b = range.start; b < range.end; ++b) {
      const int y0 = b * bandRows;
      const int rows = std::min(bandRows, h - y0);
      const size_t pixels = size_t(rows) * size_t(w);
      delta.resize(pixels);
      deltaEncode(reinterpret_cast<const quint32*>(image.constScanLine(y0)), delta.data(), pixels);
      std::vector<char>& out = bands[size_t(b)];
      out.resize(ZSTD_compressBound(pixels * 4));
      const size_t n = ZSTD_compress2(cctx.ctx, out.data(), out.size(), delta.data(), pixels * 4);
      if (ZSTD_isError(n)) {
        failed = true;
        out.clear();
      } else {
        out.resize(n);
      }
    }
  });
  if (failed) {
    if (error) *error = writeError(path, QStringLiteral("compression failed"));
    return false;
  }

  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.width = qToLittleEndian(quint32(w));
  header.height = qToLittleEndian(quint32(h));
  header.bandRows = qToLittleEndian(quint32(bandRows));
  header.bandCount = qToLittleEndian(quint32(bandCount));
  std::vector<quint32> sizes(static_cast<size_t>(bandCount));
  for (int b = 0; b < bandCount; ++b) sizes[size_t(b)] = qToLittleEndian(quint32(bands[size_t(b)].size()));

  QSaveFile file(path);
  bool ok = file.open(QIODevice::WriteOnly) &&
            file.write(reinterpret_cast<const char*>(&header), sizeof header) == qint64(sizeof header) &&
            file.write(reinterpret_cast<const char*>(sizes.data()), qint64(sizes.size() * 4)) == qint64(sizes.size() * 4);
  for (int b = 0; ok && b < bandCount; ++b)
    ok = file.write(bands[size_t(b)].data(), qint64(bands[size_t(b)].size())) == qint64(bands[size_t(b)].size());
  if (!ok || !file.commit()) {
    if (error) *error = writeError(path, file.errorString());
    return false;
  }
  return true;
}

ReadResult ReadSnapshot(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return readError(path, file.errorString());
  Header header{};
  if (file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header) ||
      std::memcmp(header.magic, kMagic, sizeof kMagic) != 0)
    return readError(path, QStringLiteral("it is not an undo file"));
  const qint64 w = qFromLittleEndian(header.width);
  const qint64 h = qFromLittleEndian(header.height);
  const qint64 bandRows = qFromLittleEndian(header.bandRows);
  const qint64 bandCount = qFromLittleEndian(header.bandCount);
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels || bandRows < 1 ||
      bandCount != (h + bandRows - 1) / bandRows)
    return readError(path, QStringLiteral("its header is damaged"));

  std::vector<quint32> sizes(static_cast<size_t>(bandCount));
  if (file.read(reinterpret_cast<char*>(sizes.data()), bandCount * 4) != bandCount * 4)
    return readError(path, QStringLiteral("it is cut short"));
  std::vector<qint64> offsets(static_cast<size_t>(bandCount) + 1, 0);
  for (qint64 b = 0; b < bandCount; ++b) offsets[size_t(b) + 1] = offsets[size_t(b)] + qFromLittleEndian(sizes[size_t(b)]);
  const qint64 dataStart = qint64(sizeof header) + bandCount * 4;
  if (file.size() != dataStart + offsets.back()) return readError(path, QStringLiteral("it is cut short or too long"));

  const QByteArray data = file.read(offsets.back());
  if (data.size() != offsets.back()) return readError(path, file.errorString());
  QImage image(int(w), int(h), QImage::Format_ARGB32);
  if (image.isNull()) return readError(path, QStringLiteral("not enough memory"));

  std::atomic<bool> damaged{false};
  uchar* bits = image.bits();
  cv::parallel_for_(cv::Range(0, int(bandCount)), [&](const cv::Range& range) {
    for (int b = range.start; b < range.end; ++b) {
      const qint64 y0 = b * bandRows;
      const size_t pixels = size_t(std::min(bandRows, h - y0)) * size_t(w);
      quint32* out = reinterpret_cast<quint32*>(bits + size_t(y0) * size_t(w) * 4);
      const char* in = data.constData() + offsets[size_t(b)];
      const size_t inBytes = size_t(offsets[size_t(b) + 1] - offsets[size_t(b)]);
      if (ZSTD_getFrameContentSize(in, inBytes) != pixels * 4 ||
          ZSTD_decompress(out, pixels * 4, in, inBytes) != pixels * 4) {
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
