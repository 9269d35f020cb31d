/*
 * Does nothing: the process keeps the standard streams it started with.
 */
#include "common/ParentConsole.h"

void UseParentConsole() {}
