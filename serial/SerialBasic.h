// The port settings dialog.
#pragma once

#include <QDialog>
#include <memory>

#include "serial/CommPortList.h"

class QPlainTextEdit;
class QShowEvent;
class TSerialPort;

namespace Ui {
class TSerialBasicDLG;
}

class TSerialBasicDLG : public QDialog {
  Q_OBJECT

 public:
  // ports: where the list of present ports comes from (the system's by default).
  explicit TSerialBasicDLG(QWidget* parent = nullptr, PortNameSource ports = SystemPortNames);
  ~TSerialBasicDLG() override;

  void PortToDialog(TSerialPort& port);
  void DialogToPort(TSerialPort& port);

  // The main window empties it at each opening.
  QPlainTextEdit* Memo1 = nullptr;

 private:
  std::unique_ptr<Ui::TSerialBasicDLG> ui;
  PortNameSource ports_;
  int fixedPorts_ = 0;  // "COM1" to "COM8"

 public slots:
  // "OK": refused while the port box names no port.
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private slots:
  void FormCreate();
  void Button1Click();
};
