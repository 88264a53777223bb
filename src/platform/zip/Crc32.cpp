#include "platform/zip/Crc32.h"

#include <libdeflate.h>

#include <immintrin.h>

namespace ziparchive {

namespace {

// x^n modulo the CRC-32 polynomial, bit-reflected and shifted by one, as
// carry-less multiplication of reflected values wants it.
constexpr quint64 foldConstant(int n) {
  quint64 r = 1;
  for (int i = 0; i < n; ++i) {
    r <<= 1;
    if (r & (1ull << 32)) r ^= 0x104C11DB7ull;
  }
  quint64 reflected = 0;
  for (int i = 0; i < 32; ++i)
    if (r & (1ull << i)) reflected |= 1ull << (31 - i);
  return reflected << 1;
}

__attribute__((target("avx512f,vpclmulqdq"))) inline __m512i fold(__m512i state, __m512i k, const unsigned char* p) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(state, k, 0x00),
                                   _mm512_clmulepi64_epi128(state, k, 0x11), _mm512_loadu_si512(p), 0x96);
}

// Folds 256 bytes a round into four 512-bit registers, each 128-bit lane
// carried 2048 bits forward. What the registers hold at the end has the
// checksum of all folded into them, so libdeflate finishes with their 256
// bytes and the few left over. size >= 256.
__attribute__((target("avx512f,vpclmulqdq"))) quint32 crc32Wide(quint32 crc, const unsigned char* p, size_t size) {
  constexpr int kDistance = 256 * 8;
  constexpr quint64 kLow = foldConstant(kDistance + 32), kHigh = foldConstant(kDistance - 32);
  const __m512i k = _mm512_set_epi64(qint64(kHigh), qint64(kLow), qint64(kHigh), qint64(kLow), qint64(kHigh),
                                     qint64(kLow), qint64(kHigh), qint64(kLow));
  // The running value enters as the first four bytes' partner, inverted as
  // libdeflate keeps it.
  __m512i a0 = _mm512_xor_si512(_mm512_loadu_si512(p), _mm512_maskz_set1_epi32(1, int(~crc)));
  __m512i a1 = _mm512_loadu_si512(p + 64), a2 = _mm512_loadu_si512(p + 128), a3 = _mm512_loadu_si512(p + 192);
  for (p += 256, size -= 256; size >= 256; p += 256, size -= 256) {
    a0 = fold(a0, k, p);
    a1 = fold(a1, k, p + 64);
    a2 = fold(a2, k, p + 128);
    a3 = fold(a3, k, p + 192);
  }
  alignas(64) unsigned char state[256];
  _mm512_store_si512(state, a0);
  _mm512_store_si512(state + 64, a1);
  _mm512_store_si512(state + 128, a2);
  _mm512_store_si512(state + 192, a3);
  return libdeflate_crc32(libdeflate_crc32(0xFFFFFFFFu, state, sizeof state), p, size);
}

bool wideFolding() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq");
}

}  // namespace

quint32 crc32Of(quint32 crc, const void* data, size_t size) {
  static const bool wide = wideFolding();
  if (wide && size >= 1024) return crc32Wide(crc, static_cast<const unsigned char*>(data), size);
  return libdeflate_crc32(crc, data, size);
}

}  // namespace ziparchive
