/*
 * Judges from environment variables alone whether a window can be shown, words the refusal, and
 * names a runtime folder when none is set. DisplayMissing and DisplayFailed only return text,
 * empty from DisplayMissing when it finds no obstacle; NameRuntimeFolder changes the process's
 * environment, so it has to run before whatever reads XDG_RUNTIME_DIR.
 */
#include "composer/DisplayCheck.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

// An unset variable and an empty one come out alike, so callers test only for empty.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string DisplayMissing() {
  // A platform that needs no display (offscreen, vnc, linuxfb) is the user's choice.
  const std::string platform = Env("QT_QPA_PLATFORM");
  // rfind from position 0 is a prefix test: "wayland-egl" goes on to the variables below,
  // "offscreen" returns at once.
  if (!platform.empty() && platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0)
    return {};
  if (!Env("DISPLAY").empty() || !Env("WAYLAND_DISPLAY").empty()) return {};
  return "potrzebny jest ekran (X11 lub Wayland), a zmienne DISPLAY i WAYLAND_DISPLAY są puste; "
         "bez ekranu: xvfb-run tovik";
}

std::string DisplayFailed() {
  const std::string display = Env("DISPLAY");
  const std::string wayland = Env("WAYLAND_DISPLAY");
  std::string named;
  if (!display.empty()) named = "DISPLAY=" + display;
  if (!wayland.empty()) named += (named.empty() ? "" : ", ") + ("WAYLAND_DISPLAY=" + wayland);
  return "potrzebny jest ekran (X11 lub Wayland), a nie można go otworzyć" +
         (named.empty() ? std::string() : " (" + named + ")");
}

void NameRuntimeFolder() {
  if (!Env("XDG_RUNTIME_DIR").empty()) return;
  std::vector<char> buf(16384);
  passwd pw{}, *found = nullptr;
  const uid_t uid = geteuid();
  // pw_name points into buf, so it is copied while buf lives; a user id with no account entry
  // gives its number, as in runtime-1000.
  const std::string user = getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found
                               ? pw.pw_name
                               : std::to_string(uid);
  std::string temp = Env("TMPDIR");
  while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
  if (temp.empty()) temp = "/tmp";
  const std::string folder = temp + "/runtime-" + user;
  // Made as Qt makes it; Qt then checks that it is the user's own, mode 700, and says so if not.
  mkdir(folder.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}
