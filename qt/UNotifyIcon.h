#pragma once

#include "UTrayRules.h"

#include <QEvent>
#include <QIcon>
#include <QString>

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
// the icon's own event handling.
class TNotifyIconEvent : public QEvent {
public:
    static QEvent::Type EventType();
    explicit TNotifyIconEvent(TIconMouse mouse) : QEvent(EventType()), Mouse(mouse) {}
    const TIconMouse Mouse;
};

// One icon as a desktop shows it.
class INotifyIconView {
public:
    virtual ~INotifyIconView() = default;
};

// The desktop's notification area: one icon per window, added and deleted by explicit calls.
class TNotifyArea {
public:
    // Reports the mouse over the icon.
    using Deliver = std::function<void(TIconMouse mouse)>;
    // Makes the view of an icon on this desktop, or null when there is no notification area.
    using ViewFactory =
        std::function<std::unique_ptr<INotifyIconView>(const TNotifyIconData&, Deliver)>;

    // The desktop's own notification area: the XEmbed system tray on X11, else a
    // StatusNotifierItem host through Qt.
    TNotifyArea();
    explicit TNotifyArea(ViewFactory factory);
    ~TNotifyArea();

    // Shows the icon; false when it was shown already or there is no notification area.
    bool Add(const TNotifyIconData& data);
    // Removes the icon; false when it was not shown.
    bool Delete(const TNotifyIconData& data);
    bool Shown(const TNotifyIconData& data) const;

    // The factory for the desktop the program runs on.
    static ViewFactory DesktopFactory();

private:
    ViewFactory FFactory;
    std::map<QWidget*, std::unique_ptr<INotifyIconView>> FIcons;
};
