// Code page 1250 byte strings and the texts that widgets show: the conversion of Cp1250.h over
// QString.
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "common/Cp1250.h"

inline std::string ToCp1250(const QString& text) {
  return Cp1250FromUtf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
}

inline QString FromCp1250(std::string_view bytes) {
  QString text(qsizetype(bytes.size()), Qt::Uninitialized);
  Utf16FromCp1250(bytes, reinterpret_cast<char16_t*>(text.data()));
  return text;
}
