#pragma once

#include <QAccessible>
#include <QWidget>

#include <functional>

// Says text to assistive technology without moving the focus: a notification that a screen
// reader speaks as it appears, whatever has the focus. It takes no room and draws nothing.
class TAnnouncer : public QWidget {
    Q_OBJECT

public:
    explicit TAnnouncer(QWidget* parent);

    // Shows a notification of text (an empty text shows none), withdrawing the one before.
    void Announce(const QString& text);
    // Withdraws the notification shown, if any.
    void Withdraw();

    // Whether assistive technology listens: Qt's bridge to it is active. Showing and hiding a
    // widget every tick costs the window a layout pass and a repaint, so no one listening means
    // nothing is shown.
    std::function<bool()> Listening = [] { return QAccessible::isActive(); };
};
