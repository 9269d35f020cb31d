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
#include <string_view>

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
  // Raised by every frame taken: the face compares it to what it last drew.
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
  void Tell(RepeatLines::Told told);
  void ArmExpiry();
  void ArmRepeats();

  protocol::FrameReader reader_;
  std::FILE* print_;
  QElapsedTimer clock_;
  QTimer expiry_;
  protocol::ReadFrame lastTaken_;
  std::size_t faceVersion_ = 0;
  FrameLog log_;
  std::size_t taken_ = 0;
  std::size_t rejected_ = 0;
  std::vector<protocol::ReadFrame> frames_;
  RepeatLines repeats_;
  QTimer repeatsDue_;
};

}  // namespace display
