// A typing limit for an edit box that, unlike QLineEdit's maximum length, never cuts the text
// already there or set by the program, and where 0 means no limit.
#pragma once

#include <QObject>

class QLineEdit;

class TypingLimit : public QObject {
  Q_OBJECT

 public:
  explicit TypingLimit(QLineEdit* edit);

  int Limit() const { return limit_; }
  void SetLimit(int limit) { limit_ = limit; }

 private:
  void Edited();

  QLineEdit* edit_;
  int limit_ = 0;
  qsizetype length_ = 0;  // before the edit in progress
};
