#include "composer/StrToInt.h"

#include "common/IntegerText.h"

int32_t StrToInt(std::string_view text) {
  const std::optional<int64_t> value = ReadInteger(text, kInt32Pattern);
  if (!value) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return static_cast<int32_t>(*value);
}

int32_t HexFieldToInt(std::string_view text) {
  // Appended rather than "$" + text: GCC 12 at -O3 warns falsely about that operator.
  std::string hexText = "$";
  hexText += text;
  return StrToInt(hexText);
}
