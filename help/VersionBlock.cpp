/*
 * Builds a Windows version block in memory and finds values in such a block by a path of names
 * parted by backslashes. Both halves use one layout: nested nodes, each with a six-byte header, a
 * UTF-16 key closed by a zero, a value and then children, aligned to four bytes. When building,
 * inner nodes are ended before outer ones, so that a parent's length covers its children. When
 * reading, each step goes one name deeper, and a node must fit inside its parent.
 */
#include "help/VersionBlock.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "common/Cp1250.h"

namespace verinfo {

namespace {

constexpr uint16_t kTypeBinary = 0;
constexpr uint16_t kTypeText = 1;
constexpr std::size_t kHeaderSize = 6;  // wLength, wValueLength, wType

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
std::size_t Align4(std::size_t n) {
  return (n + 3) & ~std::size_t{3};
}

// Reads the low byte first on any host. Nothing is checked here: the caller makes sure that at + 1
// lies inside b.
uint16_t Word(std::span<const uint8_t> b, std::size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// ---- Building -------------------------------------------------------------------------------

class Writer {
 public:
  // Returns the node's start, which End needs. The padding comes before the start is taken, so it
  // counts towards the parent's length but not towards this node or the sibling before it.
  std::size_t Begin(std::u16string_view key, uint16_t valueLength, uint16_t type) {
    Pad();
    const std::size_t at = out_.size();
    PutWord(0);  // wLength, set by End
    PutWord(valueLength);
    PutWord(type);
    for (char16_t c : key) PutWord(c);
    PutWord(0);
    Pad();
    return at;
  }
  // To be called once the node's value and children are written, since the length runs from its
  // start to the current end of the buffer.
  void End(std::size_t at) {
    const std::size_t length = out_.size() - at;
    // The length field has 16 bits; a length above 65535 would lose its upper part.
    if (length > kMaxBlockSize) throw std::length_error("version block too large");
    out_[at] = static_cast<uint8_t>(length);
    out_[at + 1] = static_cast<uint8_t>(length >> 8);
  }
  void PutWord(uint16_t w) {
    out_.push_back(static_cast<uint8_t>(w));
    out_.push_back(static_cast<uint8_t>(w >> 8));
  }
  void PutDword(uint32_t d) {
    PutWord(static_cast<uint16_t>(d));
    PutWord(static_cast<uint16_t>(d >> 16));
  }
  // Aligns from the start of the buffer, as Align4 does with offsets when reading, so both sides
  // agree on where a value or child begins.
  void Pad() {
    while (out_.size() % 4 != 0) out_.push_back(0);
  }
  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
};

// The first number of each pair takes the upper half: {1, 2, 3, 4} gives 0x00010002 here and
// 0x00030004 from Low.
uint32_t High(const std::array<uint16_t, 4>& v) {
  return uint32_t{v[0]} << 16 | v[1];
}
uint32_t Low(const std::array<uint16_t, 4>& v) {
  return uint32_t{v[2]} << 16 | v[3];
}

// Language 0x0415 with code page 1250 gives 041504E2; the ninth char only holds the closing zero.
std::u16string TableName(Translation t) {
  char text[9];
  std::snprintf(text, sizeof text, "%.4X%.4X", unsigned{t.language}, unsigned{t.codePage});
  return std::u16string(text, text + 8);
}

// ---- Walking --------------------------------------------------------------------------------

struct Node {
  std::size_t end = 0;  // one past the node's last byte
  std::size_t keyBegin = 0;
  std::size_t keyChars = 0;
  std::size_t valueBegin = 0;
  // The children start here, rounded up to four.
  std::size_t valueEnd = 0;
};

// The node at `at`, which must lie whole before `limit`, or nothing for a broken one.
std::optional<Node> ParseNode(std::span<const uint8_t> b, std::size_t at, std::size_t limit) {
  // Rounding up can carry at past limit, so that is tested first: the unsigned difference would
  // wrap.
  if (at >= limit || limit - at < kHeaderSize) return std::nullopt;
  const std::size_t length = Word(b, at);
  if (length < kHeaderSize || length > limit - at) return std::nullopt;
  Node n;
  n.end = at + length;
  n.keyBegin = at + kHeaderSize;
  std::size_t p = n.keyBegin;
  for (;; p += 2) {
    // p cannot pass the node's end: the length covers at least the header, and p moves on only
    // when two bytes were left.
    if (n.end - p < 2) return std::nullopt;  // key without its terminating zero
    if (Word(b, p) == 0) break;
  }
  n.keyChars = (p - n.keyBegin) / 2;
  // When the node ends with its key, the aligned offset may lie past the end; it is pulled back
  // and the value is empty.
  n.valueBegin = std::min(Align4(p + 2), n.end);
  const uint16_t valueLength = Word(b, at + 2);
  // Text lengths count 16-bit characters. A miscounted length is cut at the node's end.
  const std::size_t valueBytes = Word(b, at + 4) == kTypeText ? valueLength * 2u : valueLength;
  n.valueEnd = n.valueBegin + std::min(valueBytes, n.end - n.valueBegin);
  return n;
}

// Folds only A to Z and compares each byte of name with one UTF-16 unit, so names are expected in
// ASCII.
bool KeyMatches(std::span<const uint8_t> b, const Node& n, std::string_view name) {
  if (n.keyChars != name.size()) return false;
  auto fold = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (fold(Word(b, n.keyBegin + 2 * i)) != fold(static_cast<unsigned char>(name[i])))
      return false;
  }
  return true;
}

std::optional<Node> FindChild(std::span<const uint8_t> b, const Node& parent,
                              std::string_view name) {
  // A parsed child is at least six bytes long, so the offset grows each round and the loop ends.
  for (std::size_t at = Align4(parent.valueEnd); at < parent.end;) {
    const auto child = ParseNode(b, at, parent.end);
    if (!child) return std::nullopt;  // no way to find the next sibling of a broken node
    if (KeyMatches(b, *child, name)) return child;
    at = Align4(child->end);
  }
  return std::nullopt;
}

// Code page 1250 from UTF-16LE.
std::string ToCp1250(std::span<const uint8_t> utf16) {
  std::u16string text(utf16.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = Word(utf16, 2 * i);
  return Cp1250FromUtf16(text);
}

}  // namespace

std::vector<uint8_t> BuildVersionBlock(const BlockContents& contents) {
  // Must match what is written right after Begin: thirteen double words of 4 bytes make 52.
  constexpr uint16_t kFixedInfoSize = 52;
  Writer w;
  const std::size_t root = w.Begin(u"VS_VERSION_INFO", kFixedInfoSize, kTypeBinary);
  w.PutDword(0xFEEF04BD);  // signature
  w.PutDword(0x00010000);  // structure version
  w.PutDword(High(contents.fileVersion));
  w.PutDword(Low(contents.fileVersion));
  w.PutDword(High(contents.productVersion));
  w.PutDword(Low(contents.productVersion));
  w.PutDword(0x3F);        // file flags mask
  w.PutDword(0);           // file flags
  w.PutDword(0x00040004);  // VOS_NT_WINDOWS32, as the Windows build of the program says
  w.PutDword(1);           // VFT_APP
  w.PutDword(0);           // subtype
  w.PutDword(0);           // date, high
  w.PutDword(0);           // date, low

  const std::size_t stringInfo = w.Begin(u"StringFileInfo", 0, kTypeText);
  const std::size_t table = w.Begin(TableName(contents.translation), 0, kTypeText);
  for (const auto& [key, value] : contents.strings) {
    // The stored count includes the closing zero, so 65534 characters are the most that 16 bits
    // can count.
    if (value.size() >= 0xFFFF) throw std::length_error("version string too long");
    const std::size_t s = w.Begin(key, static_cast<uint16_t>(value.size() + 1), kTypeText);
    for (char16_t c : value) w.PutWord(c);
    w.PutWord(0);
    w.End(s);
  }
  w.End(table);
  w.End(stringInfo);

  const std::size_t varInfo = w.Begin(u"VarFileInfo", 0, kTypeText);
  const std::size_t var = w.Begin(u"Translation", 4, kTypeBinary);
  w.PutWord(contents.translation.language);
  w.PutWord(contents.translation.codePage);
  w.End(var);
  w.End(varInfo);
  w.End(root);
  return w.Take();
}

std::optional<std::span<const uint8_t>> QueryVersionValue(std::span<const uint8_t> block,
                                                          std::string_view path) {
  auto node = ParseNode(block, 0, block.size());
  if (!node || !KeyMatches(block, *node, "VS_VERSION_INFO")) return std::nullopt;
  while (!path.empty()) {
    const std::size_t cut = path.find('\\');
    const std::string_view name = path.substr(0, cut);
    path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
    // Skipping empty names makes leading, doubled and trailing backslashes harmless; a path of
    // just "\" gives the root's own value.
    if (name.empty()) continue;
    node = FindChild(block, *node, name);
    if (!node) return std::nullopt;
  }
  // The result points into block and is valid only as long as those bytes are.
  return block.subspan(node->valueBegin, node->valueEnd - node->valueBegin);
}

std::optional<std::string> QueryVersionString(std::span<const uint8_t> block,
                                              std::string_view path) {
  const auto value = QueryVersionValue(block, path);
  if (!value) return std::nullopt;
  // Stops at the first zero or at the value's end, leaving out an odd last byte: 5 bytes without a
  // zero give 2 characters.
  std::size_t chars = 0;
  while (2 * chars + 1 < value->size() && Word(*value, 2 * chars) != 0) ++chars;
  return ToCp1250(value->first(2 * chars));
}

std::optional<Translation> QueryTranslation(std::span<const uint8_t> block) {
  const auto value = QueryVersionValue(block, "\\VarFileInfo\\Translation");
  // Reads just the first language and code page pair, even when the value holds more.
  if (!value || value->size() < 4) return std::nullopt;
  return Translation{Word(*value, 0), Word(*value, 2)};
}

}  // namespace verinfo
