#pragma once

#include <string_view>

#include "monitor/LineList.h"

// Appends the dump lines of data: sixteen bytes a line, hex cells, " : ", then the characters.
void HexDump(std::string_view data, LineList& lines);
