/*
 * Defines the same two names as the Linux wording, so a build can link only one of them.
 */
#include "composer/TovikOptions.h"

const char* const kHelpPort =
    R"(  --port NAZWA      otwórz ten port przy starcie, tylko w tym uruchomieniu (COM1, COM5, ...);
                    zapisany port zostaje, chyba że wybierzesz port w oknie "Ustawienia"
)";

// COM6 and COM5 are the two ends of one cable or pair.
const char* const kHelpWithoutHardware =
    R"(Bez wyświetlacza: połącz dwa porty COM kablem null-modem (albo użyj pary portów
wirtualnych) i uruchom wirtualny wyświetlacz na drugim z nich:
tovik-display --port COM6 oraz tovik --port COM5.
)";
