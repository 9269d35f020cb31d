#include "serial/SerialBasic.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <array>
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

// CBFlow's items by index.
constexpr std::array<int32_t, 4> kFlowCodes = {kFlowNone, kFlowXonXoff, kFlowRtsCts, kFlowDsrDtr};

constexpr int kPortFallback = 1;  // "COM2"
constexpr int kBaudFallback = 6;  // "9600"
constexpr int kDataFallback = 4;  // "8 Bit"

uint32_t BaudOf(const QString& item) {
  const std::optional<int64_t> value = ReadInteger(ToCp1250(item), kInt32Pattern);
  return value ? uint32_t(*value) : serial::defaults::kBaudRate;
}

void SelectText(QComboBox* list, const QString& text, int fallback) {
  const int index = list->findText(text, Qt::MatchFixedString);
  list->setCurrentIndex(index >= 0 ? index : fallback);
}

// A value the list does not hold would leave it without a selection, and "OK" would then
// write 255 into the one-byte property.
void SelectIndex(QComboBox* list, int index) {
  list->setCurrentIndex(index >= 0 && index < list->count() ? index : 0);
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
  SelectText(ui->CBPort, name, kPortFallback);
  // A long path shows its start, where it differs from the others.
  if (QLineEdit* typed = ui->CBPort->lineEdit()) typed->setCursorPosition(0);
  SelectText(ui->CBBaud, QString::number(port.BaudRate()), kBaudFallback);
  SelectText(ui->CBData, QString::number(port.DataBits()) + QStringLiteral(" Bit"), kDataFallback);
  SelectIndex(ui->CBStop, port.StopBits());
  SelectIndex(ui->CBParity, port.ParityType());
  int flow = 0;
  for (int i = 0; i < int(kFlowCodes.size()); ++i)
    if (kFlowCodes[i] == port.FlowControl()) flow = i;
  ui->CBFlow->setCurrentIndex(flow);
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
  port.SetBaudRate(BaudOf(ui->CBBaud->currentText()));
  const QString data = ui->CBData->currentText();
  port.SetDataBits(!data.isEmpty() && data[0].isDigit() ? uint8_t(data[0].digitValue())
                                                        : serial::defaults::kDataBits);
  port.SetStopBits(uint8_t(ui->CBStop->currentIndex()));
  port.SetParityType(uint8_t(ui->CBParity->currentIndex()));
  const int flow = ui->CBFlow->currentIndex();
  port.SetFlowControl(flow >= 0 && flow < int(kFlowCodes.size()) ? kFlowCodes[flow] : kFlowNone);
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
