#pragma once

#include "UNotifyIcon.h"
#include "UX11.h"

#include <QAbstractNativeEventFilter>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

// An icon window of our own docked into the XEmbed system tray, so that every button press,
// release, double click and move over it is seen as it happens. The tray maps the window when it
// embeds it, and gives it the size it wants; when the tray ends and a new one starts (a panel
// that restarted, a window manager replaced), the icon docks into the new one.
class TXEmbedIconView : public QWidget, public INotifyIconView, private QAbstractNativeEventFilter {
public:
    // The size the icon asks trays for (most panels honour it, some give it less or more).
    static constexpr int RequestedSize = 22;
    // How long a tray may take to embed the icon before it counts as lost: some take more than a
    // second to dock a new icon, and a panel that crashed is usually back within a few.
    static constexpr int EmbedWaitMs = 5000;

    TXEmbedIconView(X11::Window manager, const TNotifyIconData& data,
                    TNotifyArea::TReports reports);
    ~TXEmbedIconView() override;

    bool Present() const override { return FEmbedded || FEmbedWait.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    void Dock(X11::Window manager);
    void Reparented(X11::Window parent);

    QIcon FIcon;
    TNotifyArea::TReports FReports;
    bool FEmbedded = false;
    QTimer FEmbedWait;
};

// A StatusNotifierItem through Qt, for desktops without an XEmbed tray: the host reports
// activations rather than button events, so an activation stands for the left button's release.
// Qt registers the item again with a tray host that starts anew.
class TStatusNotifierIconView : public INotifyIconView {
public:
    TStatusNotifierIconView(const TNotifyIconData& data, TNotifyArea::Deliver deliver);

private:
    QSystemTrayIcon FIcon;
};
