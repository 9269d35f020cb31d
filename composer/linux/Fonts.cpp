// Arial and Courier New resolve to Liberation Sans and Mono through fontconfig; these two have
// no such stand-in.
#include <QFont>

#include "composer/AppShell.h"

void SubstituteFonts() {
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Arial Black"), QStringLiteral("Liberation Sans"));
}
