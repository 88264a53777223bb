#pragma once
// Writes a file on a thread of its own, so that reading, checksumming and
// writing to the disk overlap. Where the caller asks for it, a second thread
// computes the CRC-32 of what is written before it is written, so that
// packing or unpacking a stored entry is three stages side by side. Big
// archives pack and unpack at close to the speed of a plain copy this way.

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
  // offset, behind those still under way, which it does not wait for. With
  // checksum, their CRC-32 is kept as a stretch of its own: the number
  // returned (else -1).
  int start(int fd, qint64 offset = 0, bool checksum = false);
  // Appends at the current position without a copy: fill up to room bytes
  // at the pointer returned, then commit how many were filled; false once
  // an earlier write failed.
  char* space(qint64& room);
  bool commit(qint64 size);
  // Waits until everything is on the file: 0, or the errno of the first
  // write that failed since the last finish().
  int finish();
  // The CRC-32 of what was written in a stretch; after finish().
  quint32 checksum(int stretch);

 private:
  struct Chunk {
    std::unique_ptr<char[]> data;
    qint64 used = 0;
    qint64 offset = 0;
    int fd = -1;
    int stretch = -1;  // goes through that stretch's checksum first
  };
  Chunk* takeFree();
  void submit();
  void run();
  void runChecksums();

  std::vector<std::unique_ptr<Chunk>> chunks_;
  Chunk* current_ = nullptr;
  int fd_ = -1;
  qint64 position_ = 0;
  int stretch_ = -1;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Chunk*> queue_;   // to write
  std::deque<Chunk*> checks_;  // to checksum, then write
  bool checking_ = false;
  std::vector<quint32> checksums_;  // the stretches', in order
  std::vector<Chunk*> free_;
  bool busy_ = false;
  bool stop_ = false;
  std::atomic<int> error_{0};  // read without the lock on every write
  std::thread thread_;
  std::thread checker_;
};

}  // namespace ziparchive
