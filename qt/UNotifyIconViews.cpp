#include "UNotifyIconViews.h"

#include <QMouseEvent>
#include <QPainter>

using namespace NotifyIcon;

namespace {

QString Tip(const TNotifyIconData& data) {
    return data.uFlags & NIF_TIP ? QString::fromLocal8Bit(data.szTip, qstrnlen(data.szTip, 64))
                                 : QString();
}

// The three messages of a button: press, release, double click.
std::uint32_t ButtonMessage(Qt::MouseButton button, int which) {
    switch (button) {
    case Qt::LeftButton:
        return WM_LBUTTONDOWN + which;
    case Qt::RightButton:
        return WM_RBUTTONDOWN + which;
    case Qt::MiddleButton:
        return WM_MBUTTONDOWN + which;
    default:
        return 0;
    }
}

} // namespace

TXEmbedIconView::TXEmbedIconView(X11::Window manager, const TNotifyIconData& data,
                                 TNotifyArea::Deliver deliver)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint),
      FIcon(data.uFlags & NIF_ICON ? data.hIcon : QIcon()), FDeliver(std::move(deliver)) {
    setObjectName(QStringLiteral("NotifyIcon"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_QuitOnClose, false);
    setMouseTracking(true);
    setToolTip(Tip(data));
    setWindowTitle(Tip(data));
    setAccessibleName(Tip(data)); // a screen reader finds the icon by its tip
    // The tray sets the size and place it wants. The window is mapped (out of sight) before
    // the dock request, because a tray that embeds a window it finds unmapped may keep it
    // hidden until the window announces itself again.
    setGeometry(-64, -64, 22, 22);
    show();
    X11::RequestDock(manager, static_cast<X11::Window>(winId()));
}

void TXEmbedIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    FIcon.paint(&painter, rect());
}

void TXEmbedIconView::mousePressEvent(QMouseEvent* event) {
    if (const std::uint32_t m = ButtonMessage(event->button(), 0))
        FDeliver(m);
}

// A release counts only over the icon: one dragged away is not a click on it.
void TXEmbedIconView::mouseReleaseEvent(QMouseEvent* event) {
    if (!rect().contains(event->position().toPoint()))
        return;
    if (const std::uint32_t m = ButtonMessage(event->button(), 1))
        FDeliver(m);
}

void TXEmbedIconView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (const std::uint32_t m = ButtonMessage(event->button(), 2))
        FDeliver(m);
}

void TXEmbedIconView::mouseMoveEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint()))
        FDeliver(WM_MOUSEMOVE);
}

TStatusNotifierIconView::TStatusNotifierIconView(const TNotifyIconData& data,
                                                 TNotifyArea::Deliver deliver) {
    FIcon.setIcon(data.uFlags & NIF_ICON ? data.hIcon : QIcon());
    FIcon.setToolTip(Tip(data));
    QObject::connect(&FIcon, &QSystemTrayIcon::activated,
                     [deliver](QSystemTrayIcon::ActivationReason reason) {
                         switch (reason) {
                         case QSystemTrayIcon::Trigger:
                             deliver(WM_LBUTTONUP);
                             break;
                         case QSystemTrayIcon::DoubleClick:
                             deliver(WM_LBUTTONDBLCLK);
                             break;
                         case QSystemTrayIcon::Context:
                             deliver(WM_RBUTTONUP);
                             break;
                         case QSystemTrayIcon::MiddleClick:
                             deliver(WM_MBUTTONUP);
                             break;
                         default:
                             break;
                         }
                     });
    FIcon.show();
}
