/*
 * Builds plans of steps and runs them as a state machine without a timer: the caller's news moves
 * flags and tallies, and Poll decides whether a step goes. Start comes first, then Poll again by
 * the time NextDueMs gives. A send sets writing_, the write's end sets writeEnded_, and a reply, a
 * timeout or a failure clears awaiting_; then the line is free for the next step. Steps with the
 * same address and pattern share one tally, from which the CSV and the text lines are made.
 */
#include "composer/TestRun.h"

#include <algorithm>

#include "common/HexDigits.h"

namespace {

constexpr int64_t kBusyRetryMs = 10;

}  // namespace

std::vector<RunStep> PatternPlan(const std::vector<Pattern>& patterns,
                                 const protocol::FrameFields& framing, int digits, uint8_t first,
                                 uint8_t last, int64_t stepMs) {
  std::vector<RunStep> plan;
  for (Pattern pattern : patterns) {
    // PatternFrames gives one address all its frames, while the plan goes frame by frame across
    // the addresses, so the lists are gathered first and then read crosswise: frame 0 for 01 and
    // 02, then frame 1 for 01 and 02.
    std::vector<std::vector<PatternFrame>> byAddress;
    // a is an int because a uint8_t counter would wrap from 255 to 0 and never pass a last of 255.
    for (int a = first; a <= last; ++a)
      byAddress.push_back(PatternFrames(pattern, framing, digits, uint8_t(a)));
    for (std::size_t frame = 0; !byAddress.empty() && frame < byAddress[0].size(); ++frame)
      for (int a = first; a <= last; ++a) {
        PatternFrame& f = byAddress[std::size_t(a - first)][frame];
        plan.push_back({HexByteText(uint8_t(a)), PatternName(pattern), std::move(f.step),
                        std::move(f.wire), stepMs});
      }
  }
  return plan;
}

std::vector<RunStep> SequencePlan(const std::vector<SequenceStep>& steps) {
  std::vector<RunStep> plan;
  // The number in the name keeps steps apart, so each gets its own row in the summary even when
  // packets repeat.
  for (std::size_t i = 0; i < steps.size(); ++i)
    plan.push_back({"", "krok " + std::to_string(i + 1), steps[i].packet, StepWire(steps[i]),
                    steps[i].waitMs});
  return plan;
}

// Takes a copy, so sorting leaves the caller's times in their order.
std::string MedianText(std::vector<int64_t> ms) {
  if (ms.empty()) return {};
  std::sort(ms.begin(), ms.end());
  const std::size_t mid = ms.size() / 2;
  if (ms.size() % 2) return std::to_string(ms[mid]);
  // Kept doubled to stay in integers: 10 and 15 make 25, shown as "12.5"; 10 and 14 make 24, shown
  // as "12".
  const int64_t twice = ms[mid - 1] + ms[mid];
  return std::to_string(twice / 2) + (twice % 2 ? ".5" : "");
}

namespace {

std::string CsvField(const std::string& text) {
  // Quoted only when a comma, quote or line break needs it; a quote inside is doubled.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string SummaryCsv(const std::vector<RunTally>& rows) {
  std::string csv = "address,pattern,sent,not_sent,replies,timeouts,errors,median_ms\n";
  for (const RunTally& r : rows)
    csv += CsvField(r.address) + "," + CsvField(r.pattern) + "," + std::to_string(r.sent) + "," +
           std::to_string(r.notSent) + "," + std::to_string(r.replies) + "," +
           std::to_string(r.timeouts) + "," + std::to_string(r.errors) + "," +
           MedianText(r.replyMs) + "\n";
  return csv;
}

std::vector<std::string> SummaryLines(const std::vector<RunTally>& rows) {
  std::vector<std::string> lines;
  RunTally total;
  auto counts = [](const RunTally& r) {
    std::string line = "wysłano " + std::to_string(r.sent) + ", nie wysłano " +
                       std::to_string(r.notSent) + ", odpowiedzi " + std::to_string(r.replies) +
                       ", bez odpowiedzi " + std::to_string(r.timeouts) + ", z błędami " +
                       std::to_string(r.errors);
    const std::string median = MedianText(r.replyMs);
    if (!median.empty()) line += ", mediana " + median + " ms";
    return line;
  };
  for (const RunTally& r : rows) {
    lines.push_back((r.address.empty() ? "" : "adres " + r.address + ", ") + r.pattern + ": " +
                    counts(r));
    total.sent += r.sent;
    total.notSent += r.notSent;
    total.replies += r.replies;
    total.timeouts += r.timeouts;
    total.errors += r.errors;
    // The times are pooled, so the total's median is that of all replies, not a median of the
    // rows' medians.
    total.replyMs.insert(total.replyMs.end(), r.replyMs.begin(), r.replyMs.end());
  }
  lines.push_back("razem: " + counts(total));
  return lines;
}

TestRun::TestRun(std::vector<RunStep> plan, const RunSettings& settings, serial::Clock& clock,
                 Send send)
    : plan_(std::move(plan)), settings_(settings), clock_(clock), send_(std::move(send)) {
  // Rows come in the order their address and pattern first appear. tallyOf_ holds indexes, since
  // pointers would not outlast the vector's growth.
  for (const RunStep& step : plan_) {
    auto row = std::find_if(tallies_.begin(), tallies_.end(), [&](const RunTally& t) {
      return t.address == step.address && t.pattern == step.pattern;
    });
    if (row == tallies_.end()) {
      RunTally fresh;
      fresh.address = step.address;
      fresh.pattern = step.pattern;
      tallies_.push_back(std::move(fresh));
      // push_back may move the rows, so the iterator is taken anew.
      row = tallies_.end() - 1;
    }
    tallyOf_.push_back(std::size_t(row - tallies_.begin()));
  }
  lastTick_ = clock_.NowMs();
}

int64_t TestRun::Now() {
  // The clock wraps at 2^32 ms; its steps never do.
  const uint32_t tick = clock_.NowMs();
  // Unsigned subtraction carries over the wrap: from 0xFFFFFFF0 to 0x10 it adds 32 ms. Two calls
  // must be less than 2^32 ms apart, or a whole turn is lost.
  now_ += uint32_t(tick - lastTick_);
  lastTick_ = tick;
  return now_;
}

std::size_t TestRun::StepsTotal() const {
  return settings_.rounds > 0 ? plan_.size() * std::size_t(settings_.rounds) : 0;
}

int64_t TestRun::ElapsedMs() {
  return state_ == State::kIdle ? 0 : Now() - startedAt_;
}

int64_t TestRun::RemainingMs() {
  if (settings_.rounds <= 0) return -1;
  if (Ended() || finishing_) return 0;
  // Three steps of 100 ms in two rounds, the first due now: 0, then 200 for the rest of this
  // round, then 300 for the next, 500 in all. The last step's own wait is left out, as no send
  // follows it.
  int64_t ms = std::max<int64_t>(0, dueAt_ - Now());
  // The steps after the one due: the rest of this round, then whole rounds.
  int64_t round = 0;
  for (const RunStep& step : plan_) round += step.stepMs;
  for (std::size_t i = index_; i + 1 < plan_.size(); ++i) ms += plan_[i].stepMs;
  return ms + round * (settings_.rounds - round_);
}

RunTally& TestRun::TallyOf(const RunStep& step) {
  // The row is found from the step's position, so step must refer to an element of plan_ itself; a
  // copy would give a meaningless index.
  return tallies_[tallyOf_[std::size_t(&step - plan_.data())]];
}

bool TestRun::AllAnswered() const {
  for (const RunTally& r : tallies_)
    if (r.notSent || (settings_.awaitReplies && r.replies < r.sent)) return false;
  return true;
}

void TestRun::Start() {
  if (state_ != State::kIdle) return;
  if (plan_.empty()) {
    state_ = State::kDone;
    return;
  }
  state_ = State::kRunning;
  startedAt_ = dueAt_ = Now();
  Poll();
}

void TestRun::Pause() {
  if (state_ == State::kRunning) state_ = State::kPaused;
}

void TestRun::Resume() {
  if (state_ != State::kPaused) return;
  state_ = State::kRunning;
  // A due time that passed during the pause becomes now; one still ahead is kept, so a short pause
  // does not shorten the step.
  dueAt_ = std::max(dueAt_, Now());
  Poll();
}

void TestRun::Stop() {
  if (Ended()) return;
  awaiting_ = false;
  state_ = State::kStopped;
}

void TestRun::LineLost() {
  if (state_ == State::kRunning || state_ == State::kPaused) state_ = State::kLineLost;
}

void TestRun::LineBack() {
  if (state_ != State::kLineLost) return;
  // A write the loss cut short is over; its failure, if told, comes by its tag.
  if (writing_ && !writeEnded_) {
    writeEnded_ = true;
    writeEndAt_ = Now();
  }
  state_ = State::kRunning;
  dueAt_ = Now();
  Poll();
}

void TestRun::WriteEnded() {
  // Only the first end counts: writeEndAt_ is the zero of both the quiet gap and the reply time,
  // and a repeated call would shift them.
  if (!writing_ || writeEnded_) return;
  writeEnded_ = true;
  writeEndAt_ = Now();
  Poll();
}

void TestRun::WriteFailed(int64_t tag) {
  // The tag leaves out failures of other writes. For its own, the count SendDue made is moved from
  // sent to notSent; the step is not sent again.
  if (!writing_ || tag != tag_) return;
  RunTally& t = TallyOf(plan_[writtenStep_]);
  --t.sent;
  ++t.notSent;
  // The reply to a frame that did not go is not awaited; the next step keeps its time.
  awaiting_ = false;
  writeEnded_ = true;
  writeEndAt_ = Now();
  Poll();
}

void TestRun::Received(bool lineError) {
  const int64_t now = Now();
  // A cluster outside the reply wait is not counted, but Poll still runs, to record a timeout that
  // has just passed. Inside it only the first cluster counts, as awaiting_ is then cleared.
  if (!ReplyWaitOpen() || now > writeEndAt_ + settings_.replyTimeoutMs) {
    Poll();
    return;
  }
  RunTally& t = TallyOf(plan_[writtenStep_]);
  ++t.replies;
  if (lineError) ++t.errors;
  t.replyMs.push_back(now - writeEndAt_);
  awaiting_ = false;
  Poll();
}

void TestRun::EndReplyWait(int64_t now) {
  // The limit itself still belongs to the reply: with the write ended at 1000 and a limit of 500,
  // one at 1500 counts, and at 1501 the wait is over.
  if (!ReplyWaitOpen() || now <= writeEndAt_ + settings_.replyTimeoutMs) return;
  ++TallyOf(plan_[writtenStep_]).timeouts;
  awaiting_ = false;
}

void TestRun::Poll() {
  if (state_ == State::kIdle || Ended()) return;
  const int64_t now = Now();
  // Before the checks of state, so that reply waits also run out while the run is paused or the
  // line is lost.
  EndReplyWait(now);
  // A step goes once the last write has ended, its reply has come or is no more awaited, and
  // the line has been quiet for the gap.
  const bool lineFree = !writing_ || (writeEnded_ && !awaiting_);
  if (!lineFree) return;
  // Also ahead of the check for kRunning: once the last step is sent, nothing more has to go, and
  // the run may end even while paused.
  if (finishing_) {
    writing_ = false;
    state_ = State::kDone;
    return;
  }
  if (state_ != State::kRunning) return;
  // writing_ stays set after the write has ended, telling that writeEndAt_ holds an end to measure
  // the gap from.
  if (writing_ && now < writeEndAt_ + settings_.minGapMs) return;
  if (now < dueAt_) return;
  SendDue(now);
}

void TestRun::SendDue(int64_t now) {
  const RunStep& step = plan_[index_];
  const Sent sent = send_(step);
  if (sent.block == serial::SendBlock::kWriting) {
    // Another write is under way (an extra packet of the operator's): tried again shortly.
    dueAt_ = now + kBusyRetryMs;
    return;
  }
  if (sent.block == serial::SendBlock::kLost) {
    // index_ has not moved and nothing is tallied, so LineBack offers this same step again.
    state_ = State::kLineLost;
    return;
  }
  RunTally& t = TallyOf(step);
  // Kept before Advance moves index_, because later news of the write or its reply belongs to this
  // step.
  writtenStep_ = index_;
  if (sent.block == serial::SendBlock::kNone) {
    ++t.sent;
    writing_ = true;
    tag_ = sent.tag;
    writeEnded_ = false;
    awaiting_ = settings_.awaitReplies;
  } else {
    // A closed port: the step passes, not sent.
    ++t.notSent;
    writing_ = false;
  }
  // Counted from the actual send, not the planned time: a step that goes 30 ms late moves those
  // after it by 30 ms.
  dueAt_ = now + step.stepMs;
  ++done_;
  Advance();
  // A last step that was not sent has no write or reply to wait for, so the run ends here.
  if (!writing_ && finishing_) state_ = State::kDone;
}

// With three steps and two rounds, the sixth call finds round 2 finished: index_ goes back to 2,
// within the plan, and finishing_ is set. After the third call it only starts round 2.
void TestRun::Advance() {
  if (++index_ < plan_.size()) return;
  if (settings_.rounds > 0 && round_ >= settings_.rounds) {
    index_ = plan_.size() - 1;
    finishing_ = true;
    return;
  }
  index_ = 0;
  ++round_;
}

// While a write is still under way there may be no time to give, and -1 is returned; the caller
// then has to watch for the write's end itself.
int64_t TestRun::NextDueMs() {
  if (state_ == State::kIdle || Ended()) return -1;
  const int64_t now = Now();
  int64_t at = -1;
  auto sooner = [&](int64_t t) { at = at < 0 ? t : std::min(at, t); };
  // One more than the limit, because EndReplyWait acts only past it; waking at the limit would
  // find nothing to do.
  if (ReplyWaitOpen()) sooner(writeEndAt_ + settings_.replyTimeoutMs + 1);
  const bool lineFree = !writing_ || (writeEnded_ && !awaiting_);
  // The later of the step time and the gap's end: due at 1000, with a write ended at 990 and a gap
  // of 20, the step goes at 1010.
  if (state_ == State::kRunning && lineFree && !finishing_)
    sooner(std::max(dueAt_, writing_ ? writeEndAt_ + settings_.minGapMs : dueAt_));
  return at < 0 ? -1 : std::max<int64_t>(0, at - now);
}
