// The display tests window: built-in patterns over a range of addresses, or a sequence of the
// operator's own, run on the main window's port, and the summary.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "composer/Sequence.h"
#include "composer/TestRun.h"
#include "serial/core/Clock.h"

class RecordSink;

namespace Ui {
class TTesty;
}

// What the window needs of the main window.
class TestyHost {
 public:
  virtual ~TestyHost() = default;
  // The composer's fields as they stand.
  virtual protocol::FrameFields Framing() = 0;
  // Sends bytes as "Wyślij" does, with their record in the terminal.
  virtual TestRun::Sent SendPacket(const std::string& wire) = 0;
  virtual bool Writing() const = 0;
  virtual RecordSink& Records() = 0;
  // The main window's repeat holds the line: a run may not start meanwhile.
  virtual bool Repeating() const = 0;
};

class TTesty : public QWidget {
  Q_OBJECT

 public:
  explicit TTesty(TestyHost& host, QWidget* parent = nullptr);
  ~TTesty() override;

  std::unique_ptr<Ui::TTesty> ui;

  // The port's news, from the main window.
  void Cluster(bool lineError);
  void PortEvent(const serial::PortEvent& event);

  // The run last started; null before the first.
  const TestRun* Run() const { return run_.get(); }

 private:
  void StartClick();
  void PauseClick(bool paused);
  void StopClick();
  void AddClick();
  void MoveClick(int by);
  void DeleteClick();
  void LoadClick();
  void SaveClick();
  void CsvClick();

  std::optional<std::vector<RunStep>> Plan();
  void ShowSteps(int current);
  void Tick();
  void Finish();
  void ShowProgress();
  void EnableControls();
  // A test line in the terminal (UTF-8 here, code page 1250 there).
  void Tell(const std::string& words);

  TestyHost& host_;
  serial::SteadyClock clock_;
  std::vector<SequenceStep> steps_;
  std::unique_ptr<TestRun> run_;
  bool writeUnderWay_ = false;
  QTimer tick_;
};
