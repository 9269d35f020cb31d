// The display tests window's handlers.
#include "composer/Testy.h"

#include <QFile>
#include <QFileDialog>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "common/ErrorBox.h"
#include "common/HexDigits.h"
#include "common/QtText.h"
#include "monitor/Records.h"
#include "ui_Testy.h"

namespace {

// A single digit gets a leading zero, "A" becoming "0A"; an empty field becomes "00", so it is not
// refused as missing.
std::optional<uint8_t> HexField(const QString& text) {
  return HexByteValue(text.rightJustified(2, u'0').toStdString());
}

// Tells the operator when the file could not be written whole.
void WriteFile(const QString& name, const std::string& text) {
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush())
    ShowMessage(QStringLiteral("Nie można zapisać pliku %1: %2").arg(name, file.errorString()));
}

// How the run stands, when it is not going its way.
QString StateWords(TestRun::State state) {
  switch (state) {
    case TestRun::State::kPaused:
      return QStringLiteral(" — pauza");
    case TestRun::State::kLineLost:
      return QStringLiteral(" — czeka na linię");
    case TestRun::State::kDone:
      return QStringLiteral(" — zakończony");
    case TestRun::State::kStopped:
      return QStringLiteral(" — zatrzymany");
    default:
      return {};
  }
}

QString Seconds(int64_t ms) {
  // Rounded to the nearest second: 1499 ms shows as 1 s, 1500 ms as 2 s.
  return QString::number((ms + 500) / 1000) + " s";
}

}  // namespace

TTesty::TTesty(TestyHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window), ui(new Ui::TTesty), host_(host) {
  ui->setupUi(this);
  // Rows follow the order of kPatterns, and Plan uses the row number as an index into it; sorting
  // or filtering the list would pick wrong patterns.
  for (Pattern pattern : kPatterns) {
    auto* item = new QListWidgetItem(QString::fromStdString(PatternName(pattern)), ui->Wzory);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(pattern == Pattern::kIdentify ? Qt::Checked : Qt::Unchecked);
  }
  auto* hex = new QRegularExpressionValidator(QRegularExpression("[0-9A-Fa-f]{1,2}"), this);
  ui->Od->setValidator(hex);
  ui->Do->setValidator(hex);
  // Single shot because Tick chooses each wait anew and starts the timer itself.
  tick_.setSingleShot(true);
  // Qt's default coarse timer may be some 5% off, too much for step times.
  tick_.setTimerType(Qt::PreciseTimer);
  // Connects handlers without arguments; the pause and the two move buttons pass a value, so they
  // are connected separately below.
  auto on = [this](QPushButton* button, void (TTesty::*handler)()) {
    connect(button, &QPushButton::clicked, this,
            [this, handler] { Guarded([&] { (this->*handler)(); }); });
  };
  on(ui->Start, &TTesty::StartClick);
  on(ui->Stop, &TTesty::StopClick);
  on(ui->Dodaj, &TTesty::AddClick);
  on(ui->Usun, &TTesty::DeleteClick);
  on(ui->Wczytaj, &TTesty::LoadClick);
  on(ui->Zapisz, &TTesty::SaveClick);
  on(ui->ZapiszCsv, &TTesty::CsvClick);
  connect(ui->Pauza, &QPushButton::clicked, this,
          [this](bool paused) { Guarded([&] { PauseClick(paused); }); });
  connect(ui->WGore, &QPushButton::clicked, this, [this] { Guarded([&] { MoveClick(-1); }); });
  connect(ui->WDol, &QPushButton::clicked, this, [this] { Guarded([&] { MoveClick(1); }); });
  connect(&tick_, &QTimer::timeout, this, [this] { Guarded([&] { Tick(); }); });
  EnableControls();
}

TTesty::~TTesty() = default;

// Gives nullopt only after the operator has been told why, so the caller can simply return.
std::optional<std::vector<RunStep>> TTesty::Plan() {
  if (ui->ZSekwencji->isChecked()) {
    if (steps_.empty()) {
      ShowMessage(QStringLiteral("Sekwencja jest pusta: dodaj pakiet albo wczytaj plik."));
      return std::nullopt;
    }
    return SequencePlan(steps_);
  }
  std::vector<Pattern> patterns;
  for (int i = 0; i < ui->Wzory->count(); ++i)
    if (ui->Wzory->item(i)->checkState() == Qt::Checked) patterns.push_back(kPatterns[i]);
  if (patterns.empty()) {
    ShowMessage(QStringLiteral("Nie wybrano żadnego wzoru."));
    return std::nullopt;
  }
  const protocol::FrameFields framing = host_.Framing();
  std::optional<uint8_t> first = HexField(ui->Od->text()), last = HexField(ui->Do->text());
  // The window's own address replaces both ends, making a range of one; what stands in the two
  // fields then does not matter.
  if (ui->AdresOkna->isChecked()) first = last = HexField(QString::fromStdString(framing.address));
  if (!first || !last) {
    ShowMessage(QStringLiteral("Adres nie jest liczbą szesnastkową 00-FF."));
    return std::nullopt;
  }
  // PatternPlan would make no steps of a reversed range, and the run would end at once without a
  // word.
  if (*last < *first) {
    ShowMessage(QStringLiteral("Adres „do” jest mniejszy niż adres „od”."));
    return std::nullopt;
  }
  return PatternPlan(patterns, framing, ui->Cyfry->value(), *first, *last, ui->CzasKroku->value());
}

void TTesty::StartClick() {
  if (run_ && !run_->Ended()) return;
  // The repeat and the test would both send through the same port, their frames mixed, so a test
  // does not start while the repeat runs.
  if (host_.Repeating()) {
    ShowMessage(QStringLiteral("Trwa powtarzanie ramki: zatrzymaj je, zanim zaczniesz test."));
    return;
  }
  std::optional<std::vector<RunStep>> plan = Plan();
  if (!plan) return;
  RunSettings settings;
  settings.rounds = ui->Rundy->value();
  settings.minGapMs = ui->Przerwa->value();
  settings.awaitReplies = ui->Odpowiedzi->isChecked();
  settings.replyTimeoutMs = ui->LimitOdpowiedzi->value();
  // Taken now, since the plan is moved into the run before the count is told.
  const std::size_t size = plan->size();
  // A write left over from a stopped run must not be taken for the new run's: Tick would report
  // its end to the wrong run.
  writeUnderWay_ = false;
  // Called from within the run's Start and Poll, so it only sends and sets the flag; Tick later
  // sees the write's end.
  run_ = std::make_unique<TestRun>(std::move(*plan), settings, clock_, [this](const RunStep& step) {
    const TestRun::Sent sent = host_.SendPacket(step.wire);
    if (sent.block == serial::SendBlock::kNone) writeUnderWay_ = true;
    return sent;
  });
  Tell("start: kroków w rundzie " + std::to_string(size) + ", rund " +
       (settings.rounds ? std::to_string(settings.rounds) : std::string("do zatrzymania")));
  // setChecked does not emit clicked, so this releases the button without calling PauseClick.
  ui->Pauza->setChecked(false);
  run_->Start();
  EnableControls();
  Tick();
}

void TTesty::PauseClick(bool paused) {
  if (!run_) return;
  if (paused)
    run_->Pause();
  else
    run_->Resume();
  // The timer was set for the state before the click; Tick sets it again, as a paused run has no
  // step due.
  Tick();
}

void TTesty::StopClick() {
  if (!run_ || run_->Ended()) return;
  run_->Stop();
  // Told before Tick, which leads to Finish and its summary lines, so the terminal shows the stop
  // first and the figures after it.
  Tell("zatrzymany");
  Tick();
}

void TTesty::Cluster(bool lineError) {
  if (!run_ || run_->Ended()) return;
  run_->Received(lineError);
  Tick();
}

void TTesty::PortEvent(const serial::PortEvent& event) {
  if (!run_ || run_->Ended()) return;
  switch (event.kind) {
    case serial::PortEvent::kLost:
      run_->LineLost();
      Tell("linia utracona: przebieg czeka na powrót tego samego urządzenia");
      break;
    case serial::PortEvent::kReturned:
      // Asked before LineBack, which changes the state and may send at once; the words so come
      // ahead of the next frame and only when the run was really waiting.
      if (run_->CurrentState() == TestRun::State::kLineLost)
        Tell("linia wróciła: przebieg trwa dalej");
      run_->LineBack();
      break;
    // Either way the write did not go whole. Failures of packets sent outside the run also come
    // here, and the tag lets WriteFailed pass them over.
    case serial::PortEvent::kWriteFailed:
    case serial::PortEvent::kWriteTimedOut:
      run_->WriteFailed(event.sendTag);
      break;
    default:
      break;
  }
  Tick();
}

// The write's end is what the port reports: looked at each millisecond while one is under way.
void TTesty::Tick() {
  // Clicks and port news call this as well as the timer; stopping it first leaves one pending look
  // at most.
  tick_.stop();
  if (!run_) return;
  if (writeUnderWay_ && !host_.Writing()) {
    // Cleared before WriteEnded, whose Poll may send the next step and set the flag again;
    // clearing it afterwards would lose that new write's end.
    writeUnderWay_ = false;
    run_->WriteEnded();
  }
  run_->Poll();
  ShowProgress();
  if (run_->Ended()) {
    Finish();
    return;
  }
  const int64_t due = run_->NextDueMs();
  int64_t wait = writeUnderWay_ ? 1 : 250;  // the progress moves on meanwhile
  // The nearer moment wins: a step due in 40 ms waits 40, one due in 5000 ms waits 250 so that the
  // shown times stay fresh, and a write under way brings it down to 1.
  if (due >= 0) wait = std::min(wait, due);
  tick_.start(int(wait));
}

void TTesty::Finish() {
  // A disabled Start button marks an end not yet told. EnableControls enables it again, so a later
  // call does not repeat the summary.
  if (!ui->Start->isEnabled()) {
    // A stopped run gets no word here, as StopClick has already told it.
    if (run_->CurrentState() == TestRun::State::kDone) Tell("zakończony");
    for (const std::string& line : SummaryLines(run_->Summary())) Tell(line);
  }
  EnableControls();
}

void TTesty::ShowProgress() {
  const TestRun& run = *run_;
  // A run without an end has no total, so the bar shows the place within the round: with 5 steps
  // in the plan and 7 done it stands at 2 of 5.
  const std::size_t total = run.StepsTotal() ? run.StepsTotal() : run.Plan().size();
  ui->Postep->setMaximum(int(total));
  ui->Postep->setValue(int(run.StepsTotal() ? run.StepsDone() : run.StepsDone() % total));
  QString text = QStringLiteral("krok %1 z %2, runda %3")
                     .arg(run.StepsDone())
                     .arg(run.StepsTotal() ? QString::number(total) : QStringLiteral("—"))
                     .arg(run.Round());
  // LastSent is 0 before anything has gone, so its address and label are shown only once StepsDone
  // is above 0.
  const RunStep& last = run.Plan()[run.LastSent()];
  if (run.StepsDone() && !last.address.empty())
    text += QStringLiteral(", adres ") + QString::fromStdString(last.address);
  if (run.StepsDone()) text += QStringLiteral(", ") + QString::fromStdString(last.label);
  text += QStringLiteral(", upłynęło ") + Seconds(run_->ElapsedMs());
  const int64_t remaining = run_->RemainingMs();
  // -1 stands for a run until stopped, which has no time left to show.
  if (remaining >= 0) text += QStringLiteral(", zostało ") + Seconds(remaining);
  text += StateWords(run.CurrentState());
  ui->Stan->setText(text);
  // The choice of plan is locked during a run, so the button still tells its kind; SequencePlan
  // keeps the order of steps_, so the step's index is also its row.
  if (ui->ZSekwencji->isChecked() && run.StepsDone()) ui->Kroki->setCurrentRow(int(run.LastSent()));
}

// Locking the boxes keeps steps_ and the settings as they were at the start, so the step list goes
// on matching the plan. The CSV needs a run that has ended, with its figures final.
void TTesty::EnableControls() {
  const bool running = run_ && !run_->Ended();
  ui->Start->setEnabled(!running);
  ui->Pauza->setEnabled(running);
  ui->Stop->setEnabled(running);
  ui->ZapiszCsv->setEnabled(run_ && !running);
  for (QWidget* w : std::initializer_list<QWidget*>{ui->ZWzorow, ui->ZSekwencji, ui->WzoryBox,
                                                    ui->SekwencjaBox, ui->PrzebiegBox})
    w->setEnabled(!running);
}

void TTesty::Tell(const std::string& words) {
  // The run's words are UTF-8, while the test lines are added in code page 1250.
  host_.Records().AddTestLine(ToCp1250(QString::fromStdString(words)));
}

// Rebuilds the list from steps_, so that a row number is always an index into it; every change of
// steps_ has to be followed by this call.
void TTesty::ShowSteps(int current) {
  ui->Kroki->clear();
  for (const SequenceStep& step : steps_)
    ui->Kroki->addItem(QString::fromStdString(step.packet) + QStringLiteral("   (") +
                       QString::number(step.waitMs) + QStringLiteral(" ms)"));
  // Deleting the last of three steps passes 2, which becomes 1; an empty list gives -1, no row
  // selected.
  ui->Kroki->setCurrentRow(std::min(current, int(steps_.size()) - 1));
}

void TTesty::AddClick() {
  // The data field as typed, with every header box off: the packet is the data text alone.
  const SequenceStep typed{ui->Czekaj->value(), FromCp1250(host_.Framing().data).toStdString()};
  if (typed.packet.empty()) {
    ShowMessage(QStringLiteral("Pole danych okna głównego jest puste."));
    return;
  }
  // The same check that ReadSequence makes, so a step added here can be saved and read back.
  if (const std::string problem = StepProblem(typed); !problem.empty()) {
    ShowMessage(QString::fromStdString(problem));
    return;
  }
  // Goes in after the selected row; with none selected currentRow is -1 and the step becomes the
  // first.
  const int at = ui->Kroki->currentRow() + 1;
  steps_.insert(steps_.begin() + at, typed);
  ShowSteps(at);
}

void TTesty::MoveClick(int by) {
  const int from = ui->Kroki->currentRow(), to = from + by;
  // With no row selected, or a move past either end, nothing happens.
  if (from < 0 || to < 0 || to >= int(steps_.size())) return;
  std::swap(steps_[std::size_t(from)], steps_[std::size_t(to)]);
  ShowSteps(to);
}

void TTesty::DeleteClick() {
  const int row = ui->Kroki->currentRow();
  if (row < 0) return;
  steps_.erase(steps_.begin() + row);
  // The same row number now selects the step that followed, so repeated clicks delete downwards.
  ShowSteps(row);
}

void TTesty::LoadClick() {
  const QString name =
      QFileDialog::getOpenFileName(this, QStringLiteral("Wczytaj sekwencję"), QString(),
                                   QStringLiteral("Sekwencje (*.txt *.seq);;Wszystkie pliki (*)"));
  if (name.isEmpty()) return;
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowMessage(QStringLiteral("Nie można otworzyć pliku %1: %2").arg(name, file.errorString()));
    return;
  }
  const QByteArray text = file.readAll();
  const SequenceRead read =
      ReadSequence(std::string_view(text.constData(), std::size_t(text.size())));
  if (read.errorLine) {
    ShowMessage(QStringLiteral("%1, wiersz %2: %3")
                    .arg(name)
                    .arg(read.errorLine)
                    .arg(QString::fromStdString(read.error)));
    return;
  }
  // Replaced only once the whole file has been read; a refused one leaves the present steps alone.
  steps_ = read.steps;
  // Loading also chooses the sequence as the source, so the next start runs it rather than the
  // patterns.
  ui->ZSekwencji->setChecked(true);
  ShowSteps(0);
}

void TTesty::SaveClick() {
  const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz sekwencję"),
                                                    QString(), QStringLiteral("Sekwencje (*.txt)"));
  if (name.isEmpty()) return;
  WriteFile(name, SequenceText(steps_));
}

void TTesty::CsvClick() {
  if (!run_) return;
  const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz podsumowanie"),
                                                    QString(), QStringLiteral("CSV (*.csv)"));
  if (name.isEmpty()) return;
  // run_ is kept after its end, so the summary can be saved until the next start replaces it.
  WriteFile(name, SummaryCsv(run_->Summary()));
}
