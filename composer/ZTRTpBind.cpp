// The main window's making and unmaking, and the binding of its events to the handlers.
#include "common/ErrorBox.h"
#include "composer/ZTRTp.h"
#include "monitor/Records.h"

#include <QComboBox>
#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

// Every handler runs in the guard, so that an error it lets escape is shown and the program
// goes on.
template <class Sender, class Signal>
void On(TForm1* form, Sender* sender, Signal signal, void (TForm1::*handler)()) {
  QObject::connect(sender, signal, form, [form, handler] { Guarded([&] { (form->*handler)(); }); });
}

// What a key filter judges: a typed character. Keys that type nothing (arrows, Enter, Tab) and
// shortcuts (Ctrl+V, Alt+W) go their usual way.
bool TypedCharacter(const QKeyEvent* event, QChar& key) {
  if (event->key() == Qt::Key_Backspace) {
    key = u'\b';
    return true;
  }
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = event->text();
  if (text.size() != 1 || text[0] < u' ' || text[0] == QChar(0x7f)) return false;
  key = text[0];
  return true;
}

using KeyFilter = void (TForm1::*)(QChar&);

KeyFilter KeyFilterOf(const TForm1* form, const QObject* watched) {
  if (watched == form->Start) return &TForm1::StartKeyPress;
  if (watched == form->Koniec) return &TForm1::KoniecKeyPress;
  if (watched == form->Lcyfr) return &TForm1::LcyfrKeyPress;
  if (watched == form->Atrybut) return &TForm1::AtrybutKeyPress;
  return nullptr;
}

}  // namespace

TForm1::TForm1(const TForm1Parts& parts, std::optional<std::string> startPort)
    : parts_(parts), startPort_(std::move(startPort)) {
  setupUi(this);
  // uic sizes a top-level form but does not place it.
  move(153, 128);
  // The system colours that a style sheet cannot name.
  StaticText9->setBackgroundRole(QPalette::Window);
  StaticText9->setPalette(QApplication::palette("QMenu"));
  QPalette tip = Chkropka->palette();
  tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
  Chkropka->setPalette(tip);
  QPalette track = Atrybut->palette();
  track.setColor(QPalette::Base, QApplication::palette("QScrollBar").color(QPalette::Window));
  Atrybut->setPalette(track);
  QFont logo = StaticText4->font();
  logo.setWeight(QFont::Black);
  StaticText4->setFont(logo);

  Edit1Limit = new TypingLimit(Edit1);
  Testy = std::make_unique<TTesty>(*this);
  Timer1 = new QTimer(this);
  Timer2 = new QTimer(this);
  SerialPort1 = std::make_unique<QtSerialPort>();
  SerialPort1->SetErrorNoise(255);
  RepeatTimer = new QTimer(this);
  RepeatTimer->setSingleShot(true);
  RepeatTimer->setTimerType(Qt::PreciseTimer);
  Repeat = std::make_unique<RepeatSchedule>(SerialPort1->ComponentClock());
  SerialPort1->OnRxClusterEvent = [this](TSerialPort*) {
    Guarded([this] { SerialPort1RxClusterEvent(); });
  };
  SerialPort1->OnPortEvent = [this](TSerialPort*, const serial::PortEvent& event) {
    Guarded([&] { SerialPort1PortEvent(event); });
  };
  ControlLines->Attach(SerialPort1.get(),
                       [this](const std::string& words) { parts_.records.AddPortLine(words); });
  Bind();
  Guarded([this] { FormCreate(); });
  BasicSettingsBtn->setFocus();
}

TForm1::~TForm1() {
  // Runs while every control and component still exists.
  Guarded([this] { FormDestroy(); });
}

void TForm1::Bind() {
  On(this, SendBtn, &QPushButton::clicked, &TForm1::SendBtnClick);
  On(this, Timer1, &QTimer::timeout, &TForm1::Timer1Timer);
  On(this, Button1, &QPushButton::clicked, &TForm1::Button1Click);
  On(this, RepeatBtn, &QPushButton::clicked, &TForm1::RepeatBtnClick);
  On(this, RepeatTimer, &QTimer::timeout, &TForm1::RepeatTimerTimer);
  On(this, Button2, &QPushButton::clicked, &TForm1::Button2Click);
  On(this, Button3, &QPushButton::clicked, &TForm1::Button3Click);
  On(this, BasicSettingsBtn, &QPushButton::clicked, &TForm1::BasicSettingsBtnClick);
  On(this, Start, &QLineEdit::textChanged, &TForm1::StartChange);
  On(this, Koniec, &QLineEdit::textChanged, &TForm1::KoniecChange);
  On(this, Adres, &QLineEdit::textChanged, &TForm1::AdresChange);
  On(this, ScrollBar1, &QScrollBar::valueChanged, &TForm1::ScrollBar1Change);
  On(this, Lcyfr, &QLineEdit::textChanged, &TForm1::LcyfrChange);
  On(this, Crlfcb, &QCheckBox::toggled, &TForm1::CrlfcbClick);
  On(this, CBkropka, &QComboBox::activated, &TForm1::CBkropkaChange);
  On(this, Kropka, &QLineEdit::textChanged, &TForm1::KropkaChange);
  On(this, CBjasn, &QComboBox::activated, &TForm1::CBjasnChange);
  On(this, Atrybut, &QLineEdit::textChanged, &TForm1::AtrybutChange);
  // A toggle from the keyboard writes the attribute as a click does.
  On(this, Chmiganie, &QCheckBox::toggled, &TForm1::ChmiganieMouseUp);
  On(this, Chwygas, &QCheckBox::toggled, &TForm1::ChwygasMouseUp);
  const QList<QObject*> filtered = {this, Start, Koniec, Lcyfr, Atrybut, Edit1, Chmiganie, Chwygas};
  for (QObject* watched : filtered) watched->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (watched == this) {
      // Reaches the window only when the focused control did not take it: buttons take Enter.
      if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter) {
        SendBtn->click();
        return true;
      }
      return false;
    }
    const KeyFilter filter = KeyFilterOf(this, watched);
    QChar key;
    if (!filter || !TypedCharacter(keyEvent, key)) return false;
    Guarded([&] { (this->*filter)(key); });
    return key.isNull();
  }
  if (event->type() == QEvent::InputMethod) {
    // Text composed by a dead key or an input method goes through the same key filter, one
    // character at a time; what the filter drops never reaches the field.
    const KeyFilter filter = KeyFilterOf(this, watched);
    auto* im = static_cast<QInputMethodEvent*>(event);
    if (!filter || im->commitString().isEmpty()) return false;
    QString kept;
    for (QChar key : im->commitString()) {
      Guarded([&] { (this->*filter)(key); });
      if (!key.isNull()) kept += key;
    }
    if (kept == im->commitString()) return false;
    QInputMethodEvent filtered(im->preeditString(), im->attributes());
    filtered.setCommitString(kept, im->replacementStart(), im->replacementLength());
    watched->event(&filtered);
    return true;
  }
  if (event->type() == QEvent::FocusIn && watched == Edit1) {
    // The data field keeps its text unselected when the focus comes by Tab.
    Edit1->event(event);
    Edit1->deselect();
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease && (watched == Chmiganie || watched == Chwygas)) {
    // The box toggles on the release first; the handler then sees its new state.
    watched->event(event);
    Guarded([&] { watched == Chmiganie ? ChmiganieMouseUp() : ChwygasMouseUp(); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
