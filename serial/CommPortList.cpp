/*
 * Builds the port list: fixed names first, then those a source reports, without duplicates.
 */
#include "serial/CommPortList.h"

QStringList FixedPortNames() {
  QStringList names;
  for (int n = 1; n <= 8; ++n) names.append(QStringLiteral("COM%1").arg(n));
  return names;
}

void CommPortList(QStringList& lines, const PortNameSource& source,
                  QHash<QString, QString>* descriptions) {
  source([&](const QString& name, const QString& description) {
    if (name.isEmpty()) return;
    if (!lines.contains(name)) lines.append(name);
    // A name already listed can still gain a description; the first non-empty one stays.
    if (descriptions && !description.isEmpty() && !descriptions->contains(name))
      descriptions->insert(name, description);
  });
}
