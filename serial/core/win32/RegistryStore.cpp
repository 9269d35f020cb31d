#include "serial/core/win32/RegistryStore.h"

#include <windows.h>

#include <algorithm>

namespace serial {

namespace {

class Key {
 public:
  Key() = default;
  ~Key() {
    if (h_) RegCloseKey(h_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY* Out() { return &h_; }
  HKEY get() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

bool Create(HKEY parent, const std::string& path, Key& key) {
  return RegCreateKeyExA(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                         nullptr, key.Out(), nullptr) == ERROR_SUCCESS;
}

StoredValue Query(HKEY key, const std::string& name) {
  DWORD type = 0, size = 0;
  LONG e = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
  if (e == ERROR_FILE_NOT_FOUND) return {};
  if (e != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
    return {StoredValue::kUnreadable, {}};
  std::string text(size, '\0');
  // The value may change between the two calls; a grown one is read again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    size = DWORD(text.size());
    e = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                         &size);
    if (e == ERROR_MORE_DATA) {
      text.resize(size);
      continue;
    }
    if (e != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) break;
    // The text ends at its first zero byte; a value stored without one ends with its data.
    text.resize(size);
    text.resize(std::min(text.find('\0'), text.size()));
    return {StoredValue::kText, text};
  }
  return {StoredValue::kUnreadable, {}};
}

}  // namespace

std::vector<StoredValue> RegistryStore::Load(const std::string& keyPath, const std::string& section,
                                             const std::vector<std::string>& names) {
  std::vector<StoredValue> out(names.size());
  Key path, values;
  // The key path is made when it is missing, the section is not.
  if (!Create(HKEY_CURRENT_USER, keyPath, path) ||
      RegOpenKeyExA(path.get(), section.c_str(), 0, KEY_READ, values.Out()) != ERROR_SUCCESS)
    return out;
  for (size_t i = 0; i < names.size(); ++i) out[i] = Query(values.get(), names[i]);
  return out;
}

bool RegistryStore::Save(const std::string& keyPath, const std::string& section,
                         const NamedTexts& values) {
  Key path, key;
  if (!Create(HKEY_CURRENT_USER, keyPath, path) || !Create(path.get(), section, key)) return false;
  for (const auto& [name, text] : values) {
    // REG_SZ: the characters and one zero byte.
    if (RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(text.c_str()),
                       DWORD(text.size() + 1)) != ERROR_SUCCESS)
      return false;
  }
  return true;
}

}  // namespace serial
