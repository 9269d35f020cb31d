#include "composer/Cp1250.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr char kCodePage[] = "windows-1250";

// The encoder writes 0 for a character it lacks (its own default would be the control byte 1A).
QByteArray Encode(const QString& text, bool& lacking) {
  QStringEncoder encoder(kCodePage, QStringConverter::Flag::ConvertInvalidToNull);
  QByteArray bytes = encoder.encode(text);
  lacking = encoder.hasError();
  return bytes;
}

}  // namespace

std::string ToCp1250(const QString& text) {
  bool lacking = false;
  const QByteArray bytes = Encode(text, lacking);
  std::string out(bytes.constData(), size_t(bytes.size()));
  if (!lacking) return out;
  // One byte per code point: a 0 that does not stand for U+0000 marks a lacking character.
  const QList<uint> points = text.toUcs4();
  if (size_t(points.size()) == out.size()) {
    for (size_t i = 0; i < out.size(); ++i)
      if (out[i] == '\0' && points[qsizetype(i)] != 0) out[i] = '?';
    return out;
  }
  out.clear();
  for (const uint point : points) {
    bool one = false;
    const char32_t character = point;
    const QByteArray b = Encode(QString::fromUcs4(&character, 1), one);
    out += one || b.size() != 1 ? std::string("?") : std::string(b.constData(), 1);
  }
  return out;
}

QString FromCp1250(std::string_view bytes) {
  QStringDecoder decoder(kCodePage);
  return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}
