#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "tests/support/qt/FarEnd.h"

#include "tests/support/linux/PtyPair.h"
#include "tests/support/qt/Waits.h"

namespace support::qt {

const bool kLinesLinkable = true;

// The slave stays open with the test, so the line outlives the program's closing of it.
struct FarEnd::Far {
  PtyPair pty{PtyPair::Master::NonBlocking, PtyPair::Slave::Kept};
};

FarEnd::FarEnd() : far_(std::make_unique<Far>()) {}
FarEnd::~FarEnd() = default;

bool FarEnd::ok() const {
  return far_->pty.ok();
}

QString FarEnd::path() const {
  return QString::fromStdString(far_->pty.path());
}

QByteArray FarEnd::read(int count) {
  return QByteArray::fromStdString(far_->pty.Read(size_t(count), Pump));
}

QByteArray FarEnd::available() {
  return QByteArray::fromStdString(far_->pty.ReadSome(4096, 0));
}

bool FarEnd::write(const QByteArray& bytes) {
  return far_->pty.Write(std::string_view(bytes.constData(), size_t(bytes.size())), Pump);
}

// Each line's slave stays open with the test, so a line taken away is gone only as its master,
// as an unplugged adapter or an ended socat leaves it.
struct ReturningLine::Lines {
  QTemporaryDir dir;
  std::vector<std::unique_ptr<PtyPair>> lines;
};

ReturningLine::ReturningLine() : lines_(std::make_unique<Lines>()) {}
ReturningLine::~ReturningLine() = default;

QString ReturningLine::name() const {
  return lines_->dir.isValid() ? lines_->dir.path() + "/line" : QString();
}

QString ReturningLine::why() const {
  return lines_->dir.errorString();
}

bool ReturningLine::bringUp() {
  auto line = std::make_unique<PtyPair>(PtyPair::Master::NonBlocking, PtyPair::Slave::Kept);
  if (!line->ok() || name().isEmpty()) return false;
  QFile::remove(name());
  const bool linked = QFile::link(QString::fromStdString(line->path()), name());
  lines_->lines.push_back(std::move(line));
  return linked;
}

void ReturningLine::takeAway() {
  if (!lines_->lines.empty()) lines_->lines.back()->CloseMaster();
}

}  // namespace support::qt
