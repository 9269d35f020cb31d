/*
 * Gives the Linux help its Polish text: the pseudo-terminal pair used without --port, where its
 * link lies, and the --link and --port options.
 */
#include "display/Options.h"

namespace display {

// Constants stay local to their file unless an extern declaration comes first.
const char* const kHelpLine =
    R"(Wirtualny wyświetlacz: odbiera ramki z linii szeregowej i pokazuje je na ośmiu cyfrach
siedmiosegmentowych, tak jak wyświetlacz LED. Bez --port tworzy własną parę pseudoterminali
i daje programowi Tovik dowiązanie o stałej nazwie ($XDG_RUNTIME_DIR/tovik-display, a bez tej
zmiennej w katalogu /tmp/tovik-display-<uid> o prawach 700).
)";

const char* const kHelpLineOptions =
    R"(  --link NAZWA          nazwa dowiązania we własnym katalogu (domyślnie tovik-display)
  --port NAZWA          słuchaj na porcie szeregowym (ttyUSB0, /dev/...) zamiast pary pty
)";

}  // namespace display
