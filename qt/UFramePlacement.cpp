#include "UFramePlacement.h"

#include "UX11.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>

TFrameRule::Step TFrameRule::Next(QRect outer, QRect inner, qint64 nowMs) {
    if (FDone)
        return Step::LetBe;
    if (outer == inner)
        return Step::Wait; // no frame known yet
    // A frame already at its place needs no margins to be judged: it stands there, and a move
    // after it is the user's, announced or not.
    if (!FAnnounced && !FSettled && outer != FDesign) {
        // The announcement may still be in the program's queue; a window manager that never
        // announces its extents (twm) leaves the frame Qt found around the window, after a wait.
        if (FUnannouncedSinceMs < 0)
            FUnannouncedSinceMs = nowMs;
        if (nowMs - FUnannouncedSinceMs < AnswerWaitMs)
            return Step::Wait;
    }
    FFramed = true;
    if (FAwaiting && outer == FCorrectedOuter && inner == FCorrectedInner &&
        nowMs - FCorrectedAtMs < AnswerWaitMs)
        return Step::Wait; // the last correction is not answered yet
    FAwaiting = false;
    const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(),
                           outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const bool reframed = margins != FMargins;
    FMargins = margins;
    if (outer == FDesign) {
        FSettled = true;
        return Step::Settled;
    }
    const bool ours = std::find(FRequested.begin(), FRequested.end(), inner) != FRequested.end();
    if ((FSettled && !reframed && !ours) || FCorrections == MaxCorrections) {
        FDone = true;
        return Step::LetBe;
    }
    ++FCorrections;
    FCorrectedOuter = outer;
    FCorrectedInner = inner;
    FAwaiting = true;
    FCorrectedAtMs = nowMs;
    FRequested.emplace_back(Place() + QPoint(margins.left(), margins.top()), InnerSize());
    return Step::Correct;
}

TFramePlacement::TFramePlacement(QWidget& window, QRect design)
    : QObject(&window), FWindow(window), FRule(design) {
    FWindow.installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
    FClock.start();
    FAnswerWait.setSingleShot(true);
    // A little past the rule's wait, so that the same frame seen then counts as no answer.
    FAnswerWait.setInterval(int(TFrameRule::AnswerWaitMs) + 50);
    connect(&FAnswerWait, &QTimer::timeout, this, [this] { Check(); });
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        Stop();
    else if (!X11::Available())
        FRule.FrameAnnounced(); // no window manager to announce it: Qt's frame is all there is
}

TFramePlacement::~TFramePlacement() {
    Stop();
}

void TFramePlacement::Stop() {
    if (FStopped)
        return;
    FStopped = true;
    FAnswerWait.stop();
    FWindow.removeEventFilter(this);
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

void TFramePlacement::Check() {
    FCheckPending = false;
    if (FStopped || !FWindow.isVisible() ||
        (FWindow.windowState() &
         (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        return;
    const QRect inner = Inner();
    if (FRule.Next(Outer(inner), inner, FClock.elapsed()) == TFrameRule::Step::Correct) {
        FWindow.resize(FRule.InnerSize());
        FWindow.move(FRule.Place());
        FAnswerWait.start();
    } else if (FRule.AwaitingAnnouncement() && !FAnswerWait.isActive()) {
        FAnswerWait.start(); // looks again once the wait for an announcement is over
    }
    if (FRule.Done())
        Stop();
}

// Qt takes a request of its own for the window's new geometry before the window manager has
// answered it, and its frame geometry can keep margins it cached before the window manager
// announced the frame: the X server's geometry and the frame extents property are what the
// window manager made of the window so far.
QRect TFramePlacement::Inner() const {
    if (FWindow.testAttribute(Qt::WA_WState_Created))
        if (const auto g = X11::ClientGeometry(static_cast<X11::Window>(FWindow.winId())))
            return QRect(g->Left, g->Top, g->Width, g->Height);
    return FWindow.geometry();
}

QRect TFramePlacement::Outer(QRect inner) const {
    if (FWindow.testAttribute(Qt::WA_WState_Created))
        if (const auto e = X11::FrameExtents(static_cast<X11::Window>(FWindow.winId())))
            return inner.marginsAdded(QMargins(e->Left, e->Top, e->Right, e->Bottom));
    return FWindow.frameGeometry();
}

// Qt applies a configure or a frame change after the filters saw it: look once it has.
void TFramePlacement::CheckLater() {
    if (FCheckPending || FStopped)
        return;
    FCheckPending = true;
    QTimer::singleShot(0, this, [this] { Check(); });
}

bool TFramePlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &FWindow && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                event->type() == QEvent::Show))
        CheckLater();
    return false;
}

bool TFramePlacement::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type == "xcb_generic_event_t" && FWindow.testAttribute(Qt::WA_WState_Created) &&
        X11::FrameExtentsChanged(message, static_cast<X11::Window>(FWindow.winId()))) {
        FRule.FrameAnnounced(); // Qt takes the new margins in before the check runs
        CheckLater();
    }
    return false;
}
