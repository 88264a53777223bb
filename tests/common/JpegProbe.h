#pragma once
// The quality a JPEG file was encoded at, read back from its luminance
// quantisation table: the table the common encoder (IJG) writes for quality
// q is its standard table scaled by 5000 / q below 50 and 200 - 2q from 50.

#include <QByteArray>

#include <algorithm>
#include <array>

namespace testing_support {

// 1..100, or -1 when the bytes hold no 8-bit luminance table of that family.
inline int jpegQuality(const QByteArray& bytes) {
  // The standard luminance table in the order the file stores it (zigzag).
  static constexpr std::array<int, 64> kLuminance = {
      16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19,  24,  40,  26,  24,  22,  22, 24, 49,
      35, 37, 29, 40, 58, 51, 61, 60, 57, 51, 56, 55, 64, 72,  92,  78,  64,  68,  87,  69, 55, 56,
      80, 109, 81, 87, 95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
  const int n = int(bytes.size());
  for (int i = 2; i + 4 < n;) {
    if (b[i] != 0xFF) return -1;
    const int marker = b[i + 1];
    const int length = (b[i + 2] << 8) | b[i + 3];
    if (marker == 0xDB) {
      // Tables in this segment: a byte of precision and id, then 64 values.
      for (int t = i + 4; t + 65 <= i + 2 + length && t + 65 <= n; t += 65) {
        if (b[t] != 0) continue;  // 16-bit, or not table 0
        for (int q = 1; q <= 100; ++q) {
          const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
          bool same = true;
          for (int k = 0; k < 64 && same; ++k)
            same = b[t + 1 + k] == std::clamp((kLuminance[size_t(k)] * scale + 50) / 100, 1, 255);
          if (same) return q;
        }
        return -1;
      }
    }
    if (marker == 0xDA) return -1;  // the picture data: no table before it
    i += 2 + length;
  }
  return -1;
}

}  // namespace testing_support
