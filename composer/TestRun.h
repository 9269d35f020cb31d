// A display test run: the frames of the built-in patterns over a range of addresses, or the
// steps of a sequence, sent in rounds at their step times on the serial component's clock, with
// the replies that come after each frame counted, and the summary per address and pattern (per
// step for a sequence). Pure: the window hands it the port's news and gives it a send.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "composer/Patterns.h"
#include "composer/Sequence.h"
#include "serial/core/Clock.h"
#include "serial/core/PortState.h"

struct RunStep {
  std::string address;  // the summary's row: address (hex) and pattern, or "" and "krok N"
  std::string pattern;
  std::string label;  // what the step shows: "cyfra 3", or the packet as typed (UTF-8)
  std::string wire;
  int64_t stepMs = 1000;  // from this step's send to the next one's
};

// For each pattern, each of its frames, each address from first to last: the whole chain shows
// a pattern's frame before the next.
std::vector<RunStep> PatternPlan(const std::vector<Pattern>& patterns,
                                 const protocol::FrameFields& framing, int digits, uint8_t first,
                                 uint8_t last, int64_t stepMs);
// The steps as written, each with its own wait.
std::vector<RunStep> SequencePlan(const std::vector<SequenceStep>& steps);

struct RunSettings {
  int rounds = 1;  // 0: until stopped
  // Quiet on the line after a write's end before the next write.
  int64_t minGapMs = 0;
  bool awaitReplies = false;
  int64_t replyTimeoutMs = 500;
};

// One row of the summary. errors: replies with line errors, counted among the replies too.
struct RunTally {
  std::string address;
  std::string pattern;
  int sent = 0, notSent = 0, replies = 0, timeouts = 0, errors = 0;
  std::vector<int64_t> replyMs;
};

// The median of the reply times, "" without one; a half millisecond shown as ".5".
std::string MedianText(std::vector<int64_t> ms);
// The summary as CSV, a header line first (UTF-8, LF).
std::string SummaryCsv(const std::vector<RunTally>& rows);
// The summary as the terminal's test lines (UTF-8): one per row, then the totals.
std::vector<std::string> SummaryLines(const std::vector<RunTally>& rows);

class TestRun {
 public:
  enum class State { kIdle, kRunning, kPaused, kLineLost, kDone, kStopped };

  struct Sent {
    serial::SendBlock block;  // kNone: the write began
    int64_t tag;              // what the port tells of this write later
  };
  // Hands a step's bytes to the port.
  using Send = std::function<Sent(const RunStep& step)>;

  TestRun(std::vector<RunStep> plan, const RunSettings& settings, serial::Clock& clock, Send send);

  // The first step goes at once (on the next Poll).
  void Start();
  // Sends what is due and ends reply waits that ran out; call at NextDueMs and on any news.
  void Poll();
  // Milliseconds from now to the next moment Poll has something to do; -1 while nothing is due.
  int64_t NextDueMs();

  // The operator's pause; Resume sends the step due at once.
  void Pause();
  void Resume();
  // Ends the run; a write under way is counted as sent, its reply no more awaited.
  void Stop();

  // The port's news. The write last begun has ended (as the port tells it).
  void WriteEnded();
  // A write did not go whole: it counts as not sent.
  void WriteFailed(int64_t tag);
  // A cluster arrived; lineError: it came with a parity, framing or overrun error.
  void Received(bool lineError);
  // The line went: the run waits; it goes on with the step due when the same device is back.
  void LineLost();
  void LineBack();

  State CurrentState() const { return state_; }
  bool Ended() const { return state_ == State::kDone || state_ == State::kStopped; }
  // The step last sent (0-based, in the plan), and the round of the step due next (from 1).
  std::size_t LastSent() const { return writtenStep_; }
  int Round() const { return round_; }
  const std::vector<RunStep>& Plan() const { return plan_; }
  // Steps done of all the run's steps (0 for until stopped), time since the start and, for a
  // run with an end, the time still ahead at the step times (-1 otherwise).
  std::size_t StepsDone() const { return done_; }
  std::size_t StepsTotal() const;
  int64_t ElapsedMs();
  int64_t RemainingMs();

  const std::vector<RunTally>& Summary() const { return tallies_; }
  // Whether every step was sent and, with replies awaited, answered.
  bool AllAnswered() const;

 private:
  int64_t Now();
  RunTally& TallyOf(const RunStep& step);
  void SendDue(int64_t now);
  void EndReplyWait(int64_t now);
  void Advance();
  bool ReplyWaitOpen() const { return writeEnded_ && awaiting_; }

  std::vector<RunStep> plan_;
  RunSettings settings_;
  serial::Clock& clock_;
  Send send_;
  std::vector<RunTally> tallies_;
  std::vector<std::size_t> tallyOf_;  // the plan step's row

  State state_ = State::kIdle;
  uint32_t lastTick_ = 0;
  int64_t now_ = 0;
  int64_t startedAt_ = 0;
  std::size_t index_ = 0;  // the step due next, or being written
  int round_ = 1;
  std::size_t done_ = 0;
  int64_t dueAt_ = 0;  // when the step at index_ may go
  // The write last begun: its tag, whether it has ended and when, whether its reply is awaited.
  bool writing_ = false;
  int64_t tag_ = 0;
  std::size_t writtenStep_ = 0;
  bool writeEnded_ = false;
  int64_t writeEndAt_ = 0;
  bool awaiting_ = false;
  bool finishing_ = false;  // the last step was sent: the run ends once its write and reply do
};
