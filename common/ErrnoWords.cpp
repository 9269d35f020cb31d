/*
 * Turns an errno value into a Polish phrase in code page 1250 bytes. Phrases with letters beyond
 * ASCII go through _cp1250; the plain literals are pure ASCII, whose bytes are the same in both
 * encodings.
 */
#include "common/ErrnoWords.h"

#include <cerrno>

#include "common/Cp1250Literal.h"

std::string ErrnoWords(int error) {
  switch (error) {
    case EPERM:
      return "operacja niedozwolona"_cp1250;
    case ENOENT:
      return "nie ma takiego pliku ani katalogu";
    case EIO:
      return "błąd wejścia/wyjścia"_cp1250;
    case ENXIO:
      return "nie ma takiego urządzenia ani adresu"_cp1250;
    case EBADF:
      return "zły deskryptor pliku"_cp1250;
    // On Linux EWOULDBLOCK has this same value, so it lands here, and a case of its own would not
    // compile.
    case EAGAIN:
      return "zasób chwilowo niedostępny"_cp1250;
    case ENOMEM:
      return "brak pamięci"_cp1250;
    case EACCES:
      return "brak dostępu"_cp1250;
    case EBUSY:
      return "urządzenie albo zasób zajęty"_cp1250;
    case EEXIST:
      return "plik już istnieje"_cp1250;
    case ENODEV:
      return "nie ma takiego urządzenia"_cp1250;
    case ENOTDIR:
      return "to nie jest katalog";
    case EISDIR:
      return "to jest katalog";
    case EINVAL:
      return "zły argument"_cp1250;
    case ENFILE:
    case EMFILE:
      return "za dużo otwartych plików"_cp1250;
    case ENOTTY:
      return "to nie jest terminal";
    case EFBIG:
      return "plik za duży"_cp1250;
    case ENOSPC:
      return "brak miejsca na urządzeniu"_cp1250;
    case EROFS:
      return "system plików tylko do odczytu"_cp1250;
    case EPIPE:
      return "przerwany potok";
    case ENAMETOOLONG:
      return "za długa nazwa pliku"_cp1250;
    case ELOOP:
      return "za dużo poziomów dowiązań symbolicznych"_cp1250;
    case EINTR:
      return "przerwane wywołanie systemowe"_cp1250;
  }
  // Any value without a case, zero and negatives included, keeps its number in the text. The
  // std::string from to_string is what makes + join text, as the literal alone is a bare pointer.
  return "błąd systemu nr "_cp1250 + std::to_string(error);
}
