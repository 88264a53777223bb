#include "platform/db/ReadAhead.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace db::readahead {

namespace {

// A block starts small, so that a few pages read in a row cost little more
// than reading them one by one, and doubles while the reads follow on.
constexpr int kFirstBlock = 16 * 1024;
constexpr int kMostBlock = 256 * 1024;

struct File {
  sqlite3_file base;
  sqlite3_file* real;  // the default layer's file, right after this
  bool mainDb;
  char* block;  // the pages read ahead: [blockAt, blockAt + blockLength)
  sqlite3_int64 blockAt;
  int blockLength;
  int nextLength;
  sqlite3_int64 lastEnd;  // where the last read of the file itself ended
  sqlite3_int64 fileEnd;  // where a block read found the file to end (-1: not met)
};
static_assert(sizeof(File) % 8 == 0);

sqlite3_vfs* g_default = nullptr;
sqlite3_vfs g_vfs{};
sqlite3_io_methods g_methods{};

File* fileOf(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
sqlite3_file* realOf(sqlite3_file* f) { return fileOf(f)->real; }
const sqlite3_io_methods* realMethods(sqlite3_file* f) { return realOf(f)->pMethods; }
// Shared memory (version 2) and mapped pages (version 3) are passed on where
// the default layer's file has them.
bool has(sqlite3_file* f, int version) { return realMethods(f)->iVersion >= version; }

void forget(sqlite3_file* f) {
  File* x = fileOf(f);
  x->blockLength = 0;
  x->nextLength = kFirstBlock;
  x->lastEnd = -1;
  x->fileEnd = -1;
}

int fileClose(sqlite3_file* f) {
  File* x = fileOf(f);
  const int rc = realMethods(f)->xClose(x->real);
  sqlite3_free(x->block);
  x->block = nullptr;
  return rc;
}

int fileRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 at) {
  File* x = fileOf(f);
  if (x->mainDb && amount > 0 && amount <= kFirstBlock) {
    const sqlite3_int64 blockEnd = x->blockAt + x->blockLength;
    if (x->blockLength > 0 && at >= x->blockAt && at + amount <= blockEnd) {
      std::memcpy(out, x->block + (at - x->blockAt), size_t(amount));
      return SQLITE_OK;
    }
    // A read close after the block read ahead, or after the last read, reads
    // the next block: a row's pages may come a few out of order, and a
    // tree's inner pages lie elsewhere. Only a block read through makes the
    // next one larger.
    const auto closeAfter = [at](sqlite3_int64 end) {
      return end >= 0 && at >= end - kFirstBlock && at <= end + kFirstBlock;
    };
    const bool readThrough = x->blockLength > 0 && at >= x->blockAt && closeAfter(blockEnd);
    if (readThrough || closeAfter(x->lastEnd)) {
      sqlite3_int64 length = readThrough ? x->nextLength : kFirstBlock;
      if (x->fileEnd >= 0) length = std::min(length, x->fileEnd - at);
      if (length >= amount && !x->block) x->block = static_cast<char*>(sqlite3_malloc(kMostBlock));
      if (length >= amount && x->block) {
        const int rc = realMethods(f)->xRead(x->real, x->block, int(length), at);
        if (rc == SQLITE_OK) {
          x->blockAt = at;
          x->blockLength = int(length);
          x->nextLength = std::min(int(length) * 2, kMostBlock);
          x->lastEnd = at + length;
          std::memcpy(out, x->block, size_t(amount));
          return SQLITE_OK;
        }
        x->blockLength = 0;
        // Past the file's end: blocks end there from now on.
        sqlite3_int64 size = 0;
        if (rc == SQLITE_IOERR_SHORT_READ && realMethods(f)->xFileSize(x->real, &size) == SQLITE_OK) x->fileEnd = size;
      }
    }
  }
  const int rc = realMethods(f)->xRead(x->real, out, amount, at);
  x->lastEnd = at + amount;
  return rc;
}

// Whatever may change the file, or what another connection may have
// written to it, drops what was read ahead.
int fileWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 at) {
  forget(f);
  return realMethods(f)->xWrite(realOf(f), data, amount, at);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
  forget(f);
  return realMethods(f)->xTruncate(realOf(f), size);
}
int fileLock(sqlite3_file* f, int level) {
  forget(f);
  return realMethods(f)->xLock(realOf(f), level);
}
int fileUnlock(sqlite3_file* f, int level) {
  forget(f);
  return realMethods(f)->xUnlock(realOf(f), level);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
  forget(f);
  return has(f, 2) ? realMethods(f)->xShmLock(realOf(f), offset, n, flags) : SQLITE_IOERR_SHMLOCK;
}

int fileSync(sqlite3_file* f, int flags) { return realMethods(f)->xSync(realOf(f), flags); }
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return realMethods(f)->xFileSize(realOf(f), size); }
int fileCheckReservedLock(sqlite3_file* f, int* out) { return realMethods(f)->xCheckReservedLock(realOf(f), out); }
int fileControl(sqlite3_file* f, int op, void* arg) { return realMethods(f)->xFileControl(realOf(f), op, arg); }
int fileSectorSize(sqlite3_file* f) { return realMethods(f)->xSectorSize(realOf(f)); }
int fileDeviceCharacteristics(sqlite3_file* f) { return realMethods(f)->xDeviceCharacteristics(realOf(f)); }
int fileShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return has(f, 2) ? realMethods(f)->xShmMap(realOf(f), region, size, extend, out) : SQLITE_IOERR_SHMMAP;
}
void fileShmBarrier(sqlite3_file* f) {
  if (has(f, 2)) realMethods(f)->xShmBarrier(realOf(f));
}
int fileShmUnmap(sqlite3_file* f, int deleteFlag) {
  return has(f, 2) ? realMethods(f)->xShmUnmap(realOf(f), deleteFlag) : SQLITE_OK;
}
int fileFetch(sqlite3_file* f, sqlite3_int64 at, int amount, void** out) {
  if (has(f, 3)) return realMethods(f)->xFetch(realOf(f), at, amount, out);
  *out = nullptr;
  return SQLITE_OK;
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  return has(f, 3) ? realMethods(f)->xUnfetch(realOf(f), at, p) : SQLITE_OK;
}

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  File* x = fileOf(f);
  std::memset(x, 0, sizeof(File));
  x->real = reinterpret_cast<sqlite3_file*>(x + 1);
  x->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  forget(f);
  const int rc = g_default->xOpen(g_default, name, x->real, flags, outFlags);
  // Whatever the default layer opened, even when failing, closes through this.
  f->pMethods = x->real->pMethods ? &g_methods : nullptr;
  return rc;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_default->xDelete(g_default, name, syncDir); }
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_default->xAccess(g_default, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_default->xFullPathname(g_default, name, n, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name) { return g_default->xDlOpen(g_default, name); }
void vfsDlError(sqlite3_vfs*, int n, char* out) { g_default->xDlError(g_default, n, out); }
void (*vfsDlSym(sqlite3_vfs*, void* h, const char* name))(void) { return g_default->xDlSym(g_default, h, name); }
void vfsDlClose(sqlite3_vfs*, void* h) { g_default->xDlClose(g_default, h); }
int vfsRandomness(sqlite3_vfs*, int n, char* out) { return g_default->xRandomness(g_default, n, out); }
int vfsSleep(sqlite3_vfs*, int us) { return g_default->xSleep(g_default, us); }
int vfsCurrentTime(sqlite3_vfs*, double* out) { return g_default->xCurrentTime(g_default, out); }
int vfsGetLastError(sqlite3_vfs*, int n, char* out) { return g_default->xGetLastError(g_default, n, out); }
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_default->xCurrentTimeInt64(g_default, out); }

}  // namespace

const char* vfsName() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_default = sqlite3_vfs_find(nullptr);
    if (!g_default || g_default->iVersion < 2) return;  // opened as asked
    g_methods = sqlite3_io_methods{3,
                                   fileClose,
                                   fileRead,
                                   fileWrite,
                                   fileTruncate,
                                   fileSync,
                                   fileSize,
                                   fileLock,
                                   fileUnlock,
                                   fileCheckReservedLock,
                                   fileControl,
                                   fileSectorSize,
                                   fileDeviceCharacteristics,
                                   fileShmMap,
                                   fileShmLock,
                                   fileShmBarrier,
                                   fileShmUnmap,
                                   fileFetch,
                                   fileUnfetch};
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = int(sizeof(File)) + g_default->szOsFile;
    g_vfs.mxPathname = g_default->mxPathname;
    g_vfs.zName = "pelmora-readahead";
    g_vfs.xOpen = vfsOpen;
    g_vfs.xDelete = vfsDelete;
    g_vfs.xAccess = vfsAccess;
    g_vfs.xFullPathname = vfsFullPathname;
    g_vfs.xDlOpen = vfsDlOpen;
    g_vfs.xDlError = vfsDlError;
    g_vfs.xDlSym = vfsDlSym;
    g_vfs.xDlClose = vfsDlClose;
    g_vfs.xRandomness = vfsRandomness;
    g_vfs.xSleep = vfsSleep;
    g_vfs.xCurrentTime = vfsCurrentTime;
    g_vfs.xGetLastError = vfsGetLastError;
    g_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    if (sqlite3_vfs_register(&g_vfs, 0) != SQLITE_OK) g_vfs.zName = nullptr;
  });
  return g_vfs.zName;
}

}  // namespace db::readahead
