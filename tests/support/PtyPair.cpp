/*
 * Opens a pseudo-terminal pair and keeps each descriptor either open or at -1, the value that
 * closing and handing over leave behind so that the destructor does not close it again.
 */
#include "PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace support {

PtyPair::PtyPair(Master master, Slave slave, Line line) {
  char name[256] = {};
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    master_ = slave_ = -1;
    return;
  }
  // The line mode is set through the slave, so this has to come before the slave may be closed
  // below.
  if (line == Line::Raw) {
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
  }
  if (master == Master::NonBlocking) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (slave == Slave::Closed) CloseSlave();
  path_ = name;
}

PtyPair::~PtyPair() {
  CloseMaster();
  CloseSlave();
}

int PtyPair::TakeMaster() {
  const int fd = master_;
  master_ = -1;
  return fd;
}

void PtyPair::CloseMaster() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

void PtyPair::CloseSlave() {
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
}

bool SlaveHoldsNothing(int view) {
  pollfd p{view, POLLIN, 0};
  if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) return false;
  int waiting = 0;
  // A failed query counts as bytes still waiting, not as an empty line.
  return ioctl(view, FIONREAD, &waiting) == 0 && waiting == 0;
}

}  // namespace support
