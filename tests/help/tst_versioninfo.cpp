// The version reader over real built executables, damaged copies of them, and blocks in memory.
#include <elf.h>

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include "help/CEVersionInfo.h"
#include "help/VersionBlock.h"
#include "help/linux/ElfSection.h"
#include "tests/help/VersionKeys.h"

#include <cstring>

namespace {

using verinfo_test::kKeys;
using verinfo_test::kParts;
using verinfo_test::Property;

// Checks the version reader from three sides: the sample executable as built, copies of it with
// one thing damaged, and blocks built in memory. initTestCase reads the intact sample into
// reference_ first, and the file tests compare later readings with it. Each damaged row changes
// the sample's bytes in memory, writes them to the one copy in the temporary folder, reads that
// and names the keys that must be lost. The helpers find a node by its key's UTF-16 bytes, without
// the reader under test, so a fault in the reader cannot hide itself.
const std::string kNone(kInfoNotAvailable);

// The expected bytes come from Qt's encoder. encode() returns a proxy, which becomes real bytes
// only when assigned to a QByteArray.
std::string Ansi(const QString& text) {
  QStringEncoder encoder("windows-1250");
  const QByteArray bytes = encoder.encode(text);
  return bytes.toStdString();
}

// What the sample's block was made from: key -> value in code page 1250.
QMap<QString, std::string> SampleStrings() {
  QMap<QString, std::string> strings;
  QFile file(QStringLiteral(SAMPLE_STRINGS));
  // An unreadable file gives an empty map, which the count of ten in builtExecutable turns into a
  // failure.
  if (!file.open(QIODevice::ReadOnly)) return strings;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.isEmpty() || line.startsWith('#')) continue;
    // The first equals sign parts key from value, so a value may contain more of them.
    const int eq = line.indexOf('=');
    strings.insert(QString::fromUtf8(line.left(eq)), Ansi(QString::fromUtf8(line.mid(eq + 1))));
  }
  return strings;
}

// A file that cannot be opened gives a null array, which withoutBlock refuses as content.
QByteArray ReadAll(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncating matters because the same copy is written again and again: a shorter file must not
// keep the tail of a longer one.
bool WriteAll(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The closing zero belongs to the result, so a search does not stop at a longer key that merely
// begins with the same letters.
QByteArray Utf16Z(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) +
         QByteArray(2, '\0');
}

// Where the node with this key begins, found by its key's UTF-16 bytes alone.
qsizetype NodeOf(const QByteArray& file, const QString& key) {
  const qsizetype at = file.indexOf(Utf16Z(key));
  // Three 16-bit words stand before the key: the node's length, its value's length and its type.
  return at < 0 ? -1 : at - 6;
}

// Low byte first: 0x1234 is stored as 34 12. An offset outside the file leaves the bytes as they
// were.
void PutWord(QByteArray& file, qsizetype at, uint16_t value) {
  if (at < 0 || at + 2 > file.size()) return;
  file[at] = static_cast<char>(value);
  file[at + 1] = static_cast<char>(value >> 8);
}

// The field is a byte offset into the node: 0 for its length, 2 for its value's length.
void SetNodeField(QByteArray& file, const QString& key, int field, uint16_t value) {
  PutWord(file, NodeOf(file, key) + field, value);
}

// Overwrites as many bytes as it writes, so no offset in the file moves. The new key must be as
// long as the old one: a shorter one would leave a tail behind, a longer one would run into the
// value.
void RenameKey(QByteArray& file, const QString& key, const QString& to) {
  const qsizetype at = file.indexOf(Utf16Z(key));
  if (at >= 0) file.replace(at, to.size() * 2 + 2, Utf16Z(to));
}

// The ELF headers of the sample (a 64-bit little-endian build, as on this machine).
Elf64_Ehdr* Header(QByteArray& file) {
  return reinterpret_cast<Elf64_Ehdr*>(file.data());
}

// Walks the section headers and compares names from the section that e_shstrndx points to. Offsets
// are used unchecked, so it needs an intact file. The pointer leads into the array's own buffer
// and holds only until that is resized or detached.
Elf64_Shdr* VersionSection(QByteArray& file) {
  Elf64_Ehdr* h = Header(file);
  auto* sections = reinterpret_cast<Elf64_Shdr*>(file.data() + h->e_shoff);
  const char* names = file.constData() + sections[h->e_shstrndx].sh_offset;
  for (int i = 0; i < h->e_shnum; ++i) {
    if (std::strcmp(names + sections[i].sh_name, ".tovik_version") == 0) return &sections[i];
  }
  return nullptr;
}

using Corrupt = void (*)(QByteArray& file);

}  // namespace

// Lets a data column carry a function pointer. The macro specializes a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Corrupt)

namespace QTest {
// QCOMPARE prints failures through this. Latin-1 maps every byte to some character, so nothing is
// dropped, but code page 1250 letters may print as others.
template <>
char* toString(const std::string& text) {
  return toString(QString::fromLatin1(text.data(), qsizetype(text.size())));
}
template <>
char* toString(const std::optional<std::string>& text) {
  // The caller frees the result with delete[], so even the fixed text must be a heap copy.
  return text ? toString(*text) : qstrdup("(none)");
}
}  // namespace QTest

class TestVersionInfo : public QObject {
  Q_OBJECT

 private:
  TCEVersionInfo reference_;  // the intact sample's reading
  QTemporaryDir dir_;
  // One path for all rows, overwritten by each.
  QString copy_;

  // Checks every property of `info` against the intact reading, except `lost` keys, which must
  // be unavailable (and the parts with them, when FileVersion is among them).
  void CompareWithReference(const TCEVersionInfo& info, const QStringList& lost) {
    // A list holding just the asterisk stands for every key.
    const bool all = lost == QStringList{"*"};
    for (const auto& k : kKeys) {
      const bool gone = all || lost.contains(QLatin1String(k.key));
      // A failing QCOMPARE returns from this helper only, so the callers make it their last step.
      QCOMPARE(info.*k.property, gone ? kNone : reference_.*k.property);
    }
    const bool versionGone = all || lost.contains("FileVersion");
    for (Property p : kParts) QCOMPARE(info.*p, versionGone ? kNone : reference_.*p);
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    copy_ = dir_.filePath("copy");
    // The constructor has already read the test's own executable; this puts the sample's values in
    // their place.
    reference_.GetInfo(SAMPLE_EXE);
  }

  void builtExecutable() {
    const QMap<QString, std::string> strings = SampleStrings();
    QCOMPARE(strings.size(), 10);
    bool polish = false;
    for (const auto& k : kKeys) {
      QVERIFY2(strings.contains(k.key), k.key);
      QCOMPARE(reference_.*k.property, strings.value(k.key));
      // As unsigned char, bytes from 0x80 up compare as such even where plain char is signed.
      for (unsigned char c : strings.value(k.key)) polish = polish || c >= 0x80;
    }
    QVERIFY2(polish, "the texts carry Polish letters, so code page 1250 is put to the test");
    QCOMPARE(reference_.FileVersion, std::string(VERSION_TEXT));
    QCOMPARE(reference_.ProductVersion, std::string(VERSION_MAJOR "." VERSION_MINOR));
    QCOMPARE(reference_.OriginalFilename, QFileInfo(SAMPLE_EXE).fileName().toStdString());
    QCOMPARE(reference_.CompanyName, std::string("Tovik"));
    QCOMPARE(reference_.ProductName, std::string("Tovik"));
    // A key stored with an empty text is read as an empty string.
    QCOMPARE(reference_.Internalname, std::string());
    QCOMPARE(reference_.LegalCopyright, std::string());
    QCOMPARE(reference_.LegalTradeMarks, std::string());
    QCOMPARE(reference_.MajorVersion, std::string(VERSION_MAJOR));
    QCOMPARE(reference_.MinorVersion, std::string(VERSION_MINOR));
    QCOMPARE(reference_.Release, std::string(VERSION_PATCH));
    QCOMPARE(reference_.Build, std::string(VERSION_TWEAK));
  }

  // A default-made object reads the running program, so the file name is the test's own and not
  // the sample's.
  void ownExecutable() {
    const TCEVersionInfo own;
    QCOMPARE(own.OriginalFilename,
             QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString());
    QCOMPARE(own.FileVersion, std::string(VERSION_TEXT));
    QCOMPARE(own.Build, std::string(VERSION_TWEAK));
    QCOMPARE(own.Comments, reference_.Comments);
  }

  void blockLayout() {
    const auto block = verinfo::ReadElfSection(SAMPLE_EXE, ".tovik_version", 0x10000);
    QVERIFY(block);
    const auto word = [&](std::size_t at) { return (*block)[at] | (*block)[at + 1] << 8; };
    // The casts come before the shift, so a high word of 0x8000 or more does not overflow an int.
    // Bytes BD 04 EF FE give 0x04BD and 0xFEEF, together 0xFEEF04BD.
    const auto dword = [&](std::size_t at) {
      return uint32_t(word(at)) | uint32_t(word(at + 2)) << 16;
    };
    // The section may be longer than the block: the address sanitizer pads globals.
    QVERIFY(std::size_t(word(0)) <= block->size());
    QCOMPARE(word(2), 52);  // VS_FIXEDFILEINFO
    QCOMPARE(word(4), 0);
    // Fifteen letters and a zero take 32 bytes from offset 6 and end at 38; padding to a multiple
    // of 4 puts the fixed part at 40.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(block->data() + 6), 32),
             Utf16Z("VS_VERSION_INFO"));
    QCOMPARE(dword(40), 0xFEEF04BDu);
    // Major in the high word, minor in the low: 3.1 becomes 0x00030001. Patch and tweak are packed
    // the same way below.
    const uint32_t ms =
        uint32_t(QByteArray(VERSION_MAJOR).toUInt()) << 16 | QByteArray(VERSION_MINOR).toUInt();
    const uint32_t ls =
        uint32_t(QByteArray(VERSION_PATCH).toUInt()) << 16 | QByteArray(VERSION_TWEAK).toUInt();
    QCOMPARE(dword(48), ms);  // file version
    QCOMPARE(dword(52), ls);
    QCOMPARE(dword(56), ms);  // product version
    QCOMPARE(dword(60), ls);

    const auto translation = verinfo::QueryTranslation(*block);
    QVERIFY(translation);
    QCOMPARE(translation->language, uint16_t{0x0415});
    QCOMPARE(translation->codePage, uint16_t{0x04E2});
    const QByteArray bytes(reinterpret_cast<const char*>(block->data()), block->size());
    QVERIFY(bytes.contains(Utf16Z("041504E2")));
    // The path has no leading backslash, a doubled one inside and other letter case, and must
    // still find the string.
    QCOMPARE(verinfo::QueryVersionString(*block, "stringfileinfo\\041504e2\\\\PRODUCTNAME"),
             std::optional<std::string>("Tovik"));
  }

  void withoutBlock_data() {
    QTest::addColumn<QByteArray>("content");  // written to a file first; null: no file at all
    QTest::addColumn<QString>("name");        // the file to read instead, when set
    QTest::newRow("text file") << QByteArray("Tovik 3.1\n") << QString();
    // Empty but not null, so it passes the null check in withoutBlock.
    QTest::newRow("empty file") << QByteArray("") << QString();
    QTest::newRow("missing file") << QByteArray() << QString("/nonexistent/tovik");
    QTest::newRow("folder") << QByteArray() << QString("/");
    QTest::newRow("program without block") << ReadAll("/bin/true") << QString();
    // 64 bytes are exactly the ELF header, so the section table it points to is beyond the end.
    QTest::newRow("ELF header only") << ReadAll(SAMPLE_EXE).left(64) << QString();
    QTest::newRow("ELF identification only") << ReadAll(SAMPLE_EXE).left(16) << QString();
  }

  void withoutBlock() {
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    if (name.isEmpty()) {
      // Without this an unreadable source would be written as an empty file, and the row would
      // pass without testing what it names.
      QVERIFY(!content.isNull());
      QVERIFY(WriteAll(copy_, content));
      name = copy_;
    }
    // Starts out with this program's own version, so the placeholders expected below also show
    // that GetInfo drops an earlier reading.
    TCEVersionInfo info;
    info.GetInfo(name.toStdString());
    CompareWithReference(info, {"*"});
  }

  void corruptedFile_data() {
    QTest::addColumn<Corrupt>("corrupt");
    QTest::addColumn<QStringList>("lost");
    const QStringList all{"*"};

    QTest::newRow("root longer than its section")
        << Corrupt([](QByteArray& f) { SetNodeField(f, "VS_VERSION_INFO", 0, 0xFFFF); }) << all;
    // The root ends exactly where VarFileInfo begins, which puts the translation out of reach;
    // without it no string table is chosen.
    QTest::newRow("root ends before VarFileInfo") << Corrupt([](QByteArray& f) {
      const qsizetype root = NodeOf(f, "VS_VERSION_INFO");
      PutWord(f, root, static_cast<uint16_t>(NodeOf(f, "VarFileInfo") - root));
    }) << all;
    QTest::newRow("root shorter than a header")
        << Corrupt([](QByteArray& f) { SetNodeField(f, "VS_VERSION_INFO", 0, 4); }) << all;
    QTest::newRow("root not a version block")
        << Corrupt([](QByteArray& f) { RenameKey(f, "VS_VERSION_INFO", "VS_VERSION_INFX"); })
        << all;
    QTest::newRow("StringFileInfo longer than root")
        << Corrupt([](QByteArray& f) { SetNodeField(f, "StringFileInfo", 0, 0xFFFF); }) << all;
    QTest::newRow("VarFileInfo of length 0")
        << Corrupt([](QByteArray& f) { SetNodeField(f, "VarFileInfo", 0, 0); }) << all;
    // The string table itself is intact here, yet every key is lost: the reader does not guess a
    // table.
    QTest::newRow("no Translation")
        << Corrupt([](QByteArray& f) { RenameKey(f, "Translation", "Translatiom"); }) << all;
    // A translation is two words, 4 bytes; this leaves it 2.
    QTest::newRow("Translation value too short")
        << Corrupt([](QByteArray& f) { SetNodeField(f, "Translation", 2, 2); }) << all;
    QTest::newRow("Translation names no table")
        << Corrupt([](QByteArray& f) { RenameKey(f, "041504E2", "041504E3"); }) << all;
    // A node with an impossible length ends the walk through its table. Strings before it are
    // still read, while it and those after it are lost.
    QTest::newRow("string longer than its table")
        << Corrupt([](QByteArray& f) { SetNodeField(f, "OriginalFilename", 0, 0xFFFF); })
        << QStringList{"OriginalFilename", "ProductName", "ProductVersion", "Comments"};
    // Length 0 gives no step to the next node, so the walk has to end here too instead of looping.
    QTest::newRow("string of length 0")
        << Corrupt([](QByteArray& f) { SetNodeField(f, "ProductName", 0, 0); })
        << QStringList{"ProductName", "ProductVersion", "Comments"};
    // 12 bytes hold the 6 of the header and three letters of the key.
    QTest::newRow("FileVersion cut inside its key")
        << Corrupt([](QByteArray& f) { SetNodeField(f, "FileVersion", 0, 12); })
        << QStringList{"FileVersion",      "InternalName", "LegalCopyright", "LegalTrademarks",
                       "OriginalFilename", "ProductName",  "ProductVersion", "Comments"};
    QTest::newRow("key missing") << Corrupt([](QByteArray& f) {
      RenameKey(f, "Comments", "Commentz");
    }) << QStringList{"Comments"};
    QTest::newRow("key in other letter case")
        << Corrupt([](QByteArray& f) { RenameKey(f, "LegalTrademarks", "LEGALTRADEMARKS"); })
        << QStringList{};
    // The node's own length bounds the text, so an oversized value length costs nothing.
    QTest::newRow("text length beyond its node")
        << Corrupt([](QByteArray& f) { SetNodeField(f, "CompanyName", 2, 0x7FFF); })
        << QStringList{};
    QTest::newRow("empty text without its zero")
        << Corrupt([](QByteArray& f) { SetNodeField(f, "LegalCopyright", 2, 0); }) << QStringList{};

    QTest::newRow("section smaller than the block")
        << Corrupt([](QByteArray& f) { VersionSection(f)->sh_size = 100; }) << all;
    // One byte too many, the smallest overrun: at offset 4000 in a file of 5000 bytes the size
    // becomes 1001.
    QTest::newRow("section runs past the file's end") << Corrupt([](QByteArray& f) {
      Elf64_Shdr* s = VersionSection(f);
      s->sh_size = f.size() - s->sh_offset + 1;
    }) << all;
    QTest::newRow("section starts past the file's end")
        << Corrupt([](QByteArray& f) { VersionSection(f)->sh_offset = f.size(); }) << all;
    QTest::newRow("section name outside the names")
        << Corrupt([](QByteArray& f) { VersionSection(f)->sh_name = 0x7FFFFFFF; }) << all;
    QTest::newRow("section without bytes")
        << Corrupt([](QByteArray& f) { VersionSection(f)->sh_type = SHT_NOBITS; }) << all;
    // Ten bytes are left, fewer than one 64-byte section header.
    QTest::newRow("section table past the file's end")
        << Corrupt([](QByteArray& f) { Header(f)->e_shoff = f.size() - 10; }) << all;
    QTest::newRow("section count beyond the file")
        << Corrupt([](QByteArray& f) { Header(f)->e_shnum = 0xFEFF; }) << all;
    // In ELF a count of 0 means that section 0 holds the real count in its size field, which is 0
    // here.
    QTest::newRow("section count 0, none in section 0")
        << Corrupt([](QByteArray& f) { Header(f)->e_shnum = 0; }) << all;
    // Indexes run from 0, so the count itself is the first one out of range.
    QTest::newRow("names section out of range")
        << Corrupt([](QByteArray& f) { Header(f)->e_shstrndx = Header(f)->e_shnum; }) << all;
    QTest::newRow("file cut inside the block") << Corrupt([](QByteArray& f) {
      const Elf64_Shdr* s = VersionSection(f);
      f.truncate(s->sh_offset + s->sh_size / 2);
    }) << all;
  }

  void corruptedFile() {
    QFETCH(Corrupt, corrupt);
    QFETCH(QStringList, lost);
    QByteArray file = ReadAll(SAMPLE_EXE);
    // The helpers assume 64-bit headers, so this is checked before VersionSection walks them.
    QVERIFY(Header(file)->e_ident[EI_CLASS] == ELFCLASS64);
    QVERIFY(VersionSection(file));
    // Shares its bytes with file until the damage is written; that write detaches file and leaves
    // this copy intact.
    const QByteArray intact = file;
    corrupt(file);
    // Catches a damage that changed nothing, for example because its key was not found; rows that
    // lose no key would pass without it.
    QVERIFY(file != intact);
    QVERIFY(WriteAll(copy_, file));
    TCEVersionInfo info;
    info.GetInfo(copy_.toStdString());
    CompareWithReference(info, lost);
  }

  // Every single damaged byte, and every cut, with the block in a buffer of its exact size: no
  // read may leave it (the sanitizer build watches), and a cut block gives nothing.
  void damagedBlockStaysInBounds() {
    auto block = verinfo::ReadElfSection(SAMPLE_EXE, ".tovik_version", 0x10000);
    QVERIFY(block && block->size() >= 2);
    // Cuts off padding after the block, where a stray read would go unnoticed. The minimum keeps
    // resize from growing the buffer.
    block->resize(std::min<std::size_t>(block->size(), (*block)[0] | (*block)[1] << 8));
    std::vector<std::string> paths{"\\", "\\VarFileInfo\\Translation"};
    for (const auto& k : kKeys)
      paths.push_back(std::string("\\StringFileInfo\\041504e2\\") + k.key);

    // Answers are ignored, since a damaged byte may still leave a readable block; only the reads
    // themselves are on trial.
    for (std::size_t at = 0; at < block->size(); ++at) {
      for (uint8_t damage : {uint8_t{0x00}, uint8_t{0xFF}}) {
        std::vector<uint8_t> damaged(*block);
        damaged[at] = damage;
        verinfo::QueryTranslation(damaged);
        for (const auto& path : paths) verinfo::QueryVersionString(damaged, path);
      }
    }
    // Runs from an empty block to one byte short of whole. The length in the root then exceeds
    // what is there, so even strings that lie before the cut must not be found.
    for (std::size_t size = 0; size < block->size(); ++size) {
      const std::vector<uint8_t> cut(block->begin(), block->begin() + size);
      QVERIFY(!verinfo::QueryTranslation(cut));
      for (const auto& path : paths) QVERIFY(!verinfo::QueryVersionValue(cut, path));
    }
  }

  void codePage1250_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ASCII") << QString("Tovik 3.1") << QByteArray("Tovik 3.1");
    QTest::newRow("Polish letters")
        << QString::fromUtf16(u"ąęłóśżźćńĄŁŚŻ")
        << QByteArray("\xB9\xEA\xB3\xF3\x9C\xBF\x9F\xE6\xF1\xA5\xA3\x8C\xAF");
    QTest::newRow("euro sign") << QString::fromUtf16(u"5 €") << QByteArray("5 \x80");
    QTest::newRow("letter the code page lacks") << QString::fromUtf16(u"aΩb") << QByteArray("a?b");
    // The emoji is two UTF-16 units but must give one question mark.
    QTest::newRow("surrogate pair is one character")
        << QString::fromUtf16(u"a😀b") << QByteArray("a?b");
    // The literal is split because b is a hex digit and would otherwise join the escape.
    QTest::newRow("lone surrogate") << QString::fromUtf16(
                                           u"a\xD800"
                                           u"b")
                                    << QByteArray("a?b");
    // No unit follows the surrogate, so looking for its partner must stop at the end of the text.
    QTest::newRow("lone surrogate last") << QString::fromUtf16(u"ab\xD800") << QByteArray("ab?");
    QTest::newRow("empty") << QString() << QByteArray("");
  }

  void codePage1250() {
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    verinfo::BlockContents contents;
    contents.translation = {0x0415, 0x04E2};
    // The second string follows texts of varying length, so reading it shows that the next node is
    // found whatever padding comes between.
    contents.strings = {{u"Comments", text.toStdU16String()}, {u"ProductName", u"Tovik"}};
    const std::vector<uint8_t> block = verinfo::BuildVersionBlock(contents);
    const auto value = verinfo::QueryVersionString(block, "\\StringFileInfo\\041504E2\\Comments");
    QVERIFY(value);
    QCOMPARE(QByteArray::fromStdString(*value), expected);
    QCOMPARE(verinfo::QueryVersionString(block, "\\StringFileInfo\\041504E2\\ProductName"),
             std::optional<std::string>("Tovik"));
  }

  // A dot separates if there is one, otherwise a comma. Up to three parts are cut from the front
  // and the remainder goes to Build: "3.1.0" gives 3 and 1, then "0" has no separator left, so
  // Release stays empty and Build is 0. With no separator at all, the four parts are the
  // placeholder.
  void splitFileVersion_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("parts");
    const QString none = QString::fromLatin1(kInfoNotAvailable.data(), kInfoNotAvailable.size());
    QTest::newRow("3.1.0.22") << "3.1.0.22" << QStringList{"3", "1", "0", "22"};
    QTest::newRow("commas keep spaces") << "1, 0, 0, 5" << QStringList{"1", " 0", " 0", " 5"};
    QTest::newRow("3.1.0") << "3.1.0" << QStringList{"3", "1", "", "0"};
    QTest::newRow("3.1") << "3.1" << QStringList{"3", "", "", "1"};
    QTest::newRow("build takes the rest") << "1.2.3.4.5" << QStringList{"1", "2", "3", "4.5"};
    QTest::newRow("no separator") << "7" << QStringList{none, none, none, none};
    QTest::newRow("empty") << "" << QStringList{none, none, none, none};
    QTest::newRow("dot wins over comma") << "1,2.3" << QStringList{"1,2", "", "", "3"};
    QTest::newRow("trailing dot") << "3." << QStringList{"3", "", "", ""};
    QTest::newRow("placeholder itself") << none << QStringList{none, none, none, none};
  }

  void splitFileVersion() {
    QFETCH(QString, version);
    QFETCH(QStringList, parts);
    const FileVersionParts split = SplitFileVersion(version.toStdString());
    QCOMPARE(QString::fromStdString(split.MajorVersion), parts[0]);
    QCOMPARE(QString::fromStdString(split.MinorVersion), parts[1]);
    QCOMPARE(QString::fromStdString(split.Release), parts[2]);
    QCOMPARE(QString::fromStdString(split.Build), parts[3]);
  }
};

// No window is needed, but applicationFilePath does need the core application that this creates.
QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
