// The version reader on arbitrary bytes: as a version block, and as the executable file the
// block is looked for in.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "help/CEVersionInfo.h"
#include "help/VersionBlock.h"

namespace {

const char* const kPaths[] = {
    "\\",
    "\\VarFileInfo\\Translation",
    "\\StringFileInfo\\041504e2\\CompanyName",
    "\\StringFileInfo\\041504E2\\FileVersion",
    "\\stringfileinfo\\041504e2\\comments",
};

std::string FilePath() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/tovik-fuzz-version." +
         std::to_string(getpid());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly the input's size on the heap: a look-up that strays past the block is an ASan report.
  auto copy = std::make_unique<uint8_t[]>(size);
  std::copy(data, data + size, copy.get());
  const std::span<const uint8_t> block(copy.get(), size);

  for (const char* path : kPaths) {
    if (const auto value = verinfo::QueryVersionValue(block, path)) {
      FUZZ_CHECK(value->data() >= block.data());
      FUZZ_CHECK(value->data() + value->size() <= block.data() + block.size());
    }
    if (const auto text = verinfo::QueryVersionString(block, path))
      FUZZ_CHECK(text->size() <= size / 2);
  }
  (void)verinfo::QueryTranslation(block);

  // The same bytes as a file: an ELF reader that trusts an offset reads outside the file.
  static const std::string path = FilePath();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // Made once: making one reads the running executable.
    static TCEVersionInfo info;
    info.GetInfo(path);
    for (const std::string* value :
         {&info.CompanyName, &info.FileDescription, &info.FileVersion, &info.Internalname,
          &info.LegalCopyright, &info.LegalTradeMarks, &info.OriginalFilename, &info.ProductName,
          &info.ProductVersion, &info.Comments})
      FUZZ_CHECK(value->size() <= size || *value == kInfoNotAvailable);
    std::remove(path.c_str());
  }
  return 0;
}
