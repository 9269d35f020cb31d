#include "serial/QtSerial.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>

#include "common/QtText.h"
#include "serial/QtPortServices.h"
#include "serial/core/Device.h"

namespace serial::qt {

void GuiHandOff::Post(std::function<void()> fn) {
  QMetaObject::invokeMethod(&receiver_, std::move(fn), Qt::QueuedConnection);
}

namespace {

std::unique_ptr<QSettings> Open(const std::string& keyPath, const std::string& section) {
  std::string organisation = keyPath.substr(keyPath.rfind('\\') + 1);
  auto s = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       FromCp1250(organisation), FromCp1250(section));
  s->setFallbacksEnabled(false);
  s->setAtomicSyncRequired(true);
  return s;
}

// Whether the file reads whole. Read from a copy of its own: QSettings keeps a file once read
// and does not read it again while it stays unchanged, so only a first reading tells.
bool ReadsWhole(const QString& file) {
  if (!QFileInfo::exists(file)) return true;
  QTemporaryFile copy;
  QFile original(file);
  if (!copy.open() || !original.open(QIODevice::ReadOnly)) return true;
  copy.write(original.readAll());
  copy.close();
  return QSettings(copy.fileName(), QSettings::IniFormat).status() != QSettings::FormatError;
}

// A damaged file is kept beside it before it is replaced, the newest damaged one in place of
// any older; its name, or empty when no copy could be made.
std::string SetAside(const QString& file) {
  const QString copy = file + QStringLiteral(".bad");
  QFile::remove(copy);
  return QFile::copy(file, copy) ? ToCp1250(copy) : std::string();
}

// A damaged file's reading error would stay in status() and hide how the write went: what could
// be read goes with the values into a new file, written apart and then put in its place whole.
bool ReplaceDamaged(QSettings& damaged, const NamedTexts& values) {
  const QString file = damaged.fileName();
  SetAside(file);
  QTemporaryFile draft(file + QStringLiteral(".XXXXXX"));
  if (!draft.open()) return false;
  draft.close();
  {
    QSettings fresh(draft.fileName(), QSettings::IniFormat);
    for (const QString& key : damaged.allKeys())
      if (!key.isEmpty()) fresh.setValue(key, damaged.value(key));
    for (const auto& [name, text] : values) fresh.setValue(FromCp1250(name), FromCp1250(text));
    fresh.sync();
    if (fresh.status() != QSettings::NoError) return false;
  }
  QFile written(draft.fileName());
  QSaveFile out(file);
  if (!written.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = written.readAll();
  return out.write(bytes) == bytes.size() && out.commit();
}

}  // namespace

std::vector<StoredValue> QSettingsStore::Load(const std::string& keyPath,
                                              const std::string& section,
                                              const std::vector<std::string>& names) {
  auto settings = Open(keyPath, section);
  damage_ = {};
  if (!ReadsWhole(settings->fileName())) damage_ = {true, SetAside(settings->fileName())};
  std::vector<StoredValue> out;
  for (const std::string& name : names) {
    QVariant v = settings->value(FromCp1250(name));
    StoredValue r;
    switch (v.typeId()) {
      case QMetaType::UnknownType:
        break;
      case QMetaType::QString:
        r = {StoredValue::kText, ToCp1250(v.toString())};
        break;
      case QMetaType::QByteArray:
        r = {StoredValue::kText, v.toByteArray().toStdString()};
        break;
      // An unquoted text holding commas comes back as a list.
      case QMetaType::QStringList:
        r = {StoredValue::kText, ToCp1250(v.toStringList().join(QLatin1Char(',')))};
        break;
      default:
        r.kind = StoredValue::kUnreadable;
        break;
    }
    out.push_back(std::move(r));
  }
  return out;
}

bool QSettingsStore::Save(const std::string& keyPath, const std::string& section,
                          const NamedTexts& values) {
  auto settings = Open(keyPath, section);
  if (!ReadsWhole(settings->fileName())) return ReplaceDamaged(*settings, values);
  for (const auto& [name, text] : values) settings->setValue(FromCp1250(name), FromCp1250(text));
  settings->sync();
  return settings->status() == QSettings::NoError;
}

std::string QSettingsStore::Place(const std::string& keyPath, const std::string& section) const {
  return ToCp1250(Open(keyPath, section)->fileName());
}

PortServicesHolder::PortServicesHolder() : services(std::make_unique<PortServices>()) {}
PortServicesHolder::~PortServicesHolder() = default;

}  // namespace serial::qt

QtSerialPort::QtSerialPort()
    : TSerialPort(serial::MakeSystemDeviceFactory(), services->clock, services->handOff,
                  services->store) {}

serial::Clock& QtSerialPort::ComponentClock() {
  return services->clock;
}

// The worker uses the services: it ends before they go.
QtSerialPort::~QtSerialPort() {
  Shutdown();
}
