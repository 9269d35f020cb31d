// Code page 1250, the one conversion between its bytes and UTF-16 text. Every byte 00-FF has a
// character: the five bytes the code page leaves undefined (81, 83, 88, 90, 98) stand for
// U+0081, U+0083, U+0088, U+0090 and U+0098, so any byte string comes back unchanged.
#pragma once

#include <string>
#include <string_view>

// A character that code page 1250 lacks becomes "?"; a surrogate pair is one character.
std::string Cp1250FromUtf16(std::u16string_view text);
std::u16string Utf16FromCp1250(std::string_view bytes);
// The same into a buffer of bytes.size() characters.
void Utf16FromCp1250(std::string_view bytes, char16_t* out);

// The same characters as UTF-8, appended to out.
void AppendUtf8FromCp1250(std::string_view bytes, std::string& out);
// UTF-8 text in code page 1250; what it lacks, and malformed bytes, become "?".
std::string Cp1250FromUtf8(std::string_view text);
