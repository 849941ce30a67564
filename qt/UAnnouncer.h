#pragma once

#include <QAccessible>
#include <QWidget>

#include <functional>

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

    explicit TAnnouncer(QWidget* parent);

    // Says text (an empty text says nothing), withdrawing the notification before.
    void Announce(const QString& text, TUrgency urgency);
    // Withdraws the notification shown, if any.
    void Withdraw();

    // Whether assistive technology listens: Qt's bridge to it is active. Showing and hiding a
    // widget every tick costs the window a layout pass and a repaint, so no one listening means
    // nothing is shown.
    std::function<bool()> Listening = [] { return QAccessible::isActive(); };
};
