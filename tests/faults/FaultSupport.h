// What the fault tests share: bytes that show their order, a running component's check and
// settings that cannot be saved.
#pragma once

#include <sys/resource.h>

#include <QString>

#include <cstddef>
#include <string>

class TSerialPort;

namespace faults {

// Bytes that show their order: any loss, repeat or swap shows up in a comparison.
std::string Pattern(std::size_t n, unsigned seed = 1);

// Everything `port` receives, in order, gathered by its cluster event.
struct Received {
  std::string bytes;
  int clusters = 0;
  void Attach(TSerialPort& port);
};

// Makes saving the settings fail while it lives, as `how` says: "full" (the disk fills up once
// a file has grown 16 bytes past `keep`), "file" or "folder" (that one made read-only; root
// writes through permission bits, so for root it is the immutable flag, which binds it too).
class SaveBlocker {
 public:
  SaveBlocker(const QString& how, const QString& file, const QString& folder, qint64 keep);
  ~SaveBlocker();
  SaveBlocker(const SaveBlocker&) = delete;
  SaveBlocker& operator=(const SaveBlocker&) = delete;
  // False when this machine cannot make it so (root on a file system without that flag).
  bool ok() const { return ok_; }

 private:
  bool SetImmutable(bool on);
  QString how_, path_;
  bool ok_ = false;
  bool limited_ = false, immutable_ = false;
  rlimit oldLimit_{};
};

// The component still does its work: on a fresh line it opens, sends a frame out exactly and
// delivers what comes in, then closes. Returns what went wrong, or an empty text.
QString LinkWorks(TSerialPort& port);

}  // namespace faults
