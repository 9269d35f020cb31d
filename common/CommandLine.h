// Reading a program's arguments: "--name value" or "--name=value", options only.
#pragma once

#include "common/HexDigits.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class CommandLine {
 public:
  explicit CommandLine(std::vector<std::string> args) : args_(std::move(args)) {}

  // Steps to the next argument; false when there is none.
  bool Next() {
    if (next_ >= args_.size()) return false;
    const std::string& arg = args_[next_++];
    const std::size_t eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name_ = arg.substr(0, eq);
      inlineValue_ = arg.substr(eq + 1);
    } else {
      name_ = arg;
      inlineValue_.reset();
    }
    return true;
  }

  // The argument as given, without an "=value" part.
  const std::string& Name() const { return name_; }

  // The option's value: what follows "=", else the next argument; empty when there is none.
  std::optional<std::string> Value() {
    if (inlineValue_) return std::exchange(inlineValue_, std::nullopt);
    if (next_ >= args_.size()) return std::nullopt;
    return args_[next_++];
  }

  // A value given to an option that takes none.
  bool HasInlineValue() const { return inlineValue_.has_value(); }

 private:
  std::vector<std::string> args_;
  std::size_t next_ = 0;
  std::string name_;
  std::optional<std::string> inlineValue_;
};

// An argument as a message shows it: a control character would split the line or reach the
// terminal as a command, so it is written \xNN, and a backslash \\.
inline std::string ShownArgument(const std::string& arg) {
  std::string out;
  for (const char c : arg) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\')
      out += "\\\\";
    else if (u < 0x20 || u == 0x7F)
      out += "\\x" + HexByteText(u);
    else
      out += c;
  }
  return out;
}

// What is wrong with a command line, in the programs' words (UTF-8).
inline std::string UnknownOption(const std::string& name) {
  return "nieznana opcja \"" + ShownArgument(name) + "\" (lista opcji: --help)";
}
inline std::string MissingValue(const std::string& name) {
  return "opcja " + name + " wymaga wartości";
}
inline std::string BlankValue(const std::string& name) {
  return "opcja " + name + " ma pustą wartość";
}
inline std::string NoValueTaken(const std::string& name) {
  return "opcja " + name + " nie przyjmuje wartości";
}
inline std::string BadValue(const std::string& name, const std::string& value) {
  return "zła wartość opcji " + name + ": \"" + ShownArgument(value) + "\" (lista opcji: --help)";
}

// argv without the program's name.
inline std::vector<std::string> Arguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}
