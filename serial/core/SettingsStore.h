// Where the 27 saved values live as text (QSettings on Linux, the registry on Windows).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace serial {

struct StoredValue {
  enum Kind { kMissing, kText, kUnreadable } kind = kMissing;
  std::string text;  // bytes, code page 1250
};

using NamedTexts = std::vector<std::pair<std::string, std::string>>;

// What the last Load found of a file that could not be read whole: the values it could read were
// taken, and a copy was kept (at copy; empty when none could be made) before a save replaces it.
struct StoreDamage {
  bool found = false;
  std::string copy;
};

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // One result per name, in the order asked; creates the key path when it is missing.
  virtual std::vector<StoredValue> Load(const std::string& keyPath, const std::string& section,
                                        const std::vector<std::string>& names) = 0;
  // Writes the values in order and stops at the first failure; false when one failed.
  virtual bool Save(const std::string& keyPath, const std::string& section,
                    const NamedTexts& values) = 0;
  // Where the values live, for the operator (a file, a registry key); empty when unknown.
  virtual std::string Place(const std::string&, const std::string&) const { return {}; }
  // Where the values live as a file: a damaged one is told (the registry has no such case).
  virtual StoreDamage Damage() const { return {}; }
};

}  // namespace serial
