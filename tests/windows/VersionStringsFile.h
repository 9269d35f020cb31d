// The key texts the version resource was made from (Key=Value lines, UTF-8), as the Windows
// version functions give them back: in code page 1250.
#pragma once

#include <windows.h>

#include <fstream>
#include <map>
#include <string>

namespace verinfo_test {

inline std::string Cp1250(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), n);
  const int m = WideCharToMultiByte(1250, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  std::string out(size_t(m), '\0');
  WideCharToMultiByte(1250, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
  return out;
}

inline std::map<std::string, std::string> ReadVersionStrings(const char* path) {
  std::map<std::string, std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    out[line.substr(0, eq)] = Cp1250(line.substr(eq + 1));
  }
  return out;
}

}  // namespace verinfo_test
