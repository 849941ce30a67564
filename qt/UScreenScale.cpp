#include "UScreenScale.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace {

// A factor the user wrote: a positive number, or nothing.
double Factor(QByteArray text) {
    bool ok = false;
    const double factor = text.trimmed().toDouble(&ok);
    return ok && factor > 0 ? factor : 1.0;
}

} // namespace

double TakeQtScaling() {
    double factor = 1.0;
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        factor *= Factor(qgetenv("QT_SCALE_FACTOR"));
    if (qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS")) {
        // "2;1.5" by screen, or "HDMI-1=2;DP-1=1.5" by name: the first screen's.
        const QByteArray first = qgetenv("QT_SCREEN_SCALE_FACTORS").split(';').value(0);
        factor *= Factor(first.mid(first.indexOf('=') + 1));
    }
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    return factor;
}
