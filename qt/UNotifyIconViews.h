#pragma once

#include "UNotifyIcon.h"
#include "UX11.h"

#include <QAbstractNativeEventFilter>
#include <QSystemTrayIcon>
#include <QWidget>

// An icon window of our own docked into the XEmbed system tray, so that every button press,
// release, double click and move over it is seen as it happens. When a tray manager starts
// anew (a panel that restarted, a window manager replaced), the icon docks into it.
class TXEmbedIconView : public QWidget, public INotifyIconView, private QAbstractNativeEventFilter {
public:
    TXEmbedIconView(X11::Window manager, const TNotifyIconData& data, TNotifyArea::Deliver deliver);
    ~TXEmbedIconView() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    void Dock(X11::Window manager);

    QIcon FIcon;
    TNotifyArea::Deliver FDeliver;
};

// A StatusNotifierItem through Qt, for desktops without an XEmbed tray: the host reports
// activations rather than button events, so an activation stands for the left button's release.
class TStatusNotifierIconView : public INotifyIconView {
public:
    TStatusNotifierIconView(const TNotifyIconData& data, TNotifyArea::Deliver deliver);

private:
    QSystemTrayIcon FIcon;
};
