#pragma once

#include <QByteArray>
#include <QList>
#include <string_view>

#include "monitor/LineList.h"

// A line list that keeps every line, to see exactly what a writer appended.
class RecordedLines : public LineList {
 public:
  void Add(std::string_view line) override {
    lines.append(QByteArray(line.data(), static_cast<qsizetype>(line.size())));
  }
  QList<QByteArray> lines;
};
