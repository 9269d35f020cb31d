#include <string>

#include "tests/support/qt/FarEnd.h"
#include "tests/support/qt/Waits.h"
#include "tests/support/win32/ComPair.h"

namespace support::qt {

const bool kLinesLinkable = false;

// The pair's socat keeps the line up whatever the program does with its port.
struct FarEnd::Far {
  std::unique_ptr<ComFar> com;
};

FarEnd::FarEnd() : far_(std::make_unique<Far>()) {
  std::string why;
  bool none = false;
  far_->com = ComFar::Next(why, none);
  if (!far_->com) qWarning("no line: %s", why.c_str());
}
FarEnd::~FarEnd() = default;

bool FarEnd::ok() const {
  return far_->com != nullptr;
}

QString FarEnd::path() const {
  return ok() ? QString::fromStdString(far_->com->port()) : QString();
}

QByteArray FarEnd::read(int count) {
  return ok() ? QByteArray::fromStdString(far_->com->Read(size_t(count), Pump)) : QByteArray();
}

QByteArray FarEnd::available() {
  return ok() ? QByteArray::fromStdString(far_->com->ReadSome(4096, 0)) : QByteArray();
}

bool FarEnd::write(const QByteArray& bytes) {
  return ok() && far_->com->Write(std::string_view(bytes.constData(), size_t(bytes.size())), Pump);
}

struct ReturningLine::Lines {
  Lines() : socat(ReturningSocat::FromEnv(why)) {}
  std::string why;
  std::unique_ptr<ReturningSocat> socat;
  bool up = false;
};

ReturningLine::ReturningLine() : lines_(std::make_unique<Lines>()) {}
ReturningLine::~ReturningLine() = default;

QString ReturningLine::name() const {
  return lines_->socat ? QString::fromStdString(lines_->socat->port()) : QString();
}

QString ReturningLine::why() const {
  return QString::fromStdString(lines_->why);
}

bool ReturningLine::bringUp() {
  if (!lines_->socat) return false;
  // A COM name without a device identity counts as returned only once the port's watch saw it
  // absent; the watch looks four times a second, and starts from the events.
  if (lines_->up) PastTimersDueWithin(1000);
  lines_->up = true;
  return lines_->socat->Start();
}

void ReturningLine::takeAway() {
  if (lines_->socat) lines_->socat->Stop();
}

}  // namespace support::qt
