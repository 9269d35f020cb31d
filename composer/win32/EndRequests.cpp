// The console's requests come on a thread of their own: the loop is asked to end from there. The
// session's end is seen as the windows' WM_ENDSESSION, after which the process is ended at once.
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include "composer/AppShell.h"

namespace {

BOOL WINAPI ConsoleRequest(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      QMetaObject::invokeMethod(
          qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
      // Returning from the closing ones ends the process: it is held until the program has
      // ended on its own, or the system stops waiting.
      if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

class SessionEnd : public QAbstractNativeEventFilter {
 public:
  explicit SessionEnd(std::function<void()> keep) : keep_(std::move(keep)) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    const MSG* msg = static_cast<const MSG*>(message);
    if (type == "windows_generic_MSG" && msg->message == WM_ENDSESSION && msg->wParam && keep_) {
      const std::function<void()> keep = std::move(keep_);
      keep_ = nullptr;
      keep();
    }
    return false;
  }

 private:
  std::function<void()> keep_;
};

}  // namespace

void EndOnRequest(std::function<void()> keep) {
  static SessionEnd sessionEnd(std::move(keep));
  QCoreApplication::instance()->installNativeEventFilter(&sessionEnd);
  // A console program started with Ctrl+C ignored keeps ignoring it (the flag is inherited).
  SetConsoleCtrlHandler(ConsoleRequest, TRUE);
}
