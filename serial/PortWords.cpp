/*
 * Words the port's settings, state, events and failures in Polish for the operator, as code page
 * 1250 text. StatusWords describes the port as it stands and EventWords a single event; both draw
 * on the same helpers for settings, failures and waiting, so the two phrase things alike. Nothing
 * is stored: settings are read from the port at the moment of the call, so an event worded late
 * shows the settings of that later moment. An empty result means there is nothing to say, and the
 * joining code tests for it before adding separators. Literals with Polish letters need the
 * _cp1250 suffix; the plain ones are ASCII, which is the same in both encodings.
 */
#include "serial/PortWords.h"

#include "common/Cp1250Literal.h"
#include "serial/PortWordsSystem.h"
#include "serial/core/CarriedLine.h"
#include "serial/core/Device.h"
#include "serial/core/SerialPort.h"

namespace serial {

namespace {

std::string Number(int64_t v) {
  return std::to_string(v);
}

// A name for a device path as the operator gave the port's: "ttyUSB1" beside "ttyUSB0".
std::string AsGiven(const std::string& portName, const std::string& path) {
  const std::string dev = "/dev/";
  // A port given as "/dev/ttyUSB0" keeps the full "/dev/ttyUSB1" beside it, and so does an empty
  // name; a path outside /dev/ is never shortened.
  if (!portName.empty() && portName[0] != '/' && path.compare(0, dev.size(), dev) == 0)
    return path.substr(dev.size());
  return path;
}

// What the port waits for while another device holds its name.
std::string OtherDeviceWords(const TSerialPort& port) {
  // Absent means no other device was found under the name, so the waiting words stand alone.
  if (port.OtherDevice().kind == DeviceId::Kind::kAbsent) return {};
  return "; na " + port.CommPort() + " jest teraz inne urządzenie: "_cp1250 +
         DeviceWords(port.OtherDevice()) + "; czekam na " + DeviceWords(port.RecordedDevice());
}

// Shared by StateWords and EventWords for a lost port that is not watched, so that both give the
// same advice.
constexpr const char* kPtyGone =
    "numer pseudoterminala nie wraca, dostanie go kolejny program; zamiast niego podaj nazwę "_cp1250
    "dowiązania (socat pty,link=NAZWA albo linia tovik-display)"_cp1250;

// What a port not opened waits for: its device, or its holder's letting go.
std::string WaitWords(const serial::OpenFailure& why) {
  return why.fault == serial::OpenFault::kBusy ? "; czekam, aż zostanie zwolniony"_cp1250
                                               : "; czekam na urządzenie"_cp1250;
}

std::string StateWords(const TSerialPort& port) {
  switch (port.State()) {
    case PortState::kOpen:
      return "otwarty";
    case PortState::kClosed:
      return "zamknięty"_cp1250;
    case PortState::kLost:
      // Without watching there is no return to wait for, so the advice replaces the waiting words.
      // The std::string is needed because two character pointers cannot be added.
      if (!port.Watching()) return std::string("utracony; ") + kPtyGone;
      return "utracony, czekam na powrót urządzenia"_cp1250 + OtherDeviceWords(port);
    case PortState::kNotOpened:
      // The reason is given in any case; what is awaited is added only while the port is really
      // being watched.
      return "nie otwarty: " + FailureWords(port.Failure()) +
             (port.Watching() ? WaitWords(port.Failure()) + OtherDeviceWords(port) : "");
  }
  return {};
}

}  // namespace

namespace {

std::string FrameText(uint8_t dataBits, Parity parityType, StopBits stopBits) {
  std::string out = std::to_string(dataBits);
  const ParityName* parity = NameOf(kParityNames, parityType);
  out += parity ? parity->letter : '?';
  const StopBitsName* stop = NameOf(kStopBitsNames, stopBits);
  out += stop ? stop->text : "?";
  return out;
}

std::string FrameText(const LineSettings& line) {
  return FrameText(line.dataBits, line.parityType, line.stopBits);
}

// Brings its own leading space, so callers append it directly. A named flow with an empty text
// adds nothing, not even the space; an unknown one shows its bits as a number.
std::string FlowText(Flow flowControl) {
  const FlowName* flow = NameOf(kFlowNames, flowControl);
  if (!flow) return " przepływ "_cp1250 + std::to_string(flowControl.Bits());
  return flow->text.empty() ? std::string() : ' ' + std::string(flow->text);
}

}  // namespace

std::string ShortSettings(uint32_t baudRate, uint8_t dataBits, Parity parityType, StopBits stopBits,
                          Flow flowControl) {
  return std::to_string(baudRate) + ' ' + FrameText(dataBits, parityType, stopBits) +
         FlowText(flowControl);
}

std::string ShortSettings(const LineSettings& line) {
  return ShortSettings(line.baudRate, line.dataBits, line.parityType, line.stopBits,
                       line.flowControl);
}

// These are the settings asked for, as the port's properties hold them; OpenLineSettings tells
// what an open line carries.
std::string ShortSettings(const TSerialPort& port) {
  return ShortSettings(port.BaudRate(), port.DataBits(), port.ParityType(), port.StopBits(),
                       port.FlowControl());
}

std::string DeviceWords(const DeviceId& id) {
  std::string what;
  switch (id.kind) {
    case DeviceId::Kind::kAbsent:
      // Returns at once, so a link that leads to no device reads as "nic" without the link's
      // owner.
      return "nic";
    case DeviceId::Kind::kUnknown:
      what = "urządzenie nieznane"_cp1250;
      break;
    case DeviceId::Kind::kPty:
      what = "pseudoterminal " + id.path;
      break;
    case DeviceId::Kind::kUsb:
      // An adapter with no serial number is told apart by the socket it sits in. Interface and
      // port number separate the lines of one adapter that has several.
      what = "adapter USB " + id.usb.vendor + ":" + id.usb.product +
             (id.usb.serial.empty() ? " w gnieździe "_cp1250 + id.usb.hubPath
                                    : " nr " + id.usb.serial) +
             ", interfejs " + id.usb.interfaceNumber +
             (id.usb.portNumber.empty() ? "" : ", port " + id.usb.portNumber) + " (" + id.path +
             ")";
      break;
    case DeviceId::Kind::kLine:
      what = "linia szeregowa " + id.path + (id.instance.empty() ? "" : " (" + id.instance + ")");
      break;
    case DeviceId::Kind::kOther:
      what = id.path + " (nie linia szeregowa)";
      break;
  }
  // For a link, the kind above described the target; the owner's name goes in front, with an arrow
  // to that description.
  return id.link ? "dowiązanie użytkownika "_cp1250 + id.linkOwnerName + " -> " + what : what;
}

std::string FailureWords(const OpenFailure& f) {
  switch (f.fault) {
    case OpenFault::kNone:
      return {};
    case OpenFault::kNoDevice:
      return NoDeviceWords(f.path);
    case OpenFault::kPermission:
      // A non-empty folder means that a folder on the way bars access, not the device itself, and
      // its owner and group are the ones named. For "/dev/ttyUSB0" of root and dialout with
      // groupMayUse set, the advice is to join dialout; without it, only the owner is named as
      // able to open the device or enter the folder.
      return "brak dostępu do "_cp1250 +
             (f.folder.empty() ? f.path : "folderu " + f.folder + " na drodze do " + f.path) +
             " (właściciel "_cp1250 + f.owner + ", grupa " + f.group + "); " +
             (f.groupMayUse
                  ? "dostęp daje przynależność do grupy "_cp1250 + f.group +
                        " (sudo adduser użytkownik "_cp1250 + f.group + ", potem ponowne logowanie)"
              : f.folder.empty() ? "otworzyć go może tylko jego właściciel "_cp1250 + f.owner
                                 : "wejść do niego może tylko jego właściciel "_cp1250 + f.owner);
    case OpenFault::kBusy:
      // The holder's name may be unknown; then the PID is left out too.
      return f.holder.empty() ? "port zajęty przez inny program"_cp1250
                              : "port zajęty przez program "_cp1250 + f.holder + " (PID " +
                                    Number(f.holderPid) + ")";
    case OpenFault::kDeniedOrBusy:
      return "port zajęty przez inny program lub brak do niego dostępu"_cp1250;
    case OpenFault::kNotSerial:
      return DeviceWords(f.path) + " nie jest linią szeregową"_cp1250;
    case OpenFault::kOtherDevice:
      return "na " + f.path + " jest inne urządzenie"_cp1250;
    case OpenFault::kPtyNumber:
      return "numer pseudoterminala z zapisanych ustawień nie jest otwierany przy starcie (należy "_cp1250
             "już pewnie do innego programu); otworzy go --port albo \"OK\" w ustawieniach"_cp1250;
    case OpenFault::kOther:
      return "błąd otwarcia "_cp1250 + DeviceWords(f.path) + ": " + SystemErrorWords(f.code);
  }
  return {};
}

namespace {

// A refused part as the request holds it, named by the table of its codes: the number as the
// settings dialog's item writes it (a comma in 1,5).
std::string StopBitsWords(StopBits code) {
  const StopBitsName* name = NameOf(kStopBitsNames, code);
  if (!name) return "bity stopu o kodzie " + Number(int(code));
  // Keeps the item's text up to its first space; with no space, find gives npos and substr takes
  // the whole item.
  const std::string number(name->item.substr(0, name->item.find(' ')));
  // Polish grammar picks the noun: "1,5 bitu stopu" for a fraction, "1 bit stopu" for one, "2 bity
  // stopu" otherwise.
  if (number.find(',') != std::string::npos) return number + " bitu stopu";
  return number + (number == "1" ? " bit stopu" : " bity stopu");
}

std::string FlowWords(Flow code) {
  const FlowName* name = NameOf(kFlowNames, code);
  return "sterowanie przepływem "_cp1250 + (name ? std::string(name->item) : Number(code.Bits()));
}

}  // namespace

// The flags say only which parts were refused; their values come from the port's properties, so
// these must still hold the refused request when this is called.
std::string RefusalWords(const TSerialPort& port, Refused refused) {
  std::string parts;
  auto name = [&](Refused part, const std::string& words) {
    // Several flags may be set at once; each adds its part, in the order of the calls below.
    if (!Has(refused, part)) return;
    parts += (parts.empty() ? "" : ", ") + words;
  };
  name(Refused::kDataBits, Number(port.DataBits()) + " bity danych");
  name(Refused::kStopBits, StopBitsWords(port.StopBits()));
  name(Refused::kFlow, FlowWords(port.FlowControl()));
  name(Refused::kBaudRate, "prędkość "_cp1250 + Number(port.BaudRate()));
  std::string out;
  // The separator ", " decides between singular and plural. The comma in "1,5" has no space after
  // it, so that value refused alone still gets the singular.
  if (!parts.empty())
    out = std::string(parts.find(", ") == std::string::npos ? "odrzucone ustawienie: "
                                                            : "odrzucone ustawienia: ") +
          parts + " (" + kSystemName + " tego nie potrafi)";
  // A refusal by the driver names no single part, so the whole request is quoted. It can stand
  // alone or follow the refused parts after "; ".
  if (Has(refused, Refused::kByDriver))
    out += (out.empty() ? "" : "; ") + std::string("sterownik odrzucił ustawienia "_cp1250) +
           ShortSettings(port);
  if (out.empty()) return {};
  return out + "; linia zostaje przy poprzednich";
}

namespace {

// Gathers the properties into one LineSettings, the form that the comparisons with the carried
// line take.
LineSettings Asked(const TSerialPort& port) {
  LineSettings asked;
  asked.baudRate = port.BaudRate();
  asked.dataBits = port.DataBits();
  asked.parityType = port.ParityType();
  asked.stopBits = port.StopBits();
  asked.flowControl = port.FlowControl();
  return asked;
}

// An open line shows what it carries, as its driver reports it, and what was asked where that
// differs ("115200 zamiast 256000 8N1"); before it took any request, what was asked, marked.
std::string OpenLineSettings(const TSerialPort& port) {
  const LineSettings* carried = port.CarriedLine();
  if (!carried) return ShortSettings(port) + " (odrzucone)";
  // Refused: the line still carries an earlier request, not the one the properties hold.
  if (port.Refusal() != Refused::kNone) return ShortSettings(*carried);
  const LineSettings asked = Asked(port);
  std::string out = std::to_string(carried->baudRate);
  // RateOff and FrameOff decide what counts as a difference; rate and frame are judged apart, so
  // either can have its own "zamiast".
  if (RateOff(asked.baudRate, carried->baudRate))
    out += " zamiast " + std::to_string(asked.baudRate);
  out += ' ' + FrameText(*carried);
  // On a line without framing a differing frame is not shown here, as FramingNote explains it
  // instead.
  if (!port.NoFraming() && FrameOff(asked, *carried)) out += " zamiast " + FrameText(asked);
  // Flow control is shown only as carried, with no "zamiast" for what was asked.
  return out + FlowText(carried->flowControl);
}

// On a line without framing, the frame asked that it does not carry; empty otherwise. Not a
// refusal: nothing on the far end can tell.
std::string FramingNote(const TSerialPort& port) {
  const LineSettings asked = Asked(port);
  // Silent until the line has taken a request, and silent after a refusal, where the refusal is
  // the thing to report.
  if (!port.CarriedLine() || port.Refusal() != Refused::kNone ||
      !FramingMoot(asked, port.NoFraming()))
    return {};
  return "pseudoterminal nie przenosi bitów danych, parzystości ani bitów stopu ("_cp1250 +
         FrameText(asked) + " nie ma na nim znaczenia)";
}

std::string WithNote(const std::string& words, const TSerialPort& port) {
  const std::string note = FramingNote(port);
  return note.empty() ? words : words + "; " + note;
}

}  // namespace

std::string StatusWords(const TSerialPort& port) {
  // Only an open line carries anything; in the other states the settings asked for are shown.
  const std::string settings =
      port.State() == PortState::kOpen ? OpenLineSettings(port) : ShortSettings(port);
  std::string name = port.CommPort();
  // A device found under another name shows both, as "ttyUSB0 -> ttyUSB1"; the port's own name
  // stays first.
  if (port.State() == PortState::kOpen && !port.MovedTo().empty())
    name += " -> " + AsGiven(name, port.MovedTo());
  std::string out = "Port " + name + "   " + settings + "   " + StateWords(port);
  if (port.State() == PortState::kOpen && port.Refusal() != Refused::kNone)
    out += "   |   " + RefusalWords(port, port.Refusal());
  // Never appears beside a refusal, since FramingNote is empty whenever the port has one.
  if (port.State() == PortState::kOpen && !FramingNote(port).empty())
    out += "   |   " + FramingNote(port);
  // The missing control lines and the refused break are independent, so an open port can show all
  // of them after one another.
  if (port.State() == PortState::kOpen) {
    for (ControlLine line : {ControlLine::kDtr, ControlLine::kRts})
      if (port.ControlRefused(line))
        out +=
            std::string("   |   ") + ControlLineName(line) + ": brak tej linii sterującej"_cp1250;
    if (port.BreakRefused()) out += "   |   przerwanie (break): brak na tej linii";
  }
  return out;
}

// Takes what belongs to the event, such as failure, refusal, counts and devices, from e, and name,
// settings and watching from the port, which must already have changed.
std::string EventWords(const TSerialPort& port, const PortEvent& e) {
  const std::string& name = port.CommPort();
  switch (e.kind) {
    case PortEvent::kOpened:
      return WithNote("otwarty " + name + " " + OpenLineSettings(port), port);
    case PortEvent::kReturned:
      // Says outright that the stored name stays, since the line now runs under a different one.
      if (!port.MovedTo().empty())
        return WithNote("urządzenie jest pod inną nazwą, otwarty "_cp1250 + name + " -> " +
                            AsGiven(name, port.MovedTo()) + " " + OpenLineSettings(port) +
                            " (zapisana nazwa zostaje " + name + ")",
                        port);
      return WithNote("urządzenie jest, otwarty "_cp1250 + name + " " + OpenLineSettings(port),
                      port);
    case PortEvent::kClosed:
      return "zamknięty "_cp1250 + name;
    case PortEvent::kOpenFailed:
      // Uses the failure in the event, not port.Failure(). Another device on the name is left to
      // its own event kind, kOtherDevice.
      return "nie otwarty " + name + ": " + FailureWords(e.failure) +
             (port.Watching() ? WaitWords(e.failure) : "");
    case PortEvent::kRefused:
      // Can be empty if none of the flags that RefusalWords knows is set.
      return RefusalWords(port, e.refused);
    case PortEvent::kAccepted:
      return WithNote("ustawienia przyjęte, linia pracuje z "_cp1250 + OpenLineSettings(port),
                      port);
    case PortEvent::kCarriedOtherwise:
      return WithNote("linia pracuje z " + OpenLineSettings(port), port);
    case PortEvent::kLost:
      // The same split as in StateWords: advice when the port is not watched, waiting words when
      // it is.
      if (!port.Watching())
        return "utracony " + name + " (urządzenie zniknęło); "_cp1250 + kPtyGone;
      return "utracony " + name + " (urządzenie zniknęło); czekam na jego powrót"_cp1250;
    case PortEvent::kOtherDevice:
      return "nie otwarty " + name + ": jest na nim teraz inne urządzenie: "_cp1250 +
             DeviceWords(e.found) + "; czekam na " + DeviceWords(e.awaited);
    case PortEvent::kWriteFailed:
      // The tag in brackets tells which send this is; sent and total show how far it got, for
      // example "12 z 40".
      return "wysyłanie ["_cp1250 + Number(e.sendTag) + "] nie powiodło się: wyszło "_cp1250 +
             Number(int64_t(e.sent)) + " z " + Number(int64_t(e.total)) + " bajtów"_cp1250;
    case PortEvent::kWriteTimedOut:
      return "wysyłanie ["_cp1250 + Number(e.sendTag) + "] przekroczyło czas: wyszło "_cp1250 +
             Number(int64_t(e.sent)) + " z " + Number(int64_t(e.total)) + " bajtów"_cp1250;
    case PortEvent::kControlRefused:
      return std::string(ControlLineName(e.control)) + ": " + name +
             " nie ma tej linii sterującej; stan zapamiętany"_cp1250;
    case PortEvent::kBreakEnded:
      return "koniec przerwania (break) na " + name;
    case PortEvent::kBreakRefused:
      return "przerwanie (break): " + name + " nie przenosi przerwania; nic nie wysłano"_cp1250;
    case PortEvent::kModemChanged:
      return {};  // the lamps show it
  }
  return {};
}

std::string SaveFailedWords(const std::string& place) {
  // With no place known the " w ..." part is dropped and the sentence still reads whole.
  return "nie zapisano ustawień portu"_cp1250 + (place.empty() ? std::string() : " w " + place) +
         " (zapis odrzucony: tylko do odczytu albo brak miejsca na dysku); zostają ustawienia "_cp1250
         "zapisane wcześniej"_cp1250;
}

std::string DamagedSettingsWords(const std::string& place, const std::string& copy) {
  // An empty copy name means that the damaged file could not be kept, and the text says so.
  const std::string kept = copy.empty() ? "jego kopii nie udało się zachować"_cp1250
                                        : "jego kopia została zachowana jako "_cp1250 + copy;
  return "plik ustawień "_cp1250 + place +
         " był uszkodzony: wczytano z niego to, co dało się odczytać; "_cp1250 + kept +
         ", przy zamknięciu programu zostanie zastąpiony nowym"_cp1250;
}

const char* ModemLineName(ModemLine line) {
  // Indexed by the enum's value, so the order here must follow ModemLine; a value of
  // kModemLineCount or more would read past the array.
  static constexpr const char* kNames[kModemLineCount] = {"CTS", "DSR", "DCD", "RI"};
  return kNames[size_t(line)];
}

const char* ControlLineName(ControlLine line) {
  return line == ControlLine::kDtr ? "DTR" : "RTS";
}

std::string LampWords(ModemLine line, const ModemStatus& status) {
  const std::string name = ModemLineName(line);
  // Tested before On: an unknown status must not read as a line that is off.
  if (!status.known) return name + ": nieznany (linia nie podaje stanu, np. pseudoterminal)";
  return name + (status.On(line) ? ": włączony"_cp1250 : ": wyłączony"_cp1250);
}

std::string ModemChangeWords(ModemLine line, uint32_t changes, bool onNow) {
  const std::string name = ModemLineName(line);
  const char* now = onNow ? "włączony"_cp1250 : "wyłączony"_cp1250;
  // A single change needs only the new state. Three changes ending on give "CTS zmienił się 3
  // razy, teraz włączony"; with an even count the line is back where it began, and only the count
  // shows that it moved.
  if (changes == 1) return name + " " + now;
  return name + " zmienił się "_cp1250 + Number(changes) + " razy, teraz " + now;
}

std::string SwitchWords(ControlLine line, bool on) {
  return std::string(ControlLineName(line)) + (on ? " włączony"_cp1250 : " wyłączony"_cp1250) +
         " przez operatora";
}

std::string BreakWords(uint32_t ms) {
  return "przerwanie (break) " + Number(ms) + " ms";
}

std::string OwnedByFlowWords(ControlLine line) {
  // DTR belongs to the DSR/DTR handshake and RTS to RTS/CTS. Both codes must stay in kFlowNames,
  // because the entry found is used without a test.
  const Flow flow = line == ControlLine::kDtr ? Flow::kDsrDtr : Flow::kRtsCts;
  return std::string(ControlLineName(line)) + " prowadzi teraz sterowanie przepływem "_cp1250 +
         std::string(NameOf(kFlowNames, flow)->text);
}

// Each text opens with " - " so that it can follow the words of a send directly; kNone is empty,
// so it can be appended without a condition.
std::string NotSentWords(SendBlock block) {
  switch (block) {
    case SendBlock::kNone:
      return {};
    case SendBlock::kClosed:
      return " - NIE WYSŁANE: port zamknięty"_cp1250;
    case SendBlock::kNotOpened:
      return " - NIE WYSŁANE: port nie otwarty"_cp1250;
    case SendBlock::kLost:
      return " - NIE WYSŁANE: port utracony"_cp1250;
    case SendBlock::kWriting:
      return " - NIE WYSŁANE: poprzednie wysyłanie trwa"_cp1250;
  }
  return {};
}

std::string PortListUnreadableWords(long code) {
  return "Nie można odczytać listy portów z rejestru (kod "_cp1250 + Number(code) + ")";
}

}  // namespace serial
