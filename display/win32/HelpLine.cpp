/*
 * Gives the Windows help its Polish text: the ports the window offers, waiting for a missing
 * device, and --port as required without a window.
 */
#include "display/Options.h"

namespace display {

const char* const kHelpLine =
    R"(Wirtualny wyświetlacz: odbiera ramki z linii szeregowej i pokazuje je na ośmiu cyfrach
siedmiosegmentowych, tak jak wyświetlacz LED. Bez --port okno proponuje porty COM1–COM8
i porty obecne w systemie, a nazwę innego można wpisać: wybrany otwiera przycisk „Otwórz”,
a gdy jego urządzenia jeszcze nie ma, wyświetlacz na nie czeka. Bez okna (--no-window)
trzeba podać --port.
)";

// No --link here, as there is no own line to name.
const char* const kHelpLineOptions =
    R"(  --port NAZWA          słuchaj na porcie szeregowym (COM1, COM5, ...)
)";

}  // namespace display
