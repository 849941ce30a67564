/*
 * Switches the application's cursor flash time between the desktop's value and 0. A single-shot
 * timer puts the caret to rest, and an event filter on the application object wakes it and starts
 * the wait over.
 */
#include "UCaretBlink.h"

#include <QApplication>
#include <QEvent>
#include <QStyleHints>

TCaretBlink::TCaretBlink(int restAfterMs, int unusedRestAfterMs, QObject* parent)
    : QObject(parent), FRestAfterMs(restAfterMs),
      FFlashTime(QGuiApplication::styleHints()->cursorFlashTime()) {
    FRest.setSingleShot(true);
    FRest.setInterval(unusedRestAfterMs);
    connect(&FRest, &QTimer::timeout, this, [this] { Rest(); });
    QCoreApplication::instance()->installEventFilter(this);
    FRest.start();
}

TCaretBlink::~TCaretBlink() {
    QCoreApplication::instance()->removeEventFilter(this);
    // Only a resting caret has changed the shared style hint, so only then is there something to
    // restore.
    if (FResting)
        QGuiApplication::styleHints()->setCursorFlashTime(FFlashTime);
}

bool TCaretBlink::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
        // The first key, click or input-method event swaps the short wait for the long one; a
        // focus change alone doesn't.
        if (!FUsed) {
            FUsed = true;
            FRest.setInterval(FRestAfterMs);
        }
        Wake();
        break;
    case QEvent::FocusIn:
        Wake();
        break;
    default:
        break;
    }
    // False lets every event travel on to its receiver.
    return false;
}

// A flash time of 0 shows the caret steadily.
void TCaretBlink::Rest() {
    FResting = true;
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void TCaretBlink::Wake() {
    if (FResting) {
        FResting = false;
        QGuiApplication::styleHints()->setCursorFlashTime(FFlashTime);
    }
    FRest.start();
}
