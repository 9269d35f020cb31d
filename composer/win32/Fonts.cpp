// Windows has every font the forms name.
#include "composer/AppShell.h"

void SubstituteFonts() {}
