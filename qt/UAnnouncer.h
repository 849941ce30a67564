#pragma once

#include "UReaderStatus.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QWidget>

#include <functional>
#include <optional>

// Says text to assistive technology without moving the focus, whatever has it. On Qt 6.8 and
// later it is an announcement of the window's (AT-SPI's object:announcement, which Orca 48
// speaks, where it no longer speaks a notification's appearing); before, a notification that
// appears, which Orca 43 speaks as it does. It takes no room and draws nothing.
class TAnnouncer : public QWidget {
    Q_OBJECT

public:
    // How a text is said: after what is being said (a server's lines), or at once, cutting it
    // short (a line the player asked for).
    enum class TUrgency { Polite, Assertive };

    // The announcer of parent's window, asking bus whether a reader listens.
    explicit TAnnouncer(QWidget* parent,
                        const QDBusConnection& bus = QDBusConnection::sessionBus());

    // Says text (an empty text says nothing), withdrawing the notification before.
    void Announce(const QString& text, TUrgency urgency);
    // Withdraws the notification shown, if any.
    void Withdraw();

    // Whether Qt's bridge to assistive technology is active. It is kept on for a reader
    // started later (QT_LINUX_ACCESSIBILITY_ALWAYS_ON), so it alone does not tell.
    std::function<bool()> BridgeActive = [] { return QAccessible::isActive(); };
    // Whether a screen reader listens: the bridge is active and the session bus says a reader
    // runs (or cannot say). Showing and hiding a widget every tick costs the window a layout
    // pass and a repaint: nothing is said to no one.
    std::function<bool()> Listening = [this] { return BridgeActive() && FReader->Listening(); };

private:
    TReaderStatus* FReader;
};
