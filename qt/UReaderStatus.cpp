#include "UReaderStatus.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>

namespace {

const QString StatusService = QStringLiteral("org.a11y.Bus");
const QString StatusPath = QStringLiteral("/org/a11y/bus");
const QString StatusInterface = QStringLiteral("org.a11y.Status");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

TReaderStatus::TReaderStatus(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), FBus(bus) {
    if (!FBus.isConnected())
        return;
    FBus.connect(StatusService, StatusPath, PropertiesInterface,
                 QStringLiteral("PropertiesChanged"), this,
                 SLOT(PropertiesChanged(QString, QVariantMap, QStringList)));
    auto* watcher = new QDBusServiceWatcher(StatusService, FBus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &TReaderStatus::Ask);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, &TReaderStatus::Gone);
    Ask();
}

bool TReaderStatus::Listening() {
    if (!FListening || *FListening)
        return true;
    if (!FAsked.isValid() || FAsked.elapsed() >= RecheckMs)
        Ask();
    return false;
}

void TReaderStatus::Ask() {
    FAsked.start();
    QDBusMessage get = QDBusMessage::createMethodCall(
        StatusService, StatusPath, PropertiesInterface, QStringLiteral("GetAll"));
    get << StatusInterface;
    get.setAutoStartService(false);
    // Asked without waiting: the window does not wait for the bus at its start.
    FBus.callWithCallback(get, this, SLOT(Answered(QDBusMessage)), SLOT(Failed(QDBusError)));
}

void TReaderStatus::Answered(const QDBusMessage& reply) {
    if (reply.arguments().isEmpty()) {
        Gone();
        return;
    }
    Take(qdbus_cast<QVariantMap>(reply.arguments().constFirst()), true);
}

// No status service (ServiceUnknown: autostarting it is not asked for), or one without the
// interface: nothing can be said.
void TReaderStatus::Failed(const QDBusError&) {
    Gone();
}

void TReaderStatus::PropertiesChanged(const QString& interface, const QVariantMap& changed,
                                      const QStringList& invalidated) {
    if (interface != StatusInterface)
        return;
    if (!invalidated.isEmpty())
        Ask();
    Take(changed, false);
}

void TReaderStatus::Gone() {
    FScreenReader.reset();
    FEnabled.reset();
    Set(std::nullopt);
}

void TReaderStatus::Take(const QVariantMap& properties, bool replace) {
    const auto take = [&](const char* name, std::optional<bool>& value) {
        const auto found = properties.constFind(QLatin1String(name));
        if (found != properties.cend() && found->typeId() == QMetaType::Bool)
            value = found->toBool();
        else if (replace)
            value.reset();
    };
    take("ScreenReaderEnabled", FScreenReader);
    take("IsEnabled", FEnabled);
    if (!FScreenReader && !FEnabled)
        Set(std::nullopt);
    else
        Set(FScreenReader.value_or(false) || FEnabled.value_or(false));
}

void TReaderStatus::Set(std::optional<bool> listening) {
    if (listening == FListening)
        return;
    FListening = listening;
    emit Changed();
}
