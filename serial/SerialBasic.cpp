#include "serial/SerialBasic.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <exception>

#include "common/ErrorBox.h"
#include "common/IntegerText.h"
#include "common/QtText.h"
#include "common/TextPixels.h"
#include "serial/core/Defaults.h"
#include "serial/core/PortName.h"
#include "serial/core/SerialPort.h"
#include "ui_SerialBasic.h"

namespace {

namespace defaults = serial::defaults;

// The number a list's item carries for a setting's value.
int Number(serial::Parity code) {
  return int(code);
}
int Number(serial::StopBits code) {
  return int(code);
}
int Number(serial::Flow code) {
  return code.Bits();
}

// Each named code's item, found by its text, carries the code.
template <class Names>
void GiveCodes(QComboBox* list, const Names& names) {
  for (const auto& name : names) {
    const int index = list->findText(FromCp1250(name.item), Qt::MatchExactly);
    if (index >= 0) list->setItemData(index, Number(name.code));
  }
}

// The number an item's text begins with ("9600", "8 Bit").
void GiveNumbers(QComboBox* list) {
  for (int i = 0; i < list->count(); ++i) {
    const std::optional<int64_t> value =
        ReadInteger(ToCp1250(list->itemText(i).section(u' ', 0, 0)), RangeOf<int32_t>());
    if (value) list->setItemData(i, int(*value));
  }
}

// A value the list does not hold shows as the default, so that "OK" never writes a value the
// list does not offer.
void SelectText(QComboBox* list, const QString& text, const QString& fallback) {
  const int index = list->findText(text, Qt::MatchFixedString);
  list->setCurrentIndex(index >= 0 ? index : list->findText(fallback, Qt::MatchFixedString));
}
void SelectData(QComboBox* list, int value, int fallback) {
  const int index = list->findData(value);
  list->setCurrentIndex(index >= 0 ? index : list->findData(fallback));
}

int SelectedData(const QComboBox* list, int fallback) {
  const QVariant data = list->currentData();
  return data.isValid() ? data.toInt() : fallback;
}

}  // namespace

TSerialBasicDLG::TSerialBasicDLG(QWidget* parent, PortNameSource ports)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      ui(new Ui::TSerialBasicDLG),
      ports_(std::move(ports)) {
  ui->setupUi(this);
  Memo1 = ui->Memo1;
  ui->CBPort->addItems(FixedPortNames());
  fixedPorts_ = ui->CBPort->count();
  // Designer fonts carry point sizes only; the form is drawn at a fixed pixel height.
  QFont formFont = font();
  formFont.setPixelSize(kTextPixels);
  setFont(formFont);
  if (kPortNamesTyped) {
    ui->CBPort->setEditable(true);
    // Inline completion would silently extend a typed path to another device's.
    ui->CBPort->setCompleter(nullptr);
  }
  GiveNumbers(ui->CBBaud);
  GiveNumbers(ui->CBData);
  GiveCodes(ui->CBStop, serial::kStopBitsNames);
  GiveCodes(ui->CBParity, serial::kParityNames);
  GiveCodes(ui->CBFlow, serial::kFlowNames);
  connect(ui->Button1, &QPushButton::clicked, this, &TSerialBasicDLG::Button1Click);
  FormCreate();
}

TSerialBasicDLG::~TSerialBasicDLG() = default;

void TSerialBasicDLG::FormCreate() {
  Memo1->clear();
}

void TSerialBasicDLG::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(*this);
}

// The flags ask for no minimise button, yet some window managers (openbox) give a dialog one
// anyway: minimised, the modal dialog would hide while it holds every other window.
void TSerialBasicDLG::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isMinimized() && isModal())
    QTimer::singleShot(0, this, [this] {
      showNormal();
      activateWindow();
    });
}

void TSerialBasicDLG::PortToDialog(TSerialPort& port) {
  const QString name = FromCp1250(port.CommPort());
  while (ui->CBPort->count() > fixedPorts_) ui->CBPort->removeItem(fixedPorts_);
  QStringList items;
  for (int i = 0; i < fixedPorts_; ++i) items.append(ui->CBPort->itemText(i));
  QHash<QString, QString> descriptions;
  try {
    CommPortList(items, ports_, &descriptions);
  } catch (const std::exception&) {
    // The fixed names are enough to go on; "Wykryj porty" is where a listing error shows.
  }
  // Open or not: a port whose device went away must survive a visit to the dialog, and "OK"
  // must not move it to "COM2".
  if (!name.isEmpty() && !items.contains(name, Qt::CaseInsensitive)) items.append(name);
  ui->CBPort->addItems(items.mid(fixedPorts_));
  // A fixed name present on this machine is described too; one that went is no longer.
  for (int i = 0; i < ui->CBPort->count(); ++i) {
    const auto found = descriptions.constFind(ui->CBPort->itemText(i));
    ui->CBPort->setItemData(i, found != descriptions.cend() ? QVariant(*found) : QVariant(),
                            Qt::ToolTipRole);
  }
  SelectText(ui->CBPort, name, QString::fromLatin1(defaults::kCommPort));
  // A long path shows its start, where it differs from the others.
  if (QLineEdit* typed = ui->CBPort->lineEdit()) typed->setCursorPosition(0);
  // A rate past the int range is no item's: the comparison must not wrap it onto one.
  SelectData(ui->CBBaud, int(std::min<uint32_t>(port.BaudRate(), INT_MAX)),
             int(defaults::kBaudRate));
  SelectData(ui->CBData, port.DataBits(), defaults::kDataBits);
  SelectData(ui->CBStop, Number(port.StopBits()), Number(defaults::kStopBits));
  SelectData(ui->CBParity, Number(port.ParityType()), Number(defaults::kParityType));
  SelectData(ui->CBFlow, Number(port.FlowControl()), Number(defaults::kFlowControl));
}

void TSerialBasicDLG::accept() {
  if (!serial::UsablePortName(ToCp1250(ui->CBPort->currentText()))) {
    ShowMessage(QStringLiteral("Nie podano nazwy portu"));
    ui->CBPort->setFocus();
    return;
  }
  QDialog::accept();
}

void TSerialBasicDLG::DialogToPort(TSerialPort& port) {
  port.SetCommPort(ToCp1250(ui->CBPort->currentText()));
  port.SetBaudRate(uint32_t(SelectedData(ui->CBBaud, int(defaults::kBaudRate))));
  port.SetDataBits(uint8_t(SelectedData(ui->CBData, defaults::kDataBits)));
  port.SetStopBits(serial::StopBits(SelectedData(ui->CBStop, Number(defaults::kStopBits))));
  port.SetParityType(serial::Parity(SelectedData(ui->CBParity, Number(defaults::kParityType))));
  port.SetFlowControl(serial::Flow(SelectedData(ui->CBFlow, Number(defaults::kFlowControl))));
  port.SetActive(true);
}

void TSerialBasicDLG::Button1Click() {
  Guarded([this] {
    Memo1->clear();
    QStringList lines;
    // The names found before an error stay listed.
    const auto showLines = qScopeGuard([&] { Memo1->setPlainText(lines.join(u'\n')); });
    CommPortList(lines, ports_);
  });
}
