// Dumps a file into the terminal's line list as the program does (300-line rule in force),
// packet by packet, and prints the seconds it took.
#include <chrono>
#include <cstdio>
#include <vector>

#include "monitor/HexDump.h"
#include "monitor/TerminalLines.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  // Read in large blocks, dumped in packets the size of a large cluster; a multiple of 16
  // keeps the lines those of xxd.
  constexpr std::size_t kPacket = 4096;
  std::vector<char> block(256 * kPacket);
  TerminalLines lines;
  std::size_t bytes = 0;
  std::size_t got;
  while ((got = std::fread(block.data(), 1, block.size(), file)) > 0) {
    for (std::size_t at = 0; at < got; at += kPacket) {
      const std::size_t size = got - at < kPacket ? got - at : kPacket;
      HexDump(std::string_view(block.data() + at, size), lines);
    }
    bytes += got;
  }
  std::fclose(file);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%.4f %zu %zu\n", took.count(), bytes, lines.Count());
  return 0;
}
