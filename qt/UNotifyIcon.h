#pragma once

#include "UTrayRules.h"

#include <QEvent>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QWidget;

// The icon as the program describes it: the window that hears of the mouse over it, its
// picture and its tip.
struct TNotifyIconData {
    QWidget* Window = nullptr;
    QIcon Icon;
    QString Tip;
};

// The mouse over the icon as it reaches the window: a posted event, never a call from inside
// the icon's own event handling. Time: the X server's time of it (0 off X11), which a window
// brought back by it hands the window manager as the player's last action.
class TNotifyIconEvent : public QEvent {
public:
    static QEvent::Type EventType();
    TNotifyIconEvent(TIconMouse mouse, std::uint32_t time)
        : QEvent(EventType()), Mouse(mouse), Time(time) {}
    const TIconMouse Mouse;
    const std::uint32_t Time;
};

// The icon went without the program removing it: the notification area ended and none took
// the icon back, or none ever took it.
class TNotifyIconLostEvent : public QEvent {
public:
    static QEvent::Type EventType();
    TNotifyIconLostEvent() : QEvent(EventType()) {}
};

// One icon as a desktop shows it.
class INotifyIconView {
public:
    virtual ~INotifyIconView() = default;
    // False while no notification area shows the icon, though one may take it later.
    virtual bool Present() const { return true; }
};

// The desktop's notification area: one icon per window, added and deleted by explicit calls.
class TNotifyArea {
public:
    // Reports the mouse over the icon, at the X server's time (0 off X11).
    using Deliver = std::function<void(TIconMouse mouse, std::uint32_t time)>;
    // What a view reports to the icon's window, as posted events.
    struct TReports {
        Deliver Mouse;
        std::function<void()> Lost;
    };
    // Makes the view of an icon on this desktop, or null when there is no notification area.
    using ViewFactory =
        std::function<std::unique_ptr<INotifyIconView>(const TNotifyIconData&, TReports)>;

    // The desktop's own notification area: the XEmbed system tray on X11, else a
    // StatusNotifierItem host through Qt.
    TNotifyArea();
    explicit TNotifyArea(ViewFactory factory);
    ~TNotifyArea();

    // Shows the icon; false when it was added already or there is no notification area.
    bool Add(const TNotifyIconData& data);
    // Removes the icon; false when it was not shown.
    bool Delete(const TNotifyIconData& data);
    // Whether the icon is on the desktop now: added, and a notification area shows it, or was
    // just asked to.
    bool Shown(const TNotifyIconData& data) const;

    // The factory for the desktop the program runs on.
    static ViewFactory DesktopFactory();

private:
    ViewFactory FFactory;
    std::map<QWidget*, std::unique_ptr<INotifyIconView>> FIcons;
};
