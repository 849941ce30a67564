#include "UNotifyIconViews.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <optional>

namespace {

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
                                 TNotifyArea::Deliver deliver)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint),
      FIcon(data.Icon), FDeliver(std::move(deliver)) {
    setObjectName(QStringLiteral("NotifyIcon"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_QuitOnClose, false);
    setMouseTracking(true);
    setToolTip(data.Tip);
    setWindowTitle(data.Tip);
    setAccessibleName(data.Tip); // a screen reader finds the icon by its tip
    Dock(manager);
    X11::WatchRootStructure();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TXEmbedIconView::~TXEmbedIconView() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

// The tray sets the size and place it wants. The window is mapped (out of sight) before the
// dock request, because a tray that embeds a window it finds unmapped may keep it hidden until
// the window announces itself again.
void TXEmbedIconView::Dock(X11::Window manager) {
    setGeometry(-64, -64, 22, 22);
    show();
    X11::RequestDock(manager, static_cast<X11::Window>(winId()));
}

// A tray that went took the icon's window out with it (back onto the root window); the new one
// gets it, once Qt has handled the announcement.
bool TXEmbedIconView::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type == "xcb_generic_event_t")
        if (const X11::Window manager = X11::TrayManagerAnnounced(message))
            QMetaObject::invokeMethod(
                this, [this, manager] { Dock(manager); }, Qt::QueuedConnection);
    return false;
}

void TXEmbedIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    FIcon.paint(&painter, rect());
}

void TXEmbedIconView::mousePressEvent(QMouseEvent* event) {
    if (const auto m = ButtonMouse(event->button(), 0))
        FDeliver(*m);
}

// A release counts only over the icon: one dragged away is not a click on it.
void TXEmbedIconView::mouseReleaseEvent(QMouseEvent* event) {
    if (!rect().contains(event->position().toPoint()))
        return;
    if (const auto m = ButtonMouse(event->button(), 1))
        FDeliver(*m);
}

void TXEmbedIconView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (const auto m = ButtonMouse(event->button(), 2))
        FDeliver(*m);
}

void TXEmbedIconView::mouseMoveEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint()))
        FDeliver(TIconMouse::Move);
}

TStatusNotifierIconView::TStatusNotifierIconView(const TNotifyIconData& data,
                                                 TNotifyArea::Deliver deliver) {
    FIcon.setIcon(data.Icon);
    FIcon.setToolTip(data.Tip);
    QObject::connect(&FIcon, &QSystemTrayIcon::activated,
                     [deliver](QSystemTrayIcon::ActivationReason reason) {
                         switch (reason) {
                         case QSystemTrayIcon::Trigger:
                             deliver(TIconMouse::LeftUp);
                             break;
                         case QSystemTrayIcon::DoubleClick:
                             deliver(TIconMouse::LeftDouble);
                             break;
                         case QSystemTrayIcon::Context:
                             deliver(TIconMouse::RightUp);
                             break;
                         case QSystemTrayIcon::MiddleClick:
                             deliver(TIconMouse::MiddleUp);
                             break;
                         default:
                             break;
                         }
                     });
    FIcon.show();
}
