// The main window: the frame composer.
#pragma once

#include "composer/RepeatSchedule.h"
#include "composer/Testy.h"
#include "composer/TypingLimit.h"
#include "help/CEVersionInfo.h"
#include "serial/QtSerial.h"
#include "ui_ZTRTp.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QTimer;
class RecordSink;
class TSerialBasicDLG;

// What the main window writes to and opens. Whoever makes the main window makes these first and
// keeps them until it is gone.
struct TForm1Parts {
  RecordSink& records;        // the terminal's records and port lines
  QWidget& terminal;          // "Terminal" shows it
  QWidget& help;              // "Pomoc" shows it
  TSerialBasicDLG& settings;  // "Ustawienia" runs it
};

class TForm1 : public QWidget, public Ui::TForm1, public TestyHost {
  Q_OBJECT

 public:
  // startPort: opened instead of the saved port, for this run only.
  explicit TForm1(const TForm1Parts& parts, std::optional<std::string> startPort = std::nullopt);
  ~TForm1() override;

  std::unique_ptr<QtSerialPort> SerialPort1;
  QTimer* Timer1;
  QTimer* Timer2;
  TCEVersionInfo CEVersionInfo1;
  // Raised for each frame assembled; never reset.
  int32_t SendCounter = 0;

  void FormCreate();
  void FormDestroy();
  void SendBtnClick();
  void Timer1Timer();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void BasicSettingsBtnClick();
  void StartKeyPress(QChar& Key);
  void StartChange();
  void KoniecKeyPress(QChar& Key);
  void KoniecChange();
  void AdresChange();
  void ScrollBar1Change();
  void LcyfrKeyPress(QChar& Key);
  void LcyfrChange();
  void CrlfcbClick();
  void CBkropkaChange();
  void KropkaChange();
  void CBjasnChange();
  void ChmiganieMouseUp();
  void ChwygasMouseUp();
  void AtrybutChange();
  void AtrybutKeyPress(QChar& Key);
  void SerialPort1RxClusterEvent();
  void SerialPort1PortEvent(const serial::PortEvent& event);
  void RepeatBtnClick();
  void RepeatTimerTimer();

  // Repeats the composed packet every intervalMs, count times (0: until stopped).
  void StartRepeat(uint32_t intervalMs, uint32_t count);
  void StopRepeat();
  // The program ends with the summary when the repeat ends.
  bool ExitWhenRepeatEnds = false;
  QTimer* RepeatTimer;
  std::unique_ptr<RepeatSchedule> Repeat;

  // Why the session's file stopped by itself, after the port's state in the status line; empty
  // words clear it (code page 1250).
  void ShowFileFault(std::string_view words);

  // The program and its port for the first line of a session's file (code page 1250).
  std::string SessionWords() const;

  // What the tests window asks.
  protocol::FrameFields Framing() override;
  TestRun::Sent SendPacket(const std::string& wire) override;
  bool Writing() const override;
  RecordSink& Records() override;
  bool Repeating() const override { return Repeat->Running(); }
  std::unique_ptr<TTesty> Testy;

 protected:
  // Key filters, mouse-up handlers and the window's Enter rule.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Bind();
  void MarkerKeyPress(QChar& Key);
  int32_t DataCount() const;
  // Why the composer would not send its packet now; nothing when it would.
  enum class Refusal { kNone, kTooLong, kEmpty };
  Refusal PacketRefusal() const;
  // The packet as "Wyslij" sends it, handed to the port and recorded, counted by SendCounter.
  TestRun::Sent SendComposed();
  void RepeatEnded();
  // With ExitWhenRepeatEnds: the summary on standard output and the program's status, once.
  void EndWithRepeat();
  void ShowRepeatState();
  void ShowPortStatus();
  void PlaceTerminal();

  TForm1Parts parts_;

  // Edit1's maximum length limits typing only and never cuts text already there.
  TypingLimit* Edit1Limit;
  std::optional<std::string> startPort_;
  // The saved port while a port from the command line is open; saved again at exit unless the
  // operator chose a port in the dialog.
  std::optional<std::string> savedPort_;
  bool ended_ = false;
  // Where the terminal was last put, until the operator moves it.
  std::optional<QPoint> terminalPlaced_;
  bool terminalMoved_ = false;
  std::string fileFault_;
};
