#include "help/linux/ElfSection.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace verinfo {

namespace {

// Section header tables and name tables of real programs are far smaller; a corrupted count must
// not make us allocate the whole file.
constexpr std::size_t kMaxTableBytes = std::size_t{1} << 22;

class File {
 public:
  explicit File(const std::string& name) : fd_(::open(name.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat st;
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode))
      size_ = static_cast<uint64_t>(st.st_size);
  }
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  uint64_t size() const { return size_; }

  // Exactly `count` bytes at `offset`, all of them inside the file.
  std::optional<std::vector<uint8_t>> Read(uint64_t offset, uint64_t count) const {
    if (offset > size_ || count > size_ - offset) return std::nullopt;
    std::vector<uint8_t> out(static_cast<std::size_t>(count));
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n =
          ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return std::nullopt;
      done += static_cast<std::size_t>(n);
    }
    return out;
  }

 private:
  int fd_;
  uint64_t size_ = 0;  // 0 also for what is not a readable regular file
};

class Fields {
 public:
  Fields(const std::vector<uint8_t>& bytes, bool bigEndian) : b_(bytes), big_(bigEndian) {}
  // `at + width` lies inside the bytes: callers check the record sizes first.
  uint64_t Get(std::size_t at, int width) const {
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) {
      const uint64_t byte = b_[at + (big_ ? i : width - 1 - i)];
      v = v << 8 | byte;
    }
    return v;
  }

 private:
  const std::vector<uint8_t>& b_;
  bool big_;
};

struct Layout {
  int word;  // 4 for ELF32, 8 for ELF64
  std::size_t headerSize;
  std::size_t shoff, shentsize, shnum, shstrndx;  // places in the file header
  std::size_t minEntry;                           // size of one section header
  std::size_t name, type, link, offset, size;     // places in a section header
};

constexpr Layout kElf32{4, sizeof(Elf32_Ehdr), 32, 46, 48, 50, sizeof(Elf32_Shdr), 0, 4, 24, 16,
                        20};
constexpr Layout kElf64{8, sizeof(Elf64_Ehdr), 40, 58, 60, 62, sizeof(Elf64_Shdr), 0, 4, 40, 24,
                        32};

struct Section {
  uint64_t name, type, link, offset, size;
};

}  // namespace

std::optional<std::vector<uint8_t>> ReadElfSection(const std::string& fileName,
                                                   std::string_view name, std::size_t maxBytes) {
  const File file(fileName);
  const auto ident = file.Read(0, EI_NIDENT);
  if (!ident || std::memcmp(ident->data(), ELFMAG, SELFMAG) != 0) return std::nullopt;
  const uint8_t elfClass = (*ident)[EI_CLASS];
  const uint8_t encoding = (*ident)[EI_DATA];
  if ((elfClass != ELFCLASS32 && elfClass != ELFCLASS64) ||
      (encoding != ELFDATA2LSB && encoding != ELFDATA2MSB))
    return std::nullopt;
  const Layout& l = elfClass == ELFCLASS64 ? kElf64 : kElf32;
  const bool big = encoding == ELFDATA2MSB;

  const auto header = file.Read(0, l.headerSize);
  if (!header) return std::nullopt;
  const Fields h(*header, big);
  const uint64_t shoff = h.Get(l.shoff, l.word);
  const uint64_t entrySize = h.Get(l.shentsize, 2);
  uint64_t count = h.Get(l.shnum, 2);
  uint64_t namesIndex = h.Get(l.shstrndx, 2);
  if (shoff == 0 || entrySize < l.minEntry) return std::nullopt;

  auto readSection = [&](uint64_t index) -> std::optional<Section> {
    if (index > (file.size() - std::min(file.size(), shoff)) / entrySize) return std::nullopt;
    const auto entry = file.Read(shoff + index * entrySize, l.minEntry);
    if (!entry) return std::nullopt;
    const Fields s(*entry, big);
    return Section{s.Get(l.name, 4), s.Get(l.type, 4), s.Get(l.link, 4), s.Get(l.offset, l.word),
                   s.Get(l.size, l.word)};
  };

  // Many sections, or a name table beyond index 0xFF00, move the numbers into section 0.
  if (count == 0 || namesIndex == SHN_XINDEX) {
    const auto first = readSection(0);
    if (!first) return std::nullopt;
    if (count == 0) count = first->size;
    if (namesIndex == SHN_XINDEX) namesIndex = first->link;
  }
  if (count == 0 || count > kMaxTableBytes / entrySize || namesIndex >= count) return std::nullopt;

  const auto table = file.Read(shoff, count * entrySize);
  if (!table) return std::nullopt;
  const auto names = readSection(namesIndex);
  if (!names || names->type == SHT_NOBITS || names->size > kMaxTableBytes) return std::nullopt;
  const auto nameBytes = file.Read(names->offset, names->size);
  if (!nameBytes) return std::nullopt;

  const Fields t(*table, big);
  for (uint64_t i = 0; i < count; ++i) {
    const std::size_t at = static_cast<std::size_t>(i * entrySize);
    const uint64_t nameAt = t.Get(at + l.name, 4);
    if (nameAt >= nameBytes->size()) continue;
    const char* text = reinterpret_cast<const char*>(nameBytes->data() + nameAt);
    const std::size_t room = nameBytes->size() - static_cast<std::size_t>(nameAt);
    const std::size_t length = strnlen(text, room);
    if (length == room || std::string_view(text, length) != name) continue;
    if (t.Get(at + l.type, 4) == SHT_NOBITS) return std::nullopt;
    const uint64_t offset = t.Get(at + l.offset, l.word);
    const uint64_t size = t.Get(at + l.size, l.word);
    // The whole section must be in the file: a cut file is no source of a block.
    if (offset > file.size() || size > file.size() - offset) return std::nullopt;
    return file.Read(offset, std::min<uint64_t>(size, maxBytes));
  }
  return std::nullopt;
}

}  // namespace verinfo
