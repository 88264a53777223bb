#include "platform/image/ImageOps.h"
#include "platform/image/OpsSupport.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace imageops {
namespace {

using Clock = std::chrono::steady_clock;

// Below this a buffer is freed at once and allocated the usual way: the
// hand-over would cost more than it saves.
constexpr qsizetype kLarge = 4 * 1024 * 1024;
// Spare buffers kept for the next picture of the same size (an operation's
// result on the picture it replaces), and how long one waits unused.
constexpr size_t kSpares = 2;
constexpr auto kSpareLife = std::chrono::seconds(3);
// A buffer's own size sits in a header before the pixels (64: the pixels
// stay aligned for the vector loops).
constexpr size_t kHeader = 64;

// One thread that frees what is handed to it, and keeps a few large pixel
// buffers for reuse: a new picture in a buffer already touched skips the
// page faults and zeroing of fresh memory, often a third of a colour map's
// time. It lives as long as the process (pictures may go after main).
class Releaser {
 public:
  Releaser() { std::thread([this] { loop(); }).detach(); }

  void later(std::function<void()> job) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

  // A buffer of exactly bytes (header included), or null.
  uchar* spare(size_t bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = spares_.begin(); it != spares_.end(); ++it)
      if (it->bytes == bytes) {
        uchar* base = it->base;
        spares_.erase(it);
        return base;
      }
    return nullptr;
  }

  // Called by the last reference of a pooled picture, on any thread.
  void giveBack(uchar* base) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (spares_.size() >= kSpares) {
        queue_.push_back([old = spares_.front().base] { std::free(old); });
        spares_.erase(spares_.begin());
      }
      spares_.push_back({base, *reinterpret_cast<size_t*>(base), Clock::now()});
    }
    wake_.notify_one();
  }

 private:
  struct Spare {
    uchar* base;
    size_t bytes;
    Clock::time_point since;
  };

  void loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      const auto work = [this] { return !queue_.empty(); };
      if (spares_.empty())
        wake_.wait(lock, work);
      else
        wake_.wait_for(lock, kSpareLife, work);
      // Spares nobody took in time go back to the system.
      const auto now = Clock::now();
      for (auto it = spares_.begin(); it != spares_.end();)
        if (now - it->since >= kSpareLife) {
          queue_.push_back([old = it->base] { std::free(old); });
          it = spares_.erase(it);
        } else {
          ++it;
        }
      if (queue_.empty()) continue;
      std::function<void()> job = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      job();
      job = nullptr;  // what it held is freed here, outside the lock
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<Spare> spares_;
};

Releaser& releaser() {
  static Releaser* r = new Releaser;  // never destroyed: see above
  return *r;
}

void giveBack(void* base) { releaser().giveBack(static_cast<uchar*>(base)); }

}  // namespace

void release(QImage&& image) {
  QImage held = std::move(image);
  // Shared: dropping a reference is all this costs.
  if (held.isNull() || !held.isDetached() || held.sizeInBytes() < kLarge) return;
  releaser().later([held = std::move(held)] {});
}

void replace(QImage& image, QImage next) {
  std::swap(image, next);
  release(std::move(next));
}

namespace detail {

QImage allocate(int w, int h, QImage::Format format) {
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  const qsizetype line = ((qsizetype(w) * depth + 31) / 32) * 4;
  if (w <= 0 || h <= 0 || depth <= 0 || line * h < kLarge) return checked(QImage(w, h, format));
  const size_t bytes = kHeader + size_t(line) * size_t(h);
  uchar* base = releaser().spare(bytes);
  if (!base) {
    base = static_cast<uchar*>(std::malloc(bytes));
    if (!base) throw std::bad_alloc();
    *reinterpret_cast<size_t*>(base) = bytes;
  }
  QImage image(base + kHeader, w, h, line, format, &giveBack, base);
  if (image.isNull()) {
    giveBack(base);
    throw std::bad_alloc();
  }
  return image;
}

}  // namespace detail
}  // namespace imageops
