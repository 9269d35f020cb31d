#include "composer/TovikOptions.h"

#include "common/CommandLine.h"
#include "serial/core/PortName.h"

TovikOptions ParseTovikOptions(const std::vector<std::string>& args) {
  TovikOptions options;
  CommandLine line(args);
  while (line.Next()) {
    const std::string name = line.Name();
    if (name == "--help" || name == "--version") {
      if (line.HasInlineValue()) {
        options.error = NoValueTaken(name);
        return options;
      }
      (name == "--help" ? options.help : options.version) = true;
    } else if (name == "--port") {
      const std::optional<std::string> value = line.Value();
      if (!value || !serial::UsablePortName(*value)) {
        options.error = value ? BlankValue(name) : MissingValue(name);
        return options;
      }
      options.port = *value;
    } else {
      options.error = UnknownOption(name);
      return options;
    }
  }
  return options;
}

std::string TovikHelpText() {
  return std::string(R"(Użycie: tovik [opcje]

Tovik wysyła ramki do wyświetlaczy LED ZTR/ZTB przez port szeregowy i pokazuje w oknie
terminala wszystko, co wysłał i odebrał.

)") + kHelpPort +
         R"(  --version      wypisz wersję programu
  --help         ten opis

)" + kHelpWithoutHardware;
}
