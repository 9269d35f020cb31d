// The display at work: bytes from the line go through the reader; each frame ended lands in the
// log, a frame taken on the face, and both on standard output when asked. Rejections of one kind
// in a row are told once, then summed up in one line when another frame ends, at most a second
// later, and at the end. GUI thread only.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "display/Face.h"
#include "display/FrameLog.h"
#include "display/RepeatLines.h"
#include "protocol/FrameReader.h"

namespace display {

class Session : public QObject {
  Q_OBJECT

 public:
  // print: where the printed lines go, each flushed as written; null for none.
  explicit Session(const protocol::ExpectedFormat& format, std::FILE* print = nullptr,
                   QObject* parent = nullptr);
  // Tells the rejections still summed up.
  ~Session() override;

  void Feed(std::string_view bytes);
  void SetFormat(const protocol::ExpectedFormat& format);
  const protocol::ExpectedFormat& Format() const { return reader_.Format(); }

  // The face of the last frame taken.
  Face CurrentFace() const;
  // The face of the chain's display at index (0: the format's first address), of the last frame
  // it took; a frame without an address is taken by each.
  Face FaceAt(int index) const;
  // Each frame taken is answered with ACK on the line, when the line can be written.
  void SetAnswering(bool on) { answering_ = on; }
  // How the line is written; empty while there is no line.
  void SetLineWriter(std::function<void(std::string_view)> write) { write_ = std::move(write); }
  // Raised by every frame taken, and when a chain moves: the faces compare it to what they last
  // drew.
  std::size_t FaceVersion() const { return faceVersion_; }
  const FrameLog& Log() const { return log_; }
  std::size_t Taken() const { return taken_; }
  std::size_t Rejected() const { return rejected_; }

  // Writes a line to the print output, flushed; nothing without one, or once a write failed.
  void Print(const std::string& line);
  // Tells the rejections summed up so far.
  void TellRepeats();

 signals:
  // A print failed (errno's value); nothing more is printed.
  void PrintFailed(int error);

 private:
  void Handle(std::vector<protocol::ReadFrame>& frames);
  void ShowOnChain(const protocol::ReadFrame& frame);
  void Tell(RepeatLines::Told told);
  void ArmExpiry();
  void ArmRepeats();

  protocol::FrameReader reader_;
  std::FILE* print_;
  QElapsedTimer clock_;
  QTimer expiry_;
  protocol::ReadFrame lastTaken_;
  std::vector<std::optional<protocol::ReadFrame>> chainTaken_;  // by index in the chain
  bool answering_ = false;
  std::function<void(std::string_view)> write_;
  std::size_t faceVersion_ = 0;
  FrameLog log_;
  std::size_t taken_ = 0;
  std::size_t rejected_ = 0;
  std::vector<protocol::ReadFrame> frames_;
  RepeatLines repeats_;
  QTimer repeatsDue_;
};

}  // namespace display
