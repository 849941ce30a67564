#pragma once

#include <QObject>
#include <QTimer>

// The caret blinks while the player types, and rests (shown steadily) after RestAfterMs without
// a key, click or focus change, as many desktops do: a blinking caret repaints and talks to the
// display twice a second for as long as the program runs. Any such input starts it again.
// Until the player first types or clicks, the caret rests sooner: a program started and left
// alone (to log a session, say) then settles within a few seconds instead of ten.
class TCaretBlink : public QObject {
public:
    static constexpr int RestAfterMs = 10000;
    static constexpr int UnusedRestAfterMs = 2000;

    explicit TCaretBlink(int restAfterMs = RestAfterMs, int unusedRestAfterMs = UnusedRestAfterMs,
                         QObject* parent = nullptr);
    ~TCaretBlink() override;

    bool Resting() const { return FResting; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Rest();
    void Wake();

    QTimer FRest;
    int FRestAfterMs;
    bool FUsed = false; // a key or a click came
    int FFlashTime;     // the desktop's own flash time, restored on waking
    bool FResting = false;
};
