// Byte strings in code page 1250 and the texts that widgets show.
#pragma once

#include <QString>

#include <string>
#include <string_view>

// A character that code page 1250 lacks becomes "?", as the original platform writes it.
std::string ToCp1250(const QString& text);
QString FromCp1250(std::string_view bytes);
