#include "composer/RepeatSchedule.h"

#include <algorithm>

void RepeatSchedule::Start(uint32_t intervalMs, uint32_t count) {
  interval_ = std::clamp(intervalMs, kMinIntervalMs, kMaxIntervalMs);
  count_ = count;
  start_ = clock_.NowMs();
  nextSlot_ = 0;
  counts_ = {};
  waiting_ = deferred_ = lineLost_ = lastTagKnown_ = false;
  running_ = true;
}

RepeatSchedule::Look RepeatSchedule::Tick(bool lineOpen, bool busy) {
  Look look;
  if (!running_) return look;
  const uint32_t elapsed = clock_.NowMs() - start_;
  uint64_t due = uint64_t(elapsed / interval_) + 1;
  if (count_ > 0) due = std::min<uint64_t>(due, count_);
  const uint64_t fresh = due > nextSlot_ ? due - nextSlot_ : 0;
  nextSlot_ = std::max(nextSlot_, due);

  if (!lineOpen) {
    // Nothing waits for a line that is gone: the slot that waited is missed with the new ones.
    counts_.missed += uint32_t(fresh) + (waiting_ ? 1u : 0u);
    waiting_ = deferred_ = false;
    look.lineLost = !lineLost_;
    lineLost_ = true;
  } else {
    lineLost_ = false;
    if (fresh > 0) {
      // At most one waits: the newest slot, the ones before it are missed.
      counts_.missed += uint32_t(fresh) - (waiting_ ? 0u : 1u);
      if (waiting_) deferred_ = true;
      waiting_ = true;
    }
    if (waiting_ && busy) {
      deferred_ = true;
    } else if (waiting_) {
      look.send = true;
    }
  }

  const bool slotsLeft = count_ == 0 || nextSlot_ < count_;
  if (!slotsLeft && !waiting_ && !busy) {
    look.ended = true;
    running_ = false;
    return look;
  }
  if ((waiting_ && !look.send) || (!slotsLeft && busy)) {
    // The component tells no write's end: the line is looked at again soon.
    look.nextLookMs = 1;
  } else if (slotsLeft) {
    const uint64_t at = nextSlot_ * interval_;
    const uint32_t now = clock_.NowMs() - start_;
    look.nextLookMs = at > now ? uint32_t(at - now) : 0;
  }
  return look;
}

void RepeatSchedule::Sent(int64_t tag) {
  ++counts_.sent;
  if (deferred_) ++counts_.late;
  lastLate_ = deferred_;
  waiting_ = deferred_ = false;
  lastTag_ = tag;
  lastTagKnown_ = true;
}

void RepeatSchedule::NotSent() {
  ++counts_.missed;
  waiting_ = deferred_ = false;
}

void RepeatSchedule::WriteFailed(int64_t tag) {
  // Only one write is ever under way, so only the last send can fail later.
  if (!lastTagKnown_ || tag != lastTag_ || counts_.sent == 0) return;
  lastTagKnown_ = false;
  --counts_.sent;
  if (lastLate_) --counts_.late;
  ++counts_.missed;
}

std::string RepeatCountWords(const RepeatSchedule::Counts& counts, uint32_t total) {
  std::string out = "wysłano " + std::to_string(counts.sent);
  if (total > 0) out += " z " + std::to_string(total);
  out +=
      ", spóźnione " + std::to_string(counts.late) + ", pominięte " + std::to_string(counts.missed);
  return out;
}
