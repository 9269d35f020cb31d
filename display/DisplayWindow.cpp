/*
 * Connects one session to the screen in both directions. A timer polls the session's version
 * counters and redraws the faces or the log only when a counter has moved, while each edit of a
 * control builds a whole new expected format and hands it to the session. The flag loading_
 * separates the two: it is raised around the code's own writes to the controls, so that they are
 * not taken for the operator's edits. When the window must also pick the line, ChoosePort is
 * called after construction and shows the port controls.
 */
#include "display/DisplayWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <exception>
#include <initializer_list>

#include "common/HexDigits.h"
#include "common/QtText.h"
#include "display/Options.h"
#include "serial/PortWords.h"
#include "serial/core/PortName.h"
#include "ui_DisplayWindow.h"

namespace {

// The one form in which bytes appear in the fields and address labels; ShowTwoDigits compares
// against it to see whether a field needs rewriting.
QString HexText(uint8_t v) {
  return QString::fromStdString(HexByteText(v));
}

// A single digit is padded on the left, so "5" is read as "05", the byte 5. An empty field gives
// nothing, which FormatChange treats as a request to put the old byte back.
std::optional<uint8_t> FieldByte(const QLineEdit& edit) {
  const QString& text = edit.text();
  if (text.isEmpty()) return std::nullopt;
  return HexByteValue(text.rightJustified(2, u'0').toStdString());
}

}  // namespace

TDisplayWindow::TDisplayWindow(display::Session& session, const QString& lineName, QWidget* parent)
    : QWidget(parent), ui(new Ui::TDisplayWindow), session_(session) {
  ui->setupUi(this);
  ui->LineLabel->setText(QStringLiteral("Linia: ") + lineName);
  // Zero and one digit count as acceptable too: QLineEdit withholds editingFinished while its
  // validator does not accept the text, and ShowTwoDigits depends on that signal to complete a
  // single digit.
  auto* hex = new QRegularExpressionValidator(QRegularExpression("[0-9A-Fa-f]{0,2}"), this);
  for (QLineEdit* edit : {ui->Start, ui->Adres, ui->Koniec}) {
    edit->setValidator(hex);
    connect(edit, &QLineEdit::textChanged, this, &TDisplayWindow::FormatChange);
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { ShowTwoDigits(*edit); });
  }
  for (QCheckBox* box : {ui->Cstart, ui->Cadres, ui->Ckropka, ui->Catr, ui->Crlf})
    connect(box, &QCheckBox::toggled, this, &TDisplayWindow::FormatChange);
  FormatToControls(session_.Format());
  // The number of faces is settled here, once, from the session's chain length; later format edits
  // only renumber the address labels.
  MakeChainFaces();
  refresh_.setInterval(33);
  connect(&refresh_, &QTimer::timeout, this, &TDisplayWindow::Refresh);
  refresh_.start();
}

// Defined here because the header only declares Ui::TDisplayWindow, and unique_ptr needs the
// complete type to delete it.
TDisplayWindow::~TDisplayWindow() = default;

// One face per display of a chain, each beside its address; two columns for a long chain.
void TDisplayWindow::MakeChainFaces() {
  faces_ = {ui->Face};
  addresses_ = {ui->FaceAddress};
  const int chain = session_.Format().chain;
  // A lone display keeps the form's face at its own size, and its address label is not shown from
  // here.
  if (chain == 1) return;
  const int columns = chain > 4 ? 2 : 1;
  const QSize smaller(240, 48);
  ui->Face->setMinimumSize(smaller);
  for (int i = 1; i < chain; ++i) {
    auto* label = new QLabel(this);
    auto* face = new DisplayFace(this);
    face->setMinimumSize(smaller);
    face->setSizePolicy(ui->Face->sizePolicy());
    // Each display takes two grid columns, label then face. With two columns of displays, i = 3
    // lands in row 1, with its label in grid column 2 and its face in 3.
    ui->Faces->addWidget(label, i / columns, i % columns * 2);
    ui->Faces->addWidget(face, i / columns, i % columns * 2 + 1);
    addresses_.push_back(label);
    faces_.push_back(face);
  }
  for (QLabel* label : addresses_) label->show();
  ShowChainAddresses();
}

// Labels count up from the first address and wrap within a byte: from FF the next label reads 00.
void TDisplayWindow::ShowChainAddresses() {
  const uint8_t first = session_.Format().address;
  for (std::size_t i = 0; i < addresses_.size(); ++i)
    addresses_[i]->setText(HexText(uint8_t(first + i)));
}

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
  // Under CR LF the end byte stays visible in its field but cannot be edited.
  ui->Koniec->setEnabled(!format.crlf);
  loading_ = false;
}

// A marker or address field always shows the byte in effect: one digit typed is that byte, and
// a field emptied shows the byte it had again, all selected so that the next digit replaces it.
void TDisplayWindow::FormatChange() {
  if (loading_) return;
  // Starts from the session's format, not a fresh one, so that what has no control here, such as
  // the chain length, survives the edit.
  protocol::ExpectedFormat format = session_.Format();
  format.startOn = ui->Cstart->isChecked();
  format.addressOn = ui->Cadres->isChecked();
  format.dotOn = ui->Ckropka->isChecked();
  format.attributeOn = ui->Catr->isChecked();
  format.crlf = ui->Crlf->isChecked();
  ui->Koniec->setEnabled(!format.crlf);
  for (auto [edit, byte] :
       {std::pair{ui->Start, &format.start}, std::pair{ui->Adres, &format.address},
        std::pair{ui->Koniec, &format.end}}) {
    if (auto v = FieldByte(*edit)) {
      *byte = *v;
    } else if (edit->text().isEmpty()) {
      // setText emits textChanged, which would enter this method again while the format is only
      // half gathered.
      loading_ = true;
      edit->setText(HexText(*byte));
      edit->selectAll();
      loading_ = false;
    }
  }
  // Applied at every keystroke: typing "12" over a selected field sets 01 first, then 12.
  session_.SetFormat(format);
  ShowChainAddresses();
}

// Runs when editing ends, turning "5" into "05". The session already has that byte from
// FormatChange, so the rewrite is kept from setting the format again.
void TDisplayWindow::ShowTwoDigits(QLineEdit& edit) {
  const std::optional<uint8_t> v = FieldByte(edit);
  if (!v || edit.text() == HexText(*v)) return;
  loading_ = true;
  edit.setText(HexText(*v));
  loading_ = false;
}

void TDisplayWindow::Refresh() {
  // Changes that come between two ticks are drawn once, in their latest state.
  if (session_.FaceVersion() != shownFace_) {
    shownFace_ = session_.FaceVersion();
    if (faces_.size() == 1)
      ui->Face->SetFace(session_.CurrentFace());
    else
      for (std::size_t i = 0; i < faces_.size(); ++i) faces_[i]->SetFace(session_.FaceAt(int(i)));
  }
  if (session_.Log().Version() != shownLog_) {
    shownLog_ = session_.Log().Version();
    QStringList lines;
    for (const std::string& line : session_.Log().Lines()) lines << QString::fromStdString(line);
    ui->Log->setPlainText(lines.join(u'\n'));
    // setPlainText replaces the whole text, so the view is moved back to the newest line at the
    // bottom.
    ui->Log->verticalScrollBar()->setValue(ui->Log->verticalScrollBar()->maximum());
  }
}

// Meant to be called once per window: each call connects the button again, and a click would then
// open the port once per connection.
void TDisplayWindow::ChoosePort(const display::LineSettings& settings, PortNameSource ports) {
  settings_ = settings;
  ports_ = std::move(ports);
  ui->LineLabel->hide();
  for (QWidget* w :
       std::initializer_list<QWidget*>{ui->PortLabel, ui->PortList, ui->OpenPort, ui->PortStatus})
    w->show();
  // A port that the system does not list (one that Wine maps, say) can be typed.
  ui->PortList->setEditable(true);
  ui->PortList->setInsertPolicy(QComboBox::NoInsert);
  // The default completer could extend a typed "COM1" to a listed "COM10". It belongs to the line
  // edit, so it can be removed only after setEditable has made one.
  ui->PortList->setCompleter(nullptr);
  ui->PortList->beforePopup = [this] { ListPorts(); };
  connect(ui->OpenPort, &QPushButton::clicked, this, &TDisplayWindow::OpenPortClick);
  ListPorts();
}

// As the port settings dialog lists them: "COM1" to "COM8", then the ports present. What the
// box holds, chosen or typed, stays; at first it is the first port present.
void TDisplayWindow::ListPorts() {
  // Read before the list is rebuilt, since clear() also empties the edit text.
  QString current = ui->PortList->currentText();
  QStringList present;
  QHash<QString, QString> descriptions;
  try {
    CommPortList(present, ports_, &descriptions);
  } catch (const std::exception& e) {
    // A failed listing is reported but not fatal: the fixed names are still offered, and so are
    // ports gathered before the failure.
    ui->PortStatus->setText(QString::fromUtf8(e.what()));
  }
  QStringList names = FixedPortNames();
  // Replays the names already gathered as a source of their own, so ports_ is not handed over a
  // second time.
  CommPortList(names, [&present](const PortNameSink& found) {
    for (const QString& name : present) found(name, QString());
  });
  if (current.isEmpty()) current = present.isEmpty() ? names.front() : present.front();
  ui->PortList->clear();
  for (const QString& name : names) {
    ui->PortList->addItem(name);
    if (descriptions.contains(name))
      ui->PortList->setItemData(ui->PortList->count() - 1, descriptions[name], Qt::ToolTipRole);
  }
  const int index = int(names.indexOf(current));
  ui->PortList->setCurrentIndex(index);
  // A typed name outside the list has index -1, and setting that index blanks the box, so the text
  // is put back afterwards.
  if (index < 0) ui->PortList->setEditText(current);
}

void TDisplayWindow::OpenPortClick() {
  const QString name = ui->PortList->currentText();
  // An unusable name changes nothing: the port opened earlier stays open.
  if (!serial::UsablePortName(ToCp1250(name))) return;
  // The earlier choice lets go of its port before another is opened.
  chosen_.reset();
  std::string error;
  chosen_ = display::ByteSource::OpenPort(ToCp1250(name), settings_, session_, error, true);
  chosen_->Port()->OnPortEvent = [this](TSerialPort*, const serial::PortEvent&) {
    ShowPortStatus();
  };
  session_.Print("line=" + chosen_->Name());
  // The handler was set only after the opening, so the state reached by then is shown by hand.
  ShowPortStatus();
}

void TDisplayWindow::ShowPortStatus() {
  ui->PortStatus->setText(FromCp1250(serial::StatusWords(*chosen_->Port())));
}
