// A sequence's file on the disk, and the summary's: read and written whole, with what went
// wrong in the operator's words. Qt Core alone, so that it runs without windows.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "composer/Sequence.h"

struct SequenceFileRead {
  std::vector<SequenceStep> steps;
  QString why;  // with the file's name and, for a line it cannot read, its number; empty: read
};

SequenceFileRead ReadSequenceFile(const QString& name);

// Replaces the file with text; empty when all of it was written, else why not.
QString WriteWholeFile(const QString& name, const std::string& text);
