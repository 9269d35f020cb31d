// Build-time tool: writes a C++ source that places the version block into the executable's
// ELF section.
//   tovik_mkversion STRINGS OUT.cpp FILE_VERSION PRODUCT_VERSION LANGUAGE CODEPAGE
// STRINGS holds "Key=Value" lines (UTF-8; "#" lines and empty lines skipped); the versions are
// dotted numbers, LANGUAGE and CODEPAGE hexadecimal.
#include "help/VersionBlock.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace {

// Malformed UTF-8, or a sequence cut off at the end of the text, makes iconv return -1 and so
// throws.
std::u16string Utf16(const std::string& utf8) {
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no UTF-8 converter");
  // UTF-16 takes at most two bytes for each UTF-8 byte, so four leave iconv no way to run out of
  // room.
  std::string out(utf8.size() * 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* o = out.data();
  std::size_t oLeft = out.size();
  const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) throw std::runtime_error("not UTF-8: " + utf8);
  std::u16string text;
  // o now points past the last byte written. Joining low byte first gives the same units on any
  // host: 42 01 becomes 0x0142.
  for (const char* p = out.data(); p + 1 < o; p += 2)
    text.push_back(
        static_cast<char16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8));
  return text;
}

// Absent parts stay zero, so "1.2" gives 1, 2, 0, 0. A fifth part or one above 65535 throws here,
// and std::stoul itself throws for a part with no number.
std::array<uint16_t, 4> Version(const std::string& dotted) {
  std::array<uint16_t, 4> parts{};
  std::istringstream in(dotted);
  std::string part;
  for (std::size_t i = 0; std::getline(in, part, '.'); ++i) {
    const unsigned long n = std::stoul(part);
    if (i >= parts.size() || n > 0xFFFF) throw std::runtime_error("bad version: " + dotted);
    parts[i] = static_cast<uint16_t>(n);
  }
  return parts;
}

uint16_t Hex16(const std::string& text) {
  const unsigned long n = std::stoul(text, nullptr, 16);
  if (n > 0xFFFF) throw std::runtime_error("not a 16-bit number: " + text);
  return static_cast<uint16_t>(n);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::cerr << "usage: " << argv[0]
              << " STRINGS OUT.cpp FILE_VERSION PRODUCT_VERSION LANGUAGE CODEPAGE\n";
    return 2;
  }
  try {
    verinfo::BlockContents contents;
    contents.fileVersion = Version(argv[3]);
    contents.productVersion = Version(argv[4]);
    contents.translation = {Hex16(argv[5]), Hex16(argv[6])};
    std::ifstream strings(argv[1]);
    if (!strings) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    for (std::string line; std::getline(strings, line);) {
      // std::getline strips only the LF; the CR must go before the empty-line test, or a blank CR
      // LF line would be reported as lacking "=".
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      const std::size_t eq = line.find('=');
      if (eq == std::string::npos) throw std::runtime_error("no \"=\" in: " + line);
      // Split at the first "=", so a value may hold more of them: "A=b=c" gives key A and value
      // b=c.
      contents.strings.emplace_back(Utf16(line.substr(0, eq)), Utf16(line.substr(eq + 1)));
    }
    const std::vector<uint8_t> block = verinfo::BuildVersionBlock(contents);

    // The source is composed in memory and the output file opened only afterwards, so bad input
    // leaves an earlier output untouched.
    std::ostringstream out;
    out << "// Written by tovik_mkversion from " << argv[1] << ".\n"
        << "// retain keeps the block even when the linker collects unused sections.\n"
        << "#if defined(__has_attribute) && __has_attribute(retain)\n"
        << "#define TOVIK_RETAIN __attribute__((retain))\n"
        << "#else\n"
        << "#define TOVIK_RETAIN\n"
        << "#endif\n"
        << "extern \"C\" __attribute__((section(\"" << verinfo::kSectionName
        << "\"), used, aligned(4))) TOVIK_RETAIN const unsigned char tovik_version_block["
        << block.size() << "] = {";
    for (std::size_t i = 0; i < block.size(); ++i) {
      // The cast makes the stream print a number; a uint8_t would go out as a character.
      out << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(block[i]) << ',';
    }
    out << "\n};\n";

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    // Flushing here brings out write errors while they can still be reported; a failed open shows
    // up here too.
    if (!file.flush()) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::cerr << argv[0] << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}
