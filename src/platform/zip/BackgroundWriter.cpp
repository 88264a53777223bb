/*
 * Passes a file's bytes from the calling thread to a writing thread in chunks that are reused. A
 * chunk goes from free_ to current_, then through checks_ if a checksum is wanted, then to queue_
 * and back to free_. The lists and flags are shared under mutex_, while current_, position_, fd_
 * and check_ belong to the caller's side. Each file begins with start() and ends with finish(),
 * which must return before the checksum is read.
 */
#include "platform/zip/BackgroundWriter.h"

#include "platform/zip/Crc32.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace ziparchive {

namespace {
constexpr qint64 kChunkSize = 1 << 20;
// Bounds the memory to 4 MiB: with all four in flight, takeFree() blocks the caller until one is
// written.
constexpr int kChunks = 4;
}  // namespace

BackgroundWriter::BackgroundWriter() {
  for (int i = 0; i < kChunks; ++i) {
    auto c = std::make_unique<Chunk>();
    c->data.reset(new char[kChunkSize]);
    free_.push_back(c.get());
    chunks_.push_back(std::move(c));
  }
  thread_ = std::thread([this] { run(); });
  checker_ = std::thread([this] { runChecksums(); });
}

BackgroundWriter::~BackgroundWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  checker_.join();
  thread_.join();
}

void BackgroundWriter::start(int fd, qint64 offset, bool checksum) {
  // Drains the previous file first, so neither thread is using crc_ when it is reset below.
  finish();
  fd_ = fd;
  position_ = offset;
  check_ = checksum;
  crc_ = 0;
}

BackgroundWriter::Chunk* BackgroundWriter::takeFree() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !free_.empty(); });
  Chunk* c = free_.back();
  free_.pop_back();
  c->used = 0;
  // Each chunk keeps its own place and file, so seek() need not wait for earlier writes.
  c->offset = position_;
  c->fd = fd_;
  c->check = check_;
  return c;
}

void BackgroundWriter::submit() {
  if (!current_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty chunk, left by space() without a commit, must return to the pool or it would
    // shrink.
    if (current_->used > 0)
      (current_->check ? checks_ : queue_).push_back(current_);
    else
      free_.push_back(current_);
  }
  current_ = nullptr;
  // Different waiters share this condition, so waking just one could wake the wrong thread.
  changed_.notify_all();
}

bool BackgroundWriter::write(const void* data, qint64 size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    if (!current_) current_ = takeFree();
    // With 1048000 bytes used and 1000 to add, 576 fit here and 424 go into the next chunk.
    const qint64 n = std::min(size, kChunkSize - current_->used);
    std::memcpy(current_->data.get() + current_->used, p, static_cast<size_t>(n));
    current_->used += n;
    position_ += n;
    p += n;
    size -= n;
    if (current_->used == kChunkSize) submit();
  }
  return error_.load(std::memory_order_relaxed) == 0;
}

char* BackgroundWriter::space(qint64& room) {
  if (!current_) current_ = takeFree();
  room = kChunkSize - current_->used;
  return current_->data.get() + current_->used;
}

bool BackgroundWriter::commit(qint64 size) {
  current_->used += size;
  position_ += size;
  if (current_->used == kChunkSize) submit();
  return error_.load(std::memory_order_relaxed) == 0;
}

void BackgroundWriter::seek(qint64 offset) {
  submit();
  position_ = offset;
}

int BackgroundWriter::finish() {
  submit();
  std::unique_lock<std::mutex> lock(mutex_);
  // The two flags stand for a chunk a thread has taken, which is in no list meanwhile.
  changed_.wait(lock, [this] { return checks_.empty() && !checking_ && queue_.empty() && !busy_; });
  return error_.exchange(0);
}

// Chunks leave in the order they came, so the checksum runs over the file
// from its start, over the very bytes then written.
void BackgroundWriter::runChecksums() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || !checks_.empty(); });
    if (checks_.empty()) return;  // stopping, nothing left
    Chunk* c = checks_.front();
    checks_.pop_front();
    checking_ = true;
    lock.unlock();
    crc_ = crc32Of(crc_, c->data.get(), static_cast<size_t>(c->used));
    lock.lock();
    queue_.push_back(c);
    checking_ = false;
    changed_.notify_all();
  }
}

void BackgroundWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // A chunk still being checksummed will reach queue_ later, so stopping has to wait for it.
    changed_.wait(lock, [this] { return (stop_ && checks_.empty() && !checking_) || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, nothing left
    Chunk* c = queue_.front();
    queue_.pop_front();
    busy_ = true;
    // After a failure chunks are recycled unwritten, so the caller never waits forever for a free
    // one.
    const bool skip = error_ != 0;
    lock.unlock();
    int failed = 0;
    qint64 done = 0;
    while (!skip && done < c->used) {
      const ssize_t w = pwrite(c->fd, c->data.get() + done, static_cast<size_t>(c->used - done), c->offset + done);
      if (w < 0) {
        if (errno == EINTR) continue;
        failed = errno;
        break;
      }
      done += w;
    }
    lock.lock();
    if (failed && !error_) error_ = failed;  // the first failure counts
    free_.push_back(c);
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace ziparchive
