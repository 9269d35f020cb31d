#include "display/Options.h"

namespace display {

const char* const kHelpLine =
    R"(Wirtualny wyświetlacz: odbiera ramki z linii szeregowej i pokazuje je na ośmiu cyfrach
siedmiosegmentowych, tak jak wyświetlacz LED. Bez --port okno pokazuje porty COM obecne
w systemie: wybrany otwiera przycisk „Otwórz”, a gdy jego urządzenia jeszcze nie ma,
wyświetlacz na nie czeka. Bez okna (--no-window) trzeba podać --port.
)";

const char* const kHelpLineOptions =
    R"(  --port NAZWA          słuchaj na porcie szeregowym (COM1, COM5, ...)
)";

}  // namespace display
