// The repeat of the composed packet: its sends timed from the start on the serial component's
// clock, one slot every interval, not one after another, and what became of each slot.
#pragma once

#include <cstdint>
#include <string>

#include "serial/core/Clock.h"

class RepeatSchedule {
 public:
  static constexpr uint32_t kMinIntervalMs = 10;
  static constexpr uint32_t kMaxIntervalMs = 3600 * 1000;

  struct Counts {
    uint32_t sent = 0;    // taken by the component and not failed since
    uint32_t late = 0;    // of those, sent after their slot because a send was under way
    uint32_t missed = 0;  // slots with nothing sent: skipped, the line lost, or the write failed
  };

  // What the caller does after a look.
  struct Look {
    bool send = false;      // send the composer's packet now, then tell Sent or NotSent
    bool lineLost = false;  // the line has just been found lost: the repeat waits for it
    bool ended = false;     // every slot done and no send under way
    uint32_t nextLookMs = 0;
  };

  explicit RepeatSchedule(serial::Clock& clock) : clock_(clock) {}

  // count 0: until stopped. The first slot is now.
  void Start(uint32_t intervalMs, uint32_t count);
  void Stop() { running_ = false; }
  bool Running() const { return running_; }

  // lineOpen: the port is open; busy: a send is still under way.
  Look Tick(bool lineOpen, bool busy);
  // The send a look asked for was taken by the component, with this tag.
  void Sent(int64_t tag);
  // It was refused at once (the line went meanwhile): its slot is missed.
  void NotSent();
  // A write the component ended short of its last byte; only the repeat's own sends count.
  void WriteFailed(int64_t tag);

  const Counts& Count() const { return counts_; }
  uint32_t Total() const { return count_; }
  uint32_t IntervalMs() const { return interval_; }
  // Whether every slot of a counted repeat went out.
  bool Complete() const { return count_ > 0 && counts_.sent == count_; }

 private:
  serial::Clock& clock_;
  bool running_ = false;
  uint32_t interval_ = 0, count_ = 0;
  uint32_t start_ = 0;
  uint64_t nextSlot_ = 0;  // the first slot not yet handled
  bool waiting_ = false;   // a slot's send waits for the line to be free
  bool deferred_ = false;  // ... and has already waited
  bool lineLost_ = false;  // told once per loss
  int64_t lastTag_ = 0;
  bool lastTagKnown_ = false;
  bool lastLate_ = false;
  Counts counts_;
};

// The counter beside the repeat's buttons and the summary's words (UTF-8):
// "wysłano 37 z 100, spóźnione 0, pominięte 0"; without a count "wysłano 37, ...".
std::string RepeatCountWords(const RepeatSchedule::Counts& counts, uint32_t total);
