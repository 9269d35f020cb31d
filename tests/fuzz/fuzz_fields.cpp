// The main window's field rules on arbitrary field texts and counts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "composer/Fields.h"
#include "composer/StrToInt.h"

namespace {

// A field rule that reads hex text either gives a result or the conversion error, never another.
template <class F>
void ConvertsOrFailsCleanly(const std::string& text, F rule) {
  try {
    rule();
  } catch (const EConvertError& e) {
    FUZZ_CHECK(MessageIs(e, "'$" + text + "' is not a valid integer value"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // Any count, the extremes included.
  const int32_t count = in.ConsumeIntegral<int32_t>();
  const std::string marker = in.ConsumeRandomLengthString(16);
  const std::string address = in.ConsumeRandomLengthString(16);
  const std::string text = in.ConsumeRemainingBytesAsString();

  ConvertsOrFailsCleanly(marker, [&] {
    const std::string label = MarkerLabel(marker);
    FUZZ_CHECK(label == "   " ||
               (label.size() >= 4 && label.front() == '"' && label.back() == '"'));
  });
  ConvertsOrFailsCleanly(address, [&] {
    const std::string decimal = AddressDecimal(address);
    FUZZ_CHECK(decimal.size() >= 3 && decimal.size() <= 11);
  });

  const DataCut cut = DataCutFor(text.size(), count);
  FUZZ_CHECK(cut.length <= 32 && cut.from + cut.length <= text.size());
  return 0;
}
