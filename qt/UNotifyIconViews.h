#pragma once

#include "UNotifyIcon.h"
#include "UX11.h"

#include <QSystemTrayIcon>
#include <QWidget>

// An icon window of our own docked into the XEmbed system tray, so that every button press,
// release, double click and move over it is seen as it happens.
class TXEmbedIconView : public QWidget, public INotifyIconView {
public:
    TXEmbedIconView(X11::Window manager, const TNotifyIconData& data, TNotifyArea::Deliver deliver);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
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
