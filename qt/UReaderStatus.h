#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QVariantMap>

#include <optional>

class QDBusError;
class QDBusMessage;

// Whether a screen reader listens, as assistive technology learns it on the desktop: the
// session bus's accessibility status (org.a11y.Bus's /org/a11y/bus, org.a11y.Status), whose
// ScreenReaderEnabled or IsEnabled says so, followed through its PropertiesChanged signal. A
// reader started by hand may set only IsEnabled.
class TReaderStatus : public QObject {
    Q_OBJECT

public:
    // Asks the status on bus, and follows it, the status service coming and going included. The
    // service is not started for the question: a desktop without it has no reader to ask.
    explicit TReaderStatus(const QDBusConnection& bus, QObject* parent = nullptr);

    // Whether a reader listens; while the bus cannot say (no bus, no status service, no answer
    // yet, or one that carries neither property), it is taken that one may.
    // A "no" is asked again when it is asked for and is older than RecheckMs: a change signal
    // missed (a reader started while the program was busy) costs a moment's lines, not the
    // session's.
    bool Listening();
    static constexpr qint64 RecheckMs = 500;
    // Whether the bus has answered (and the answer holds).
    bool Known() const { return FListening.has_value(); }

signals:
    // The answer changed.
    void Changed();

private slots:
    void Ask();
    void Answered(const QDBusMessage& reply);
    void Failed(const QDBusError& error);
    void PropertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);
    void Gone();

private:
    void Take(const QVariantMap& properties, bool replace);
    void Set(std::optional<bool> listening);

    QDBusConnection FBus;
    std::optional<bool> FScreenReader;
    std::optional<bool> FEnabled;
    std::optional<bool> FListening;
    QElapsedTimer FAsked; // since the last question
};
