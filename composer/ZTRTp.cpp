// The main window's handlers.
#include "composer/ZTRTp.h"

#include "common/Cp1250Literal.h"
#include "common/ErrorBox.h"
#include "common/HexDigits.h"
#include "common/QtText.h"
#include "composer/AppShell.h"
#include "composer/Fields.h"
#include "composer/StrToInt.h"
#include "composer/TerminalPlace.h"
#include "composer/TovikOptions.h"
#include "monitor/Records.h"
#include "protocol/Frame.h"
#include "serial/PortWords.h"
#include "serial/SerialBasic.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

namespace {

// Widgets hold Unicode while frames and records are built from code page 1250 bytes; this and the
// two SetText helpers are where field text crosses over.
std::string Bytes(const QLineEdit* edit) {
  return ToCp1250(edit->text());
}

void SetText(QLabel* label, const std::string& bytes) {
  label->setText(FromCp1250(bytes));
}
void SetText(QLineEdit* edit, const std::string& bytes) {
  edit->setText(FromCp1250(bytes));
}

const QString kTooLong = QStringLiteral("Za dlugi ciąg danych!");

// Loading and saving must use the same pair of names, or the settings saved at the end would not
// be found at the next start.
const char kSettingsKey[] = "Software\\Tovik";
const char kSettingsSection[] = "Tovik";

}  // namespace

// Brings the fields, their labels and the port to a consistent start. The settings are loaded
// before the port is opened, because both ways of opening it build on them.
void TForm1::FormCreate() {
  Edit1Limit->SetLimit(DataTypingLimit(DataCount()));
  KropkaChange();
  SerialPort1->LoadSettings(kSettingsKey, kSettingsSection);
  if (const serial::StoreDamage damage = SerialPort1->SettingsDamage(); damage.found)
    parts_.records.AddPortLine(serial::DamagedSettingsWords(
        SerialPort1->SettingsPlace(kSettingsKey, kSettingsSection), damage.copy));
  // A port named for this run replaces the stored one only in memory; the stored name is set aside
  // so that FormDestroy can put it back before saving.
  if (startPort_) {
    savedPort_ = SerialPort1->CommPort();
    SerialPort1->SetCommPort(*startPort_);
    SerialPort1->SetActive(true);
  } else {
    SerialPort1->OpenSaved();
  }
  ShowPortStatus();
  Timer1->stop();
  Timer2->stop();
  AdresChange();
  SetText(Label5, StartAttributeLabel(Bytes(Atrybut)));
  SetText(Label6, "Tovik v. " + CEVersionInfo1.FileVersion);
  ScrollBar1->setValue(255);
  // The program's own selections raise no change handler.
  CBkropka->setCurrentIndex(0);
  CBjasn->setCurrentIndex(0);
  // Called directly, so that the marker labels match the initial fields without waiting for an
  // edit.
  StartChange();
  KoniecChange();
}

void TForm1::FormDestroy() {
  // Windows' session end runs it before the windows go.
  if (ended_) return;
  // Set before the work starts, so that a call arriving during it returns at once as well.
  ended_ = true;
  // Closing the window ends a repeat still going, short of its count.
  if (Repeat->Running()) {
    // Stops the schedule itself instead of calling StopRepeat, whose ending would only queue the
    // summary; here EndWithRepeat is called at once, a few lines below.
    Repeat->Stop();
    parts_.records.AddPortLine(Cp1250FromUtf8("koniec powtarzania: " +
                                              RepeatCountWords(Repeat->Count(), Repeat->Total())));
  }
  EndWithRepeat();
  SerialPort1->SetActive(false);
  // Undoes the override from the start, so that the name given for one run is not written to the
  // settings. It is empty if the operator has since accepted the settings dialog.
  if (savedPort_) SerialPort1->SetCommPort(*savedPort_);
  if (!SerialPort1->SaveSettings(kSettingsKey, kSettingsSection))
    TellEndFault(FromCp1250(
        serial::SaveFailedWords(SerialPort1->SettingsPlace(kSettingsKey, kSettingsSection))));
}

int32_t TForm1::DataCount() const {
  return StrToInt(Bytes(Lcyfr));
}

// Compares the characters as typed, before escapes are decoded. With a count of 8, nine characters
// are too long and eight pass.
TForm1::Refusal TForm1::PacketRefusal() const {
  const qsizetype length = Edit1->text().size();
  if (length > DataCount()) return Refusal::kTooLong;
  return length == 0 ? Refusal::kEmpty : Refusal::kNone;
}

// Checks the text and arms the timer; the frame itself is put together in Timer1Timer, from the
// fields as they stand at the tick.
void TForm1::SendBtnClick() {
  const Refusal refusal = PacketRefusal();
  if (refusal == Refusal::kTooLong) {
    ShowMessage(kTooLong);
    return;
  }
  if (refusal == Refusal::kEmpty) return;
  // Armed already: a second press before the tick gives no second frame.
  if (!Timer1->isActive()) Timer1->start(1);
}

void TForm1::Timer1Timer() {
  // The timer would go on firing, so it is stopped first to give one frame for one press.
  Timer1->stop();
  // The field may have been emptied between the press and the tick.
  if (Edit1->text().isEmpty()) return;
  SendComposed();
}

TestRun::Sent TForm1::SendComposed() {
  // Escapes are decoded after the frame is assembled, so decoding covers the whole frame text and
  // not just the data.
  return SendPacket(protocol::DecodeEscapes(protocol::FrameText(Framing())));
}

// Each text is copied even when its box is not ticked; the flag beside it tells the frame builder
// whether the part is wanted.
protocol::FrameFields TForm1::Framing() {
  protocol::FrameFields fields;
  fields.startOn = Cstart->isChecked();
  fields.start = Bytes(Start);
  fields.addressOn = Cadres->isChecked();
  fields.address = Bytes(Adres);
  fields.dotOn = Chkropka->isChecked();
  fields.dot = Bytes(Kropka);
  fields.attributeOn = Catr->isChecked();
  fields.attribute = Bytes(Atrybut);
  fields.data = Bytes(Edit1);
  fields.endOn = Ckoniec->isChecked();
  fields.crlf = Crlfcb->isChecked();
  fields.end = Bytes(Koniec);
  return fields;
}

// The button, the repeat and the tests window all send through here. The counter goes up even when
// the port refuses the bytes, and it tags the send, so that a later port event can be matched to
// it by its sendTag.
TestRun::Sent TForm1::SendPacket(const std::string& wire) {
  // Wraps as a 32-bit counter does instead of overflowing.
  SendCounter = int32_t(uint32_t(SendCounter) + 1u);
  // Handed over first, so that the header can tell when the bytes cannot leave; the record
  // still comes before anything the port says of them later.
  const serial::SendBlock blocked = SerialPort1->Send(wire, SendCounter);
  parts_.records.AddSent(SendCounter, serial::NotSentWords(blocked), wire);
  return {blocked, SendCounter};
}

void TForm1::RepeatBtnClick() {
  if (Repeat->Running()) {
    StopRepeat();
    return;
  }
  StartRepeat(uint32_t(RepeatInterval->value()), uint32_t(RepeatCount->value()));
}

// Values are written back to the fields because they need not come from there. The first look at
// the schedule is made at once, so the first frame does not wait a whole interval.
void TForm1::StartRepeat(uint32_t intervalMs, uint32_t count) {
  // A test run and the repeat share the line.
  if (Testy && Testy->Run() && !Testy->Run()->Ended()) {
    ShowMessage(
        QStringLiteral("Trwa test wyświetlaczy: zatrzymaj go, zanim zaczniesz powtarzanie."));
    return;
  }
  RepeatInterval->setValue(int(intervalMs));
  RepeatCount->setValue(int(count));
  Repeat->Start(intervalMs, count);
  // The interval is read back from the schedule, so the terminal shows the one in force.
  std::string words = "powtarzanie co " + std::to_string(Repeat->IntervalMs()) + " ms";
  words += count > 0 ? ", " + std::to_string(count) + " razy" : ", do zatrzymania";
  parts_.records.AddPortLine(Cp1250FromUtf8(words));
  RepeatBtn->setText(QStringLiteral("Stop"));
  RepeatInterval->setEnabled(false);
  RepeatCount->setEnabled(false);
  RepeatTimerTimer();
}

void TForm1::StopRepeat() {
  // Without this a stop after the end would write a second closing line to the terminal.
  if (!Repeat->Running()) return;
  Repeat->Stop();
  RepeatEnded();
}

// One look at the schedule: Tick decides from the port's state whether to send now, whether the
// repeat is over and when to look again. The timer is stopped on entry and started again at the
// end with the new delay, so looks never overlap.
void TForm1::RepeatTimerTimer() {
  RepeatTimer->stop();
  const RepeatSchedule::Look look =
      Repeat->Tick(SerialPort1->Active(), SerialPort1->SendInProgress());
  if (look.lineLost)
    parts_.records.AddPortLine(
        Cp1250FromUtf8("powtarzanie czeka na port; wysyłki w tym czasie są pomijane"));
  if (look.send) {
    const Refusal refusal = PacketRefusal();
    // The data field stays editable during a repeat, so the text can grow too long between frames.
    // The repeat is closed before the message is shown, so that its state and terminal line do not
    // wait for the operator.
    if (refusal == Refusal::kTooLong) {
      Repeat->NotSent();
      Repeat->Stop();
      RepeatEnded();
      ShowMessage(kTooLong);
      return;
    }
    // With an empty field nothing is sent or recorded and the counter stays put; the made-up
    // "closed" result steers this turn into NotSent below, and the repeat goes on.
    const TestRun::Sent sent =
        refusal == Refusal::kNone ? SendComposed() : TestRun::Sent{serial::SendBlock::kClosed, 0};
    // The tag is handed to the schedule because a write accepted here can still fail later, when
    // SerialPort1PortEvent reports it by that tag.
    if (sent.block == serial::SendBlock::kNone)
      Repeat->Sent(sent.tag);
    else
      Repeat->NotSent();
  }
  ShowRepeatState();
  // Handled after the send, so that when one look brings both, the last frame is counted before
  // the closing line is written.
  if (look.ended) {
    RepeatEnded();
    return;
  }
  if (Repeat->Running()) RepeatTimer->start(int(look.nextLookMs));
}

// The common ending for the operator's stop, a count run out and a text too long. The schedule
// must have stopped already, since its counts go into the closing line.
void TForm1::RepeatEnded() {
  RepeatTimer->stop();
  ShowRepeatState();
  RepeatBtn->setText(QStringLiteral("Start"));
  RepeatInterval->setEnabled(true);
  RepeatCount->setEnabled(true);
  const std::string counts = RepeatCountWords(Repeat->Count(), Repeat->Total());
  parts_.records.AddPortLine(Cp1250FromUtf8("koniec powtarzania: " + counts));
  if (!ExitWhenRepeatEnds) return;
  // After what the port has already posted: a failure of the last write is counted first.
  QMetaObject::invokeMethod(
      this, [this] { EndWithRepeat(); }, Qt::QueuedConnection);
}

void TForm1::EndWithRepeat() {
  if (!ExitWhenRepeatEnds) return;
  // Cleared first, so the summary is given once even when both the queued call and FormDestroy get
  // here.
  ExitWhenRepeatEnds = false;
  const bool complete = Repeat->Complete();
  EndWithSummary(QStringLiteral("tovik: powtarzanie ") +
                     (complete ? QStringLiteral("zakończone: ") : QStringLiteral("niepełne: ")) +
                     QString::fromStdString(RepeatCountWords(Repeat->Count(), Repeat->Total())),
                 complete ? kExitDone : kExitNotAllSent);
}

void TForm1::ShowRepeatState() {
  RepeatState->setText(QString::fromStdString(RepeatCountWords(Repeat->Count(), Repeat->Total())));
}

std::string TForm1::SessionWords() const {
  return "Tovik v. " + CEVersionInfo1.FileVersion + " : " + serial::StatusWords(*SerialPort1);
}

bool TForm1::Writing() const {
  return SerialPort1->SendInProgress();
}

RecordSink& TForm1::Records() {
  return parts_.records;
}

void TForm1::SerialPort1RxClusterEvent() {
  // A negative size means no cluster is waiting.
  if (SerialPort1->NextClusterSize() < 0) return;
  // The error state belongs to the next cluster, so it is read before TakeNextCluster removes that
  // cluster.
  const bool lineError = SerialPort1->NextClusterErrorState() != 0;
  Testy->Cluster(lineError);
  parts_.records.AddReceived(lineError, SerialPort1->TakeNextCluster());
}

void TForm1::SerialPort1PortEvent(const serial::PortEvent& event) {
  if (event.kind == serial::PortEvent::kWriteFailed ||
      event.kind == serial::PortEvent::kWriteTimedOut) {
    Repeat->WriteFailed(event.sendTag);
    // A write may fail after the repeat has stopped, so the counts are redrawn then too.
    if (Repeat->Total() > 0 || Repeat->Running()) ShowRepeatState();
  }
  const std::string words = serial::EventWords(*SerialPort1, event);
  if (!words.empty()) parts_.records.AddPortLine(words);
  ShowPortStatus();
  ControlLines->PortEvent(event);
  Testy->PortEvent(event);
}

void TForm1::ShowFileFault(std::string_view words) {
  // Kept, so that each later refresh of the port's status shows the fault again; empty words clear
  // it.
  fileFault_ = words;
  ShowPortStatus();
}

void TForm1::ShowPortStatus() {
  std::string words = serial::StatusWords(*SerialPort1);
  if (!fileFault_.empty()) words += " – "_cp1250 + fileFault_;
  const QString text = FromCp1250(words);
  // Cut in the middle to the line's width, so that the name's start and the state's end stay;
  // the tooltip holds it whole. A framed label indents its text by half an "x".
  const QFontMetrics metrics = PortStatus->fontMetrics();
  // With contents 300 wide, a margin of 2 and an "x" 7 wide, the room is 300 - 4 - 3 = 293.
  const int room = PortStatus->contentsRect().width() - 2 * PortStatus->margin() -
                   metrics.horizontalAdvance(u'x') / 2;
  PortStatus->setText(metrics.elidedText(text, Qt::ElideMiddle, room));
  PortStatus->setToolTip(text);
  ControlLines->Refresh();
}

void TForm1::Button1Click() {
  parts_.help.setVisible(true);
}

void TForm1::Button2Click() {
  QWidget& terminal = parts_.terminal;
  // A terminal already on screen is left where it is.
  if (!terminal.isVisible()) PlaceTerminal();
  terminal.setVisible(true);
}

void TForm1::PlaceTerminal() {
  QWidget& terminal = parts_.terminal;
  // Where the operator has put it, it opens again.
  if (terminalPlaced_ && terminal.pos() != *terminalPlaced_) terminalMoved_ = true;
  // Once the operator has moved the terminal the flag stays set, and the program no longer chooses
  // its place.
  if (terminalMoved_) return;
  const QRect main = frameGeometry();
  QSize size = terminal.frameGeometry().size();
  // Never shown yet, it has no frame: the main window's stands in for it.
  if (size == terminal.size()) size += main.size() - this->size();
  const QRect available = screen()->availableGeometry();
  const ScreenPoint place =
      TerminalPlace({main.x(), main.y(), main.width(), main.height()}, size.width(), size.height(),
                    {available.x(), available.y(), available.width(), available.height()});
  terminal.move(place.x, place.y);
  // The position is taken from the terminal after the move, because the next opening compares it
  // with pos() to tell whether the operator has moved the window.
  terminalPlaced_ = terminal.pos();
}

void TForm1::Button3Click() {
  Testy->setVisible(true);
  // Showing a window that is already visible does not bring it forward, so it is raised as well.
  Testy->raise();
}

void TForm1::BasicSettingsBtnClick() {
  TSerialBasicDLG& dialog = parts_.settings;
  dialog.Memo1->clear();
  dialog.PortToDialog(*SerialPort1);
  OwnDialog(dialog);
  if (dialog.exec() == QDialog::Accepted) {
    // Accepting the dialog makes its port the operator's choice, so the name set aside at the
    // start is dropped and FormDestroy saves the new one. Cancelling keeps it.
    savedPort_.reset();
    dialog.DialogToPort(*SerialPort1);
  }
  ShowPortStatus();
}

void TForm1::MarkerKeyPress(QChar& Key) {
  if (Key == u'\b') return;
  // The range is tested before narrowing to char: U+0141 would otherwise shrink to 0x41, "A", and
  // pass as a hex digit.
  if (Key.unicode() < 128 && HexDigitValue(char(Key.unicode())) >= 0) return;
  QApplication::beep();
  // A null character tells the caller to drop the key.
  Key = QChar();
  ShowMessage(QStringLiteral("blad"));
}

void TForm1::StartKeyPress(QChar& Key) {
  MarkerKeyPress(Key);
}

void TForm1::KoniecKeyPress(QChar& Key) {
  MarkerKeyPress(Key);
}

void TForm1::StartChange() {
  SetText(Label7, MarkerLabel(Bytes(Start)));
}

void TForm1::KoniecChange() {
  SetText(Label8, MarkerLabel(Bytes(Koniec)));
}

void TForm1::ScrollBar1Change() {
  SetText(Adres, AddressFromPosition(ScrollBar1->value()));
}

void TForm1::AdresChange() {
  SetText(Label4, AddressDecimal(Bytes(Adres)));
}

void TForm1::LcyfrKeyPress(QChar& Key) {
  if (Key == u'\b' || (Key >= u'0' && Key <= u'9')) return;
  QApplication::beep();
  Key = QChar();
}

void TForm1::LcyfrChange() {
  // An empty count is replaced at once, so that DataCount is not left to parse an empty text.
  if (Lcyfr->text().isEmpty()) {
    Lcyfr->setText(QStringLiteral("1"));  // runs this handler again for "1"
    return;
  }
  const int32_t count = DataCount();
  Edit1Limit->SetLimit(DataTypingLimit(count));
  // The new limit governs only later typing, so text already longer than a lowered count is cut
  // here. A cut of length 0 leaves the field untouched.
  const DataCut cut = DataCutFor(size_t(Edit1->text().size()), count);
  if (cut.length > 0)
    Edit1->setText(Edit1->text().remove(qsizetype(cut.from), qsizetype(cut.length)));
}

void TForm1::CrlfcbClick() {
  // The end marker is only hidden, not cleared, so its text is back when the box is unticked.
  const bool crlf = Crlfcb->isChecked();
  Koniec->setVisible(!crlf);
  Label8->setVisible(!crlf);
  Label10->setVisible(crlf);
}

void TForm1::CBkropkaChange() {
  const int item = CBkropka->currentIndex();
  // The index is -1 when nothing is selected; the upper check keeps it inside the code table.
  if (item < 0 || item >= int(DotCodes.size())) return;
  Kropka->setText(QString::fromLatin1(DotCodes[size_t(item)]));
}

void TForm1::KropkaChange() {
  Label9->setText(Kropka->text() + u'h');
}

void TForm1::CBjasnChange() {
  const int item = CBjasn->currentIndex();
  if (item < 0 || item >= int(BrightnessCodes.size())) return;
  // Works from the current attribute text, because the blinking and blanking handlers write to the
  // same field.
  SetText(Atrybut,
          WithAttributeBits(Bytes(Atrybut), kBrightnessChar, BrightnessCodes[size_t(item)]));
}

void TForm1::ChmiganieMouseUp() {
  SetText(Atrybut,
          WithAttributeBits(Bytes(Atrybut), kBlinkingChar, Chmiganie->isChecked() ? "1" : "0"));
}

void TForm1::ChwygasMouseUp() {
  SetText(Atrybut,
          WithAttributeBits(Bytes(Atrybut), kBlankingChar, Chwygas->isChecked() ? "1" : "0"));
}

void TForm1::AtrybutChange() {
  SetText(Label5, AttributeLabel(Bytes(Atrybut)));
}

void TForm1::AtrybutKeyPress(QChar& Key) {
  if (Key == u'\b') return;
  if (Key != u'0' && Key != u'1') {
    QApplication::beep();
    Key = QChar();
  }
  // Eight characters are the most that can be typed: with seven a "1" still goes in, with eight it
  // is dropped. Backspace has returned earlier, so a full field can still be shortened.
  if (Atrybut->text().size() > 7) Key = QChar();
}
