// The GUI thread's part played by the test's or benchmark's own thread: posted functions run
// when it pumps.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "serial/core/HandOff.h"

namespace support {

class PumpedHandOff : public serial::HandOff {
 public:
  void Post(std::function<void()> fn) override {
    {
      std::lock_guard lk(mu_);
      ++unfinished_;
      posted_.push_back(std::move(fn));
    }
    cv_.notify_all();
  }

  // Runs posted functions until done() holds; false after the real-time limit.
  bool PumpUntil(const std::function<bool()>& done, int limitMs = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
      RunPosted();
      if (done()) return true;
      std::unique_lock lk(mu_);
      if (std::chrono::steady_clock::now() >= end) {
        lk.unlock();
        RunPosted();
        return done();
      }
      // Short waits: done() may also turn on something other than a post.
      cv_.wait_for(lk, std::chrono::milliseconds(2), [&] { return !posted_.empty(); });
    }
  }

  // Runs everything posted before this call, whatever the clock: checking afterwards that
  // something did not come is then an ordering, not a guess at how long it might take.
  bool PumpPostedSoFar(int limitMs = 5000) {
    auto marked = std::make_shared<std::atomic<bool>>(false);
    Post([marked] { *marked = true; });
    return PumpUntil([&] { return marked->load(); }, limitMs);
  }

  void RunPosted() {
    for (;;) {
      std::function<void()> fn;
      {
        std::lock_guard lk(mu_);
        if (posted_.empty()) return;
        fn = std::move(posted_.front());
        posted_.pop_front();
      }
      fn();
      --unfinished_;
    }
  }

  // Nothing posted is waiting or running.
  bool Idle() const { return unfinished_ == 0; }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> posted_;
  std::atomic<std::size_t> unfinished_{0};
};

}  // namespace support
