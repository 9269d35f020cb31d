// A system error number (errno) in the operator's words: Polish, code page 1250, for every
// message the programs give, whatever language the system speaks.
#pragma once

#include <string>

std::string ErrnoWords(int error);
