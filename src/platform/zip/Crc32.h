#pragma once
// The CRC-32 of zip archives (and of gzip and PNG).

#include <QtGlobal>

#include <cstddef>

namespace ziparchive {

// crc continued over size bytes at data; 0 to start. The same values as
// zlib's and libdeflate's crc32, several times faster on processors with
// 512-bit carry-less multiplication: a stored film is checksummed in a
// fraction of the time it takes to copy.
quint32 crc32Of(quint32 crc, const void* data, size_t size);

}  // namespace ziparchive
