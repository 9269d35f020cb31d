// The saved settings in the registry under HKEY_CURRENT_USER\<key path>\<section>, each value
// REG_SZ, through the ANSI registry functions.
#pragma once

#include "serial/core/SettingsStore.h"

namespace serial {

class RegistryStore : public SettingsStore {
 public:
  std::vector<StoredValue> Load(const std::string& keyPath, const std::string& section,
                                const std::vector<std::string>& names) override;
  bool Save(const std::string& keyPath, const std::string& section,
            const NamedTexts& values) override;
  std::string Place(const std::string& keyPath, const std::string& section) const override {
    return "HKEY_CURRENT_USER\\" + keyPath + "\\" + section;
  }
};

}  // namespace serial
