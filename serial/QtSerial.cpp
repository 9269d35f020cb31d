#include "serial/QtSerial.h"

#include <QSettings>
#include <QStringList>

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

}  // namespace

std::vector<StoredValue> QSettingsStore::Load(const std::string& keyPath,
                                              const std::string& section,
                                              const std::vector<std::string>& names) {
  auto settings = Open(keyPath, section);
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
