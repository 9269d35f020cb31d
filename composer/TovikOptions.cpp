/*
 * Reads the argument list once, from left to right, into a TovikOptions, and stops at the first
 * argument it cannot accept. Faults are not thrown: their text is left in the error field, and the
 * caller has to look there before it uses anything else in the result. Rules that tie one option
 * to another are checked after the loop, so the options may come in whatever order. The repeat's
 * value has a parser of its own, which answers with an empty optional for text it refuses.
 */
#include "composer/TovikOptions.h"

#include "common/CommandLine.h"
#include "common/IntegerText.h"
#include "composer/RepeatSchedule.h"
#include "serial/core/PortName.h"

namespace {

constexpr uint32_t kMaxRepeatCount = 1'000'000;

// What --exit waits for: something started here that ends by itself.
bool EndsByItself(const TovikOptions& options) {
  // A repeat given as "500" has count 0 and goes on until stopped, so there is no end to wait for;
  // "500x20" has one.
  return (options.repeat && options.repeat->count > 0) || options.run;
}

}  // namespace

// "500x20" splits at index 3 into "500" and "20" and gives {500, 20}; "500" alone gives {500, 0}.
// "500x" and "500x0" are both refused, so count 0 comes only from leaving the count out.
std::optional<RepeatPlan> ParseRepeatPlan(const std::string& text) {
  const std::size_t x = text.find_first_of("xX");
  // Without an "x" the position is npos, and substr then takes the whole text as the interval.
  const std::string interval = text.substr(0, x);
  // Decimal digits only: "0x10" is no interval.
  if (interval.empty() || interval.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const std::optional<int64_t> ms =
      ReadInteger(interval, {RepeatSchedule::kMinIntervalMs, RepeatSchedule::kMaxIntervalMs});
  if (!ms) return std::nullopt;
  RepeatPlan plan{uint32_t(*ms), 0};
  if (x == std::string::npos) return plan;
  const std::string count = text.substr(x + 1);
  // The split is at the first "x" only, so "5x6x7" leaves "6x7" here and is refused, as are signs
  // and spaces.
  if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const std::optional<int64_t> n = ReadInteger(count, {1, kMaxRepeatCount});
  if (!n) return std::nullopt;
  plan.count = uint32_t(*n);
  return plan;
}

TovikOptions ParseTovikOptions(const std::vector<std::string>& args) {
  TovikOptions options;
  CommandLine line(args);
  while (line.Next()) {
    const std::string name = line.Name();
    if (name == "--help" || name == "--version" || name == "--exit" || name == "--run") {
      if (line.HasInlineValue()) {
        options.error = NoValueTaken(name);
        return options;
      }
      (name == "--help"      ? options.help
       : name == "--version" ? options.version
       : name == "--run"     ? options.run
                             : options.exitWhenDone) = true;
    } else if (name == "--port") {
      const std::optional<std::string> value = line.Value();
      if (!value || !serial::UsablePortName(*value)) {
        options.error = value ? BlankValue(name) : MissingValue(name);
        return options;
      }
      options.port = *value;
    } else if (name == "--log" || name == "--capture" || name == "--sequence") {
      const std::optional<std::string> value = line.Value();
      // An empty file name counts as a missing value, while for --port an unusable name gets a
      // message different from a missing one.
      if (!value || value->empty()) {
        options.error = MissingValue(name);
        return options;
      }
      (name == "--log"       ? options.log
       : name == "--capture" ? options.capture
                             : options.sequence) = *value;
    } else if (name == "--repeat") {
      const std::optional<std::string> value = line.Value();
      if (!value) {
        options.error = MissingValue(name);
        return options;
      }
      options.repeat = ParseRepeatPlan(*value);
      if (!options.repeat) {
        options.error = BadValue(name, *value);
        return options;
      }
    } else {
      options.error = UnknownOption(name);
      return options;
    }
  }
  // Help and version skip the checks below, so "--help --run" still prints the help. An unknown
  // option anywhere on the line has already returned its error by now.
  if (options.help || options.version) return options;
  // Only the first broken rule is told: --run with --repeat but without --sequence complains of
  // the sequence.
  if (options.run && !options.sequence)
    options.error = "opcja --run wymaga sekwencji (--sequence PLIK)";
  else if (options.run && options.repeat)
    options.error = "opcji --run i --repeat nie można podać razem: oba wysyłają przez ten sam port";
  else if (options.exitWhenDone && !EndsByItself(options))
    options.error =
        "opcja --exit wymaga powtarzania z liczbą wysyłek (--repeat MSxLICZBA) albo przebiegu "
        "sekwencji (--run)";
  return options;
}

// The limits and exit codes in this text are typed by hand, so a change to RepeatSchedule's range
// or to ExitStatus has to be repeated here.
std::string TovikHelpText() {
  return std::string(R"(Użycie: tovik [opcje]

Tovik wysyła ramki do wyświetlaczy LED ZTR/ZTB przez port szeregowy i pokazuje w oknie
terminala wszystko, co wysłał i odebrał.

)") + kHelpPort +
         R"(  --log PLIK        od startu dopisuj do pliku wszystko, co pokazuje terminal (UTF-8, czas
                    z milisekundami); istniejący plik nie jest zastępowany
  --capture PLIK    od startu dopisuj do pliku same odebrane bajty, bez formatowania
  --repeat MS[xN]   od startu wysyłaj ramkę z okna co MS milisekund (10 do 3600000), N razy
                    albo do zatrzymania
  --sequence PLIK   od startu wczytaj sekwencję z pliku do okna „Testy” (krok w wierszu:
                    czas w ms, spacja, pakiet jak w polu danych, np. 500 $020100001234$03)
  --run             od startu uruchom wczytaną sekwencję; wymaga --sequence, nie razem
                    z --repeat
  --exit            zakończ program, gdy skończy się powtarzanie z liczbą wysyłek albo przebieg
                    sekwencji; na wyjściu jeden wiersz podsumowania
  --version         wypisz wersję programu
  --help            ten opis

Kod wyjścia: 0 wszystko wysłane, 1 nie zapisano ustawień, 2 błąd w wierszu poleceń
albo pliku sekwencji, 3 powtarzanie lub przebieg skończył się z niewysłanymi ramkami
(albo, gdy czekano na odpowiedzi, bez odpowiedzi).

)" + kHelpWithoutHardware;
}
