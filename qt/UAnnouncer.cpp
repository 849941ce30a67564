#include "UAnnouncer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

QAccessibleInterface* AnnouncerFactory(const QString&, QObject* object) {
    if (auto* announcer = qobject_cast<TAnnouncer*>(object))
        return new QAccessibleWidget(announcer, QAccessible::Notification);
    return nullptr;
}

} // namespace

TAnnouncer::TAnnouncer(QWidget* parent, const QDBusConnection& bus)
    : QWidget(parent), FReader(new TReaderStatus(bus, this)) {
    static const bool installed = [] {
        QAccessible::installFactory(AnnouncerFactory);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("Announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 1, 1);
    hide();
}

void TAnnouncer::Announce(const QString& text, TUrgency urgency) {
    Withdraw();
    if (text.isEmpty() || !Listening())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent said(window(), text);
    said.setPoliteness(urgency == TUrgency::Assertive
                           ? QAccessible::AnnouncementPoliteness::Assertive
                           : QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&said);
#else
    (void)urgency; // a notification has none
    setAccessibleName(text);
    show(); // appearing is what a screen reader speaks
#endif
}

void TAnnouncer::Withdraw() {
    if (!isHidden())
        hide();
}
