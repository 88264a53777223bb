#pragma once
// Zip files written byte by byte, every field under the test's control, for
// archives no zip library would write (hostile names, lying sizes).

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace testing_support {

inline quint32 crc32Of(const QByteArray& data) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char ch : data) {
    crc ^= static_cast<quint8>(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Raw deflate: qCompress gives a 4-byte length, a 2-byte zlib header, the
// deflate stream and a 4-byte checksum.
inline QByteArray deflateRaw(const QByteArray& data) {
  const QByteArray z = qCompress(data, 9);
  return z.mid(6, z.size() - 10);
}

// One entry as it is to appear in the archive, every field under the
// test's control.
struct RawEntry {
  QByteArray name;
  QByteArray payload;  // the bytes stored in the archive
  quint16 method = 0;  // 0 stored, 8 deflated
  quint32 crc = 0;
  quint32 size = 0;      // declared unpacked size
  quint32 compSize = 0;  // declared packed size
  quint32 mode = 0100644;  // Unix mode in the external attributes
  int sameDataAs = -1;   // central record points at an earlier entry's data
  QByteArray localExtra;  // an extra field in the local header only

  static RawEntry stored(const QByteArray& name, const QByteArray& content) {
    RawEntry e;
    e.name = name;
    e.payload = content;
    e.crc = crc32Of(content);
    e.size = e.compSize = static_cast<quint32>(content.size());
    return e;
  }
  static RawEntry deflated(const QByteArray& name, const QByteArray& content) {
    RawEntry e = stored(name, content);
    e.method = 8;
    e.payload = deflateRaw(content);
    e.compSize = static_cast<quint32>(e.payload.size());
    return e;
  }
};

inline void put16(QByteArray& b, quint32 v) {
  b.append(char(v & 0xff));
  b.append(char((v >> 8) & 0xff));
}
inline void put32(QByteArray& b, quint32 v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}

inline QByteArray rawZip(const std::vector<RawEntry>& entries, const QByteArray& comment = {}) {
  QByteArray out, central;
  std::vector<quint32> offsets;
  for (const RawEntry& e : entries) {
    offsets.push_back(static_cast<quint32>(out.size()));
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, 0);
    put16(out, e.method);
    put16(out, 0);
    put16(out, 0x21);  // 1980-01-01
    put32(out, e.crc);
    put32(out, e.compSize);
    put32(out, e.size);
    put16(out, static_cast<quint32>(e.name.size()));
    put16(out, static_cast<quint32>(e.localExtra.size()));
    out += e.name;
    out += e.localExtra;
    out += e.payload;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const RawEntry& e = entries[i];
    const RawEntry& data = e.sameDataAs >= 0 ? entries[e.sameDataAs] : e;
    put32(central, 0x02014b50);
    put16(central, (3 << 8) | 20);  // made on Unix
    put16(central, 20);
    put16(central, 0);
    put16(central, data.method);
    put16(central, 0);
    put16(central, 0x21);
    put32(central, data.crc);
    put32(central, data.compSize);
    put32(central, data.size);
    put16(central, static_cast<quint32>(e.name.size()));
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, e.mode << 16);
    put32(central, offsets[e.sameDataAs >= 0 ? e.sameDataAs : i]);
    central += e.name;
  }
  const quint32 cdOffset = static_cast<quint32>(out.size());
  out += central;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<quint32>(entries.size()));
  put16(out, static_cast<quint32>(entries.size()));
  put32(out, static_cast<quint32>(central.size()));
  put32(out, cdOffset);
  put16(out, static_cast<quint32>(comment.size()));
  out += comment;
  return out;
}

}  // namespace testing_support
