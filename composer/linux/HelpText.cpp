/*
 * Holds the help passages worded for this system, as raw strings that keep their line breaks and
 * columns.
 */
#include "composer/TovikOptions.h"

const char* const kHelpPort =
    R"(  --port NAZWA      otwórz ten port przy starcie, tylko w tym uruchomieniu (COMn, ttyUSB0,
                    /dev/...); zapisany port zostaje, chyba że wybierzesz port w oknie "Ustawienia"
)";

// The shell fills in the path, falling back to /tmp when XDG_RUNTIME_DIR is empty.
const char* const kHelpWithoutHardware =
    R"(Bez sprzętu: tovik-display tworzy wirtualny wyświetlacz na własnej linii, a
tovik --port "${XDG_RUNTIME_DIR:-/tmp/tovik-display-$(id -u)}/tovik-display"
wysyła do niego ramki.
)";
