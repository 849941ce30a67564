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
    if (FRule.Next(Outer(), FWindow.geometry(), FClock.elapsed()) == TFrameRule::Step::Correct) {
        FWindow.resize(FRule.InnerSize());
        FWindow.move(FRule.Place());
        FAnswerWait.start();
    }
    if (FRule.Done())
        Stop();
}

// Qt's own frame geometry can keep margins it cached before the window manager announced the
// frame, until the window next moves; the frame extents property is what the manager says now.
QRect TFramePlacement::Outer() const {
    if (FWindow.testAttribute(Qt::WA_WState_Created))
        if (const auto e = X11::FrameExtents(static_cast<X11::Window>(FWindow.winId())))
            return FWindow.geometry().marginsAdded(QMargins(e->Left, e->Top, e->Right, e->Bottom));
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
        X11::FrameExtentsChanged(message, static_cast<X11::Window>(FWindow.winId())))
        CheckLater();
    return false;
}
