#include "common/ParentConsole.h"

#include <windows.h>

#include <cstdio>

namespace {

// A stream redirected to a file or pipe has a handle of a known type and stays as it is.
bool Unattached(DWORD which) {
  return GetFileType(GetStdHandle(which)) == FILE_TYPE_UNKNOWN;
}

}  // namespace

void UseParentConsole() {
  const bool out = Unattached(STD_OUTPUT_HANDLE);
  const bool err = Unattached(STD_ERROR_HANDLE);
  if ((!out && !err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (out) std::freopen("CONOUT$", "w", stdout);
  if (err) std::freopen("CONOUT$", "w", stderr);
}
