// Saved settings kept in memory for one component: it starts empty, so a component comes up
// with its defaults and saves touch no file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "serial/core/SettingsStore.h"

namespace support {

class MemoryStore : public serial::SettingsStore {
 public:
  std::map<std::string, serial::StoredValue> values;
  std::vector<std::string> saveOrder;

  std::vector<serial::StoredValue> Load(const std::string&, const std::string&,
                                        const std::vector<std::string>& names) override {
    std::vector<serial::StoredValue> out;
    for (const auto& n : names) {
      auto it = values.find(n);
      out.push_back(it == values.end() ? serial::StoredValue{} : it->second);
    }
    return out;
  }
  bool Save(const std::string&, const std::string&, const serial::NamedTexts& v) override {
    saveOrder.clear();
    for (const auto& [name, text] : v) {
      values[name] = {serial::StoredValue::kText, text};
      saveOrder.push_back(name);
    }
    return true;
  }
};

}  // namespace support
