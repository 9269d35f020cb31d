#include "serial/CommPortList.h"

void CommPortList(QStringList& lines, const PortNameSource& source,
                  QHash<QString, QString>* descriptions) {
  source([&](const QString& name, const QString& description) {
    if (name.isEmpty()) return;
    if (!lines.contains(name)) lines.append(name);
    if (descriptions && !description.isEmpty() && !descriptions->contains(name))
      descriptions->insert(name, description);
  });
}
