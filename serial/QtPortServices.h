// What QtSerialPort hands the port component besides its devices: the clock, the hand-off to
// the GUI thread and the settings store (the registry on Windows, QSettings elsewhere).
#pragma once

#include <QObject>

#include "serial/core/Clock.h"
#include "serial/core/HandOff.h"
#include "serial/core/SettingsStore.h"
#ifdef _WIN32
#include "serial/core/win32/RegistryStore.h"
#endif

namespace serial::qt {

// Posts to an object living on the GUI thread, so the function runs in that thread's event
// processing, also inside modal dialogs and message boxes, never before the loop runs.
class GuiHandOff : public HandOff {
 public:
  void Post(std::function<void()> fn) override;

 private:
  QObject receiver_;
};

// QSettings(NativeFormat, UserScope, organisation, application): the key path "Software\X"
// names the organisation X and the section the application; the file is replaced whole.
class QSettingsStore : public SettingsStore {
 public:
  std::vector<StoredValue> Load(const std::string& keyPath, const std::string& section,
                                const std::vector<std::string>& names) override;
  bool Save(const std::string& keyPath, const std::string& section,
            const NamedTexts& values) override;
  std::string Place(const std::string& keyPath, const std::string& section) const override;
  StoreDamage Damage() const override { return damage_; }

 private:
  StoreDamage damage_;
};

// On Windows the registry functions write the REG_SZ texts themselves; that store is Qt-free
// and tested under Wine.
#ifdef _WIN32
using SystemSettingsStore = RegistryStore;
#else
using SystemSettingsStore = QSettingsStore;
#endif

// The three services TSerialPort is built on, made before it and gone after it.
struct PortServices {
  SteadyClock clock;
  GuiHandOff handOff;
  SystemSettingsStore store;
};

}  // namespace serial::qt
