#pragma once
// Writes a file on a thread of its own, so that checksumming (which libzip
// does on the calling thread) and writing to the disk overlap. Big archives
// pack and unpack at close to the speed of a plain copy this way.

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

  // Later writes go to fd (kept open by the caller until finish()) from offset.
  void start(int fd, qint64 offset = 0);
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

 private:
  struct Chunk {
    std::unique_ptr<char[]> data;
    qint64 used = 0;
    qint64 offset = 0;
    int fd = -1;
  };
  Chunk* takeFree();
  void submit();
  void run();

  std::vector<std::unique_ptr<Chunk>> chunks_;
  Chunk* current_ = nullptr;
  int fd_ = -1;
  qint64 position_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Chunk*> queue_;
  std::vector<Chunk*> free_;
  bool busy_ = false;
  bool stop_ = false;
  std::atomic<int> error_{0};  // read without the lock on every write
  std::thread thread_;
};

}  // namespace ziparchive
