#pragma once
// Writes a file on a thread of its own, so that reading, checksumming and
// writing to the disk overlap. Where the caller asks for it, a second thread
// computes the CRC-32 of what is written before it is written, so that
// unpacking a stored entry is three stages side by side. Big archives pack
// and unpack at close to the speed of a plain copy this way.

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ziparchive {

class BackgroundWriter {
 public:
  BackgroundWriter();
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Later writes go to fd (kept open by the caller until finish()) from
  // offset; with checksum, their CRC-32 is kept (checksum()).
  void start(int fd, qint64 offset = 0, bool checksum = false);
  // Appends at the current position; false once an earlier write failed.
  bool write(const void* data, qint64 size);
  // The same without a copy: fill up to room bytes at the pointer returned,
  // then commit how many were filled.
  char* space(qint64& room);
  bool commit(qint64 size);
  void seek(qint64 offset);
  qint64 position() const { return position_; }
  // Waits until everything is on the file: 0, or the errno of the first
  // write that failed since start().
  int finish();
  // The CRC-32 of everything written since start(..., true); after finish().
  quint32 checksum() const { return crc_; }

 private:
  struct Chunk {
    std::unique_ptr<char[]> data;
    qint64 used = 0;
    qint64 offset = 0;
    int fd = -1;
    bool check = false;  // goes through the checksum first
  };
  Chunk* takeFree();
  void submit();
  void run();
  void runChecksums();

  std::vector<std::unique_ptr<Chunk>> chunks_;
  Chunk* current_ = nullptr;
  int fd_ = -1;
  qint64 position_ = 0;
  bool check_ = false;
  quint32 crc_ = 0;  // the checksum thread's, read after finish()

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Chunk*> queue_;   // to write
  std::deque<Chunk*> checks_;  // to checksum, then write
  bool checking_ = false;
  std::vector<Chunk*> free_;
  bool busy_ = false;
  bool stop_ = false;
  std::atomic<int> error_{0};  // read without the lock on every write
  std::thread thread_;
  std::thread checker_;
};

}  // namespace ziparchive
