#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <vector>

class QWidget;

// What to do about the frame when the window's geometry or its frame changed.
class TFrameRule {
public:
    enum class Step { Wait, Settled, Correct, LetBe };

    // design: the frame's place and outer size, which is also what the window asks for before
    // any frame is known.
    explicit TFrameRule(QRect design) : FDesign(design), FRequested{design} {}

    // The window manager announced its frame's extents, and the program has taken them in: what
    // it asks for from then on is counted from that frame.
    void FrameAnnounced() { FAnnounced = true; }
    // Whether a frame was seen that no announcement has come for yet: one that never comes
    // (a window manager without extents) is waited for AnswerWaitMs, then the frame taken.
    bool AwaitingAnnouncement() const { return !FAnnounced && FUnannouncedSinceMs >= 0; }
    // Decides from the frame's outer rectangle and the client's inner one, both as the window
    // manager left them (never the program's own request before it was answered). Waits while no
    // frame is known, or none was announced yet (a frame already on the X server, ahead of the
    // announcement, would be corrected by margins the program does not have yet); corrects while
    // the window manager is still framing the window, when it frames it anew with other margins,
    // and when it grants one of our own earlier requests late; lets the window be for good once it
    // moved or resized otherwise after it had stood at its place: that was the user. After a
    // correction it waits for the window manager's answer: the same frame seen again is no answer
    // yet, until AnswerWaitMs have passed, when the request is taken as lost (a busy window manager
    // may end its framing where it began) and made again. Gives up after MaxCorrections, against a
    // window manager that never grants the place. nowMs: a steady clock's milliseconds.
    Step Next(QRect outer, QRect inner, qint64 nowMs);
    // Whether the frame has stood at its place; whether a frame was ever seen.
    bool Settled() const { return FSettled; }
    bool Framed() const { return FFramed; }

    // The client size that gives the designed outer size with the last frame seen.
    QSize InnerSize() const { return FDesign.size().shrunkBy(FMargins); }
    QPoint Place() const { return FDesign.topLeft(); }
    bool Done() const { return FDone; }

    static constexpr int MaxCorrections = 8;
    static constexpr qint64 AnswerWaitMs = 1000;

private:
    QRect FDesign;
    QMargins FMargins;
    std::vector<QRect> FRequested; // every client rectangle asked for so far
    bool FSettled = false;
    bool FFramed = false;
    bool FAnnounced = false;
    qint64 FUnannouncedSinceMs = -1; // when a frame was first seen without its announcement
    bool FDone = false;
    QRect FCorrectedOuter, FCorrectedInner; // what the last correction answered
    bool FAwaiting = false;                 // nothing else seen since it
    qint64 FCorrectedAtMs = 0;
    int FCorrections = 0;
};

// Keeps a top-level window's frame at its designed place and outer size while the window
// manager frames it, however long that takes, and never after the user moved or resized it.
// Driven only by what says the frame changed: the window's move, resize and show events and the
// frame-extents changes the window manager announces. Nothing runs while nothing happens: the
// one timer is a single wait after a correction, for an answer that may never come (the rule
// then asks again, a few times at most). Where no window manager frames the window, the place
// asked for before it was mapped is where the X server puts it. Under Wayland, where a client
// cannot place its window, it does nothing.
class TFramePlacement : public QObject, private QAbstractNativeEventFilter {
public:
    TFramePlacement(QWidget& window, QRect design);
    ~TFramePlacement() override;

    // Checks the frame now (also after the window is shown).
    void Check();
    bool Done() const { return FRule.Done(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    void CheckLater();
    void Stop();
    // The client's rectangle and its frame's, as the X server has them now.
    QRect Inner() const;
    QRect Outer(QRect inner) const;

    QWidget& FWindow;
    TFrameRule FRule;
    bool FCheckPending = false;
    bool FStopped = false;
    QTimer FAnswerWait; // single shot
    QElapsedTimer FClock;
};
