#include "display/DisplayWindow.h"

#include <QCheckBox>
#include <QRegularExpressionValidator>
#include <QScrollBar>

#include "display/Options.h"
#include "ui_DisplayWindow.h"

namespace {

QString HexText(uint8_t v) {
  return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

TDisplayWindow::TDisplayWindow(display::Session& session, const QString& lineName, QWidget* parent)
    : QWidget(parent), ui(new Ui::TDisplayWindow), session_(session) {
  ui->setupUi(this);
  ui->LineLabel->setText(QStringLiteral("Linia: ") + lineName);
  auto* hex = new QRegularExpressionValidator(QRegularExpression("[0-9A-Fa-f]{0,2}"), this);
  for (QLineEdit* edit : {ui->Start, ui->Adres, ui->Koniec}) {
    edit->setValidator(hex);
    connect(edit, &QLineEdit::textChanged, this, &TDisplayWindow::FormatChange);
  }
  for (QCheckBox* box : {ui->Cstart, ui->Cadres, ui->Ckropka, ui->Catr, ui->Crlf})
    connect(box, &QCheckBox::toggled, this, &TDisplayWindow::FormatChange);
  FormatToControls(session_.Format());
  refresh_.setInterval(33);
  connect(&refresh_, &QTimer::timeout, this, &TDisplayWindow::Refresh);
  refresh_.start();
}

TDisplayWindow::~TDisplayWindow() = default;

void TDisplayWindow::FormatToControls(const protocol::ExpectedFormat& format) {
  // Each control's change would read the others before they hold the new format.
  loading_ = true;
  ui->Cstart->setChecked(format.startOn);
  ui->Start->setText(HexText(format.start));
  ui->Cadres->setChecked(format.addressOn);
  ui->Adres->setText(HexText(format.address));
  ui->Ckropka->setChecked(format.dotOn);
  ui->Catr->setChecked(format.attributeOn);
  ui->Koniec->setText(HexText(format.end));
  ui->Crlf->setChecked(format.crlf);
  ui->Koniec->setEnabled(!format.crlf);
  loading_ = false;
}

// A marker or address field half typed keeps the value the display had.
void TDisplayWindow::FormatChange() {
  if (loading_) return;
  protocol::ExpectedFormat format = session_.Format();
  format.startOn = ui->Cstart->isChecked();
  format.addressOn = ui->Cadres->isChecked();
  format.dotOn = ui->Ckropka->isChecked();
  format.attributeOn = ui->Catr->isChecked();
  format.crlf = ui->Crlf->isChecked();
  ui->Koniec->setEnabled(!format.crlf);
  if (auto v = display::ParseHexByte(ui->Start->text().toStdString())) format.start = *v;
  if (auto v = display::ParseHexByte(ui->Adres->text().toStdString())) format.address = *v;
  if (auto v = display::ParseHexByte(ui->Koniec->text().toStdString())) format.end = *v;
  session_.SetFormat(format);
}

void TDisplayWindow::Refresh() {
  if (session_.FaceVersion() != shownFace_) {
    shownFace_ = session_.FaceVersion();
    ui->Face->SetFace(session_.CurrentFace());
  }
  if (session_.Log().Version() != shownLog_) {
    shownLog_ = session_.Log().Version();
    QStringList lines;
    for (const std::string& line : session_.Log().Lines()) lines << QString::fromStdString(line);
    ui->Log->setPlainText(lines.join(u'\n'));
    ui->Log->verticalScrollBar()->setValue(ui->Log->verticalScrollBar()->maximum());
  }
}
