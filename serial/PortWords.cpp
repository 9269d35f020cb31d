#include "serial/PortWords.h"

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
  if (!portName.empty() && portName[0] != '/' && path.compare(0, dev.size(), dev) == 0)
    return path.substr(dev.size());
  return path;
}

// What the port waits for while another device holds its name.
std::string OtherDeviceWords(const TSerialPort& port) {
  if (port.OtherDevice().kind == DeviceId::Kind::kAbsent) return {};
  return "; na " + port.CommPort() +
         " jest teraz inne urzadzenie: " + DeviceWords(port.OtherDevice()) + "; czekam na " +
         DeviceWords(port.RecordedDevice());
}

constexpr const char* kPtyGone =
    "numer pseudoterminala nie wraca, dostanie go kolejny program; zamiast niego podaj nazwe "
    "dowiazania (socat pty,link=NAZWA albo linia tovik-display)";

// What a port not opened waits for: its device, or its holder's letting go.
std::string WaitWords(const serial::OpenFailure& why) {
  return why.fault == serial::OpenFault::kBusy ? "; czekam, a\xBF zostanie zwolniony"
                                               : "; czekam na urzadzenie";
}

std::string StateWords(const TSerialPort& port) {
  switch (port.State()) {
    case PortState::kOpen:
      return "otwarty";
    case PortState::kClosed:
      return "zamkniety";
    case PortState::kLost:
      if (!port.Watching()) return std::string("utracony; ") + kPtyGone;
      return "utracony, czekam na powrot urzadzenia" + OtherDeviceWords(port);
    case PortState::kNotOpened:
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

std::string FlowText(Flow flowControl) {
  const FlowName* flow = NameOf(kFlowNames, flowControl);
  if (!flow) return " przeplyw " + std::to_string(flowControl.Bits());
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

std::string ShortSettings(const TSerialPort& port) {
  return ShortSettings(port.BaudRate(), port.DataBits(), port.ParityType(), port.StopBits(),
                       port.FlowControl());
}

std::string DeviceWords(const DeviceId& id) {
  std::string what;
  switch (id.kind) {
    case DeviceId::Kind::kAbsent:
      return "nic";
    case DeviceId::Kind::kUnknown:
      what = "urzadzenie nieznane";
      break;
    case DeviceId::Kind::kPty:
      what = "pseudoterminal " + id.path;
      break;
    case DeviceId::Kind::kUsb:
      what = "adapter USB " + id.usb.vendor + ":" + id.usb.product +
             (id.usb.serial.empty() ? " w gniezdzie " + id.usb.hubPath : " nr " + id.usb.serial) +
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
  return id.link ? "dowiazanie uzytkownika " + id.linkOwnerName + " -> " + what : what;
}

std::string FailureWords(const OpenFailure& f) {
  switch (f.fault) {
    case OpenFault::kNone:
      return {};
    case OpenFault::kNoDevice:
      return NoDeviceWords(f.path);
    case OpenFault::kPermission:
      return "brak dostepu do " +
             (f.folder.empty() ? f.path : "folderu " + f.folder + " na drodze do " + f.path) +
             " (wlasciciel " + f.owner + ", grupa " + f.group + "); " +
             (f.groupMayUse
                  ? "dostep daje przynaleznosc do grupy " + f.group + " (sudo adduser uzytkownik " +
                        f.group + ", potem ponowne logowanie)"
              : f.folder.empty() ? "otworzyc go moze tylko jego wlasciciel " + f.owner
                                 : "wejsc do niego moze tylko jego wlasciciel " + f.owner);
    case OpenFault::kBusy:
      return f.holder.empty()
                 ? "port zajety przez inny program"
                 : "port zajety przez program " + f.holder + " (PID " + Number(f.holderPid) + ")";
    case OpenFault::kDeniedOrBusy:
      return "port zajety przez inny program lub brak do niego dostepu";
    case OpenFault::kNotSerial:
      return DeviceWords(f.path) + " nie jest linia szeregowa";
    case OpenFault::kOtherDevice:
      return "na " + f.path + " jest inne urzadzenie";
    case OpenFault::kPtyNumber:
      return "numer pseudoterminala z zapisanych ustawien nie jest otwierany przy starcie (nalezy "
             "juz pewnie do innego programu); otworzy go --port albo \"OK\" w ustawieniach";
    case OpenFault::kOther:
      return "blad otwarcia " + DeviceWords(f.path) + " (kod " + Number(f.code) + ")";
  }
  return {};
}

namespace {

// A refused part as the request holds it, named by the table of its codes: the number as the
// settings dialog's item writes it (a comma in 1,5).
std::string StopBitsWords(StopBits code) {
  const StopBitsName* name = NameOf(kStopBitsNames, code);
  if (!name) return "bity stopu o kodzie " + Number(int(code));
  const std::string number(name->item.substr(0, name->item.find(' ')));
  if (number.find(',') != std::string::npos) return number + " bitu stopu";
  return number + (number == "1" ? " bit stopu" : " bity stopu");
}

std::string FlowWords(Flow code) {
  const FlowName* name = NameOf(kFlowNames, code);
  return "sterowanie przeplywem " + (name ? std::string(name->item) : Number(code.Bits()));
}

}  // namespace

std::string RefusalWords(const TSerialPort& port, Refused refused) {
  std::string parts;
  auto name = [&](Refused part, const std::string& words) {
    if (!Has(refused, part)) return;
    parts += (parts.empty() ? "" : ", ") + words;
  };
  name(Refused::kDataBits, Number(port.DataBits()) + " bity danych");
  name(Refused::kStopBits, StopBitsWords(port.StopBits()));
  name(Refused::kFlow, FlowWords(port.FlowControl()));
  name(Refused::kBaudRate, "predkosc " + Number(port.BaudRate()));
  std::string out;
  if (!parts.empty())
    out = std::string(parts.find(", ") == std::string::npos ? "odrzucone ustawienie: "
                                                            : "odrzucone ustawienia: ") +
          parts + " (" + kSystemName + " tego nie potrafi)";
  if (Has(refused, Refused::kByDriver))
    out += (out.empty() ? "" : "; ") + std::string("sterownik odrzucil ustawienia ") +
           ShortSettings(port);
  if (out.empty()) return {};
  return out + "; linia zostaje przy poprzednich";
}

namespace {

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
  if (RateOff(asked.baudRate, carried->baudRate))
    out += " zamiast " + std::to_string(asked.baudRate);
  out += ' ' + FrameText(*carried);
  if (!port.NoFraming() && FrameOff(asked, *carried)) out += " zamiast " + FrameText(asked);
  return out + FlowText(carried->flowControl);
}

// On a line without framing, the frame asked that it does not carry; empty otherwise. Not a
// refusal: nothing on the far end can tell.
std::string FramingNote(const TSerialPort& port) {
  const LineSettings asked = Asked(port);
  if (!port.CarriedLine() || port.Refusal() != Refused::kNone ||
      !FramingMoot(asked, port.NoFraming()))
    return {};
  // Code page 1250: \xF3 o with acute, \x9C s with acute.
  return "pseudoterminal nie przenosi bit\xF3w danych, parzysto\x9C"
         "ci ani bit\xF3w stopu (" +
         FrameText(asked) + " nie ma na nim znaczenia)";
}

std::string WithNote(const std::string& words, const TSerialPort& port) {
  const std::string note = FramingNote(port);
  return note.empty() ? words : words + "; " + note;
}

}  // namespace

std::string StatusWords(const TSerialPort& port) {
  const std::string settings =
      port.State() == PortState::kOpen ? OpenLineSettings(port) : ShortSettings(port);
  std::string name = port.CommPort();
  if (port.State() == PortState::kOpen && !port.MovedTo().empty())
    name += " -> " + AsGiven(name, port.MovedTo());
  std::string out = "Port " + name + "   " + settings + "   " + StateWords(port);
  if (port.State() == PortState::kOpen && port.Refusal() != Refused::kNone)
    out += "   |   " + RefusalWords(port, port.Refusal());
  if (port.State() == PortState::kOpen && !FramingNote(port).empty())
    out += "   |   " + FramingNote(port);
  if (port.State() == PortState::kOpen) {
    for (ControlLine line : {ControlLine::kDtr, ControlLine::kRts})
      if (port.ControlRefused(line))
        out += std::string("   |   ") + ControlLineName(line) + ": brak tej linii sterujacej";
  }
  return out;
}

std::string EventWords(const TSerialPort& port, const PortEvent& e) {
  const std::string& name = port.CommPort();
  switch (e.kind) {
    case PortEvent::kOpened:
      return WithNote("otwarty " + name + " " + OpenLineSettings(port), port);
    case PortEvent::kReturned:
      if (!port.MovedTo().empty())
        return WithNote("urzadzenie jest pod inna nazwa, otwarty " + name + " -> " +
                            AsGiven(name, port.MovedTo()) + " " + OpenLineSettings(port) +
                            " (zapisana nazwa zostaje " + name + ")",
                        port);
      return WithNote("urzadzenie jest, otwarty " + name + " " + OpenLineSettings(port), port);
    case PortEvent::kClosed:
      return "zamkniety " + name;
    case PortEvent::kOpenFailed:
      return "nie otwarty " + name + ": " + FailureWords(e.failure) +
             (port.Watching() ? WaitWords(e.failure) : "");
    case PortEvent::kRefused:
      return RefusalWords(port, e.refused);
    case PortEvent::kAccepted:
      return WithNote("ustawienia przyjete, linia pracuje z " + OpenLineSettings(port), port);
    case PortEvent::kCarriedOtherwise:
      return WithNote("linia pracuje z " + OpenLineSettings(port), port);
    case PortEvent::kLost:
      if (!port.Watching()) return "utracony " + name + " (urzadzenie zniklo); " + kPtyGone;
      return "utracony " + name + " (urzadzenie zniklo); czekam na jego powrot";
    case PortEvent::kOtherDevice:
      return "nie otwarty " + name +
             ": jest na nim teraz inne urzadzenie: " + DeviceWords(e.found) + "; czekam na " +
             DeviceWords(e.awaited);
    case PortEvent::kWriteFailed:
      return "wysylanie [" + Number(e.sendTag) + "] nie powiodlo sie: wyszlo " +
             Number(int64_t(e.sent)) + " z " + Number(int64_t(e.total)) + " bajtow";
    case PortEvent::kWriteTimedOut:
      return "wysylanie [" + Number(e.sendTag) + "] przekroczylo czas: wyszlo " +
             Number(int64_t(e.sent)) + " z " + Number(int64_t(e.total)) + " bajtow";
    case PortEvent::kControlRefused:
      return std::string(ControlLineName(e.control)) + ": " + name +
             " nie ma tej linii sterujacej; stan zapamietany";
    case PortEvent::kBreakEnded:
      return "koniec przerwania (break) na " + name;
    case PortEvent::kModemChanged:
      return {};  // the lamps show it
  }
  return {};
}

std::string SaveFailedWords(const std::string& place) {
  return "nie zapisano ustawien portu" + (place.empty() ? std::string() : " w " + place) +
         " (zapis odrzucony: tylko do odczytu albo brak miejsca na dysku); zostaja ustawienia "
         "zapisane wczesniej";
}

std::string DamagedSettingsWords(const std::string& place, const std::string& copy) {
  const std::string kept = copy.empty() ? "jego kopii nie uda\xB3o si\xEA zachowa\xE6"
                                        : "jego kopia zosta\xB3\x61 zachowana jako " + copy;
  return "plik ustawie\xF1 " + place +
         " by\xB3 uszkodzony: wczytano z niego to, co da\xB3o si\xEA odczyta\xE6; " + kept +
         ", przy zamkni\xEA\x63iu programu zostanie zast\xB9piony nowym";
}

const char* ModemLineName(ModemLine line) {
  static constexpr const char* kNames[kModemLineCount] = {"CTS", "DSR", "DCD", "RI"};
  return kNames[size_t(line)];
}

const char* ControlLineName(ControlLine line) {
  return line == ControlLine::kDtr ? "DTR" : "RTS";
}

std::string LampWords(ModemLine line, const ModemStatus& status) {
  const std::string name = ModemLineName(line);
  if (!status.known) return name + ": nieznany (linia nie podaje stanu, np. pseudoterminal)";
  return name + (status.On(line) ? ": wlaczony" : ": wylaczony");
}

std::string ModemChangeWords(ModemLine line, uint32_t changes, bool onNow) {
  const std::string name = ModemLineName(line);
  const char* now = onNow ? "wlaczony" : "wylaczony";
  if (changes == 1) return name + " " + now;
  return name + " zmienil sie " + Number(changes) + " razy, teraz " + now;
}

std::string SwitchWords(ControlLine line, bool on) {
  return std::string(ControlLineName(line)) + (on ? " wlaczony" : " wylaczony") +
         " przez operatora";
}

std::string BreakWords(uint32_t ms) {
  return "przerwanie (break) " + Number(ms) + " ms";
}

std::string OwnedByFlowWords(ControlLine line) {
  const Flow flow = line == ControlLine::kDtr ? Flow::kDsrDtr : Flow::kRtsCts;
  return std::string(ControlLineName(line)) + " prowadzi teraz sterowanie przeplywem " +
         std::string(NameOf(kFlowNames, flow)->text);
}

std::string NotSentWords(SendBlock block) {
  switch (block) {
    case SendBlock::kNone:
      return {};
    case SendBlock::kClosed:
      return " - NIE WYSLANE: port zamkniety";
    case SendBlock::kNotOpened:
      return " - NIE WYSLANE: port nie otwarty";
    case SendBlock::kLost:
      return " - NIE WYSLANE: port utracony";
    case SendBlock::kWriting:
      return " - NIE WYSLANE: poprzednie wysylanie trwa";
  }
  return {};
}

std::string PortListUnreadableWords(long code) {
  return "Nie mozna odczytac listy portow z rejestru (kod " + Number(code) + ")";
}

}  // namespace serial
