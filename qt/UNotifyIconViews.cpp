#include "UNotifyIconViews.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace {

// The X server's time of a button or a move over the icon, as Qt's xcb platform gives it.
std::uint32_t EventTime(const QMouseEvent* event) {
    return static_cast<std::uint32_t>(event->timestamp());
}

// What a button's press, release (0, 1) or double click (2) is over the icon.
std::optional<TIconMouse> ButtonMouse(Qt::MouseButton button, int which) {
    static constexpr TIconMouse left[] = {TIconMouse::LeftDown, TIconMouse::LeftUp,
                                          TIconMouse::LeftDouble};
    static constexpr TIconMouse right[] = {TIconMouse::RightDown, TIconMouse::RightUp,
                                           TIconMouse::RightDouble};
    static constexpr TIconMouse middle[] = {TIconMouse::MiddleDown, TIconMouse::MiddleUp,
                                            TIconMouse::MiddleDouble};
    switch (button) {
    case Qt::LeftButton:
        return left[which];
    case Qt::RightButton:
        return right[which];
    case Qt::MiddleButton:
        return middle[which];
    default:
        return std::nullopt;
    }
}

} // namespace

TXEmbedIconView::TXEmbedIconView(X11::Window manager, const TNotifyIconData& data,
                                 TNotifyArea::TReports reports)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint),
      FIcon(data.Icon), FReports(std::move(reports)) {
    setObjectName(QStringLiteral("NotifyIcon"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_QuitOnClose, false);
    setMouseTracking(true);
    setToolTip(data.Tip);
    setWindowTitle(data.Tip);
    setAccessibleName(data.Tip); // a screen reader finds the icon by its tip
    // Without a minimum and base size in its size hints, trays give the icon a single column.
    setMinimumSize(RequestedSize, RequestedSize);
    setBaseSize(RequestedSize, RequestedSize);
    setGeometry(-64, -64, RequestedSize, RequestedSize);
    // Shown for Qt, but taken off the screen again at once: the tray maps the window once it has
    // embedded it, and some trays give back a window that is mapped when it asks to dock. Qt
    // must not map it again later, or move it within the tray by its own idea of its place.
    show();
    X11::Unmap(static_cast<X11::Window>(winId()));
    FEmbedWait.setSingleShot(true);
    FEmbedWait.setInterval(EmbedWaitMs);
    connect(&FEmbedWait, &QTimer::timeout, this, [this] {
        if (!FEmbedded)
            FReports.Lost();
    });
    X11::WatchRootStructure();
    QCoreApplication::instance()->installNativeEventFilter(this);
    Dock(manager);
}

TXEmbedIconView::~TXEmbedIconView() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

void TXEmbedIconView::Dock(X11::Window manager) {
    FEmbedded = false;
    const auto window = static_cast<X11::Window>(winId());
    X11::Unmap(window);
    X11::RequestDock(manager, window);
    FEmbedWait.start();
}

// Into a tray's window: embedded. Onto the root window: the tray ended (the X server hands its
// windows back, mapped) or gave the icon up; the window leaves the screen, and the icon is lost
// unless a tray takes it again soon.
void TXEmbedIconView::Reparented(X11::Window parent) {
    if (parent != X11::Root()) {
        FEmbedded = true;
        FEmbedWait.stop();
        return;
    }
    X11::Unmap(static_cast<X11::Window>(winId()));
    if (FEmbedded) {
        FEmbedded = false;
        FEmbedWait.start();
    }
}

// A new tray manager gets the icon once Qt has handled the announcement.
bool TXEmbedIconView::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t")
        return false;
    if (const auto parent = X11::ReparentedTo(message, static_cast<X11::Window>(winId())))
        Reparented(*parent);
    else if (const X11::Window manager = X11::TrayManagerAnnounced(message)) {
        const auto dock = [this, manager] { Dock(manager); };
        QMetaObject::invokeMethod(this, dock, Qt::QueuedConnection);
    }
    return false;
}

// At whatever size the tray gives the window: QIcon paints no larger than its largest picture,
// and a tray that draws the window scaled down into its panel (LXQt's) would show a speck.
void TXEmbedIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int side = std::min(width(), height());
    const QRect square((width() - side) / 2, (height() - side) / 2, side, side);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(square, FIcon.pixmap(FIcon.actualSize(QSize(256, 256))));
}

void TXEmbedIconView::mousePressEvent(QMouseEvent* event) {
    if (const auto m = ButtonMouse(event->button(), 0))
        FReports.Mouse(*m, EventTime(event));
}

// A release counts only over the icon: one dragged away is not a click on it.
void TXEmbedIconView::mouseReleaseEvent(QMouseEvent* event) {
    if (!rect().contains(event->position().toPoint()))
        return;
    if (const auto m = ButtonMouse(event->button(), 1))
        FReports.Mouse(*m, EventTime(event));
}

void TXEmbedIconView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (const auto m = ButtonMouse(event->button(), 2))
        FReports.Mouse(*m, EventTime(event));
}

void TXEmbedIconView::mouseMoveEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint()))
        FReports.Mouse(TIconMouse::Move, EventTime(event));
}

TStatusNotifierIconView::TStatusNotifierIconView(const TNotifyIconData& data,
                                                 TNotifyArea::Deliver deliver) {
    FIcon.setIcon(data.Icon);
    FIcon.setToolTip(data.Tip);
    // An activation comes over D-Bus with no X server time of the click; the server's time as the
    // program hears of it is the nearest there is (X11::ServerTime()).
    QObject::connect(
        &FIcon, &QSystemTrayIcon::activated, [deliver](QSystemTrayIcon::ActivationReason reason) {
            std::optional<TIconMouse> mouse;
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                mouse = TIconMouse::LeftUp;
                break;
            case QSystemTrayIcon::DoubleClick:
                mouse = TIconMouse::LeftDouble;
                break;
            case QSystemTrayIcon::Context:
                mouse = TIconMouse::RightUp;
                break;
            case QSystemTrayIcon::MiddleClick:
                mouse = TIconMouse::MiddleUp;
                break;
            default:
                break;
            }
            // Only a click that brings the window back needs the time; asking for
            // it costs a round trip to the X server.
            const bool restores = mouse == TIconMouse::LeftUp || mouse == TIconMouse::LeftDouble;
            if (mouse)
                deliver(*mouse, restores ? X11::ServerTime() : 0);
        });
    FIcon.show();
}
