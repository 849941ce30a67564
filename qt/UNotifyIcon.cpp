#include "UNotifyIcon.h"

#include "UNotifyIconViews.h"
#include "UX11.h"

#include <QCoreApplication>
#include <QDBusInterface>
#include <QGuiApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

QEvent::Type TNotifyIconEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type TNotifyIconLostEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

TNotifyArea::TNotifyArea() : TNotifyArea(DesktopFactory()) {}

TNotifyArea::TNotifyArea(ViewFactory factory) : FFactory(std::move(factory)) {}

TNotifyArea::~TNotifyArea() = default;

bool TNotifyArea::Add(const TNotifyIconData& data) {
    if (FIcons.count(data.Window))
        return false;
    QPointer<QWidget> target = data.Window;
    TReports reports;
    reports.Mouse = [target](TIconMouse mouse, std::uint32_t time) {
        if (target)
            QCoreApplication::postEvent(target, new TNotifyIconEvent(mouse, time));
    };
    reports.Lost = [target] {
        if (target)
            QCoreApplication::postEvent(target, new TNotifyIconLostEvent);
    };
    auto view = FFactory(data, std::move(reports));
    if (!view)
        return false;
    FIcons.emplace(data.Window, std::move(view));
    return true;
}

bool TNotifyArea::Delete(const TNotifyIconData& data) {
    return FIcons.erase(data.Window) > 0;
}

bool TNotifyArea::Shown(const TNotifyIconData& data) const {
    const auto icon = FIcons.find(data.Window);
    return icon != FIcons.end() && icon->second->Present();
}

namespace {

// A StatusNotifierWatcher on the session bus, with a host of items registered with it.
bool ItemHostThere() {
    QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                           QStringLiteral("/StatusNotifierWatcher"),
                           QStringLiteral("org.kde.StatusNotifierWatcher"));
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

} // namespace

TNotifyArea::ViewFactory TNotifyArea::DesktopFactory() {
    return [](const TNotifyIconData& data, TReports reports) -> std::unique_ptr<INotifyIconView> {
        // Wayland never tells a program that its window was minimized, so nothing would ever
        // hide into an icon, and a click on one cannot bring back a window the compositor put
        // away: minimizing stays the compositor's own, with the window's taskbar entry.
        if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            return nullptr;
        // Plasma's notification area on X11 is a proxy that shows each icon docked in it as an
        // item of Plasma's own tray, and hands a click on the item back to the icon as a click
        // made up on the X server; where a host of items is there, the program's own item
        // takes the click itself.
        if (const X11::Window manager = X11::TrayManager();
            manager && !(X11::ProgramOf(manager) == "xembedsniproxy" && ItemHostThere()))
            return std::make_unique<TXEmbedIconView>(manager, data, std::move(reports));
        if (QSystemTrayIcon::isSystemTrayAvailable())
            return std::make_unique<TStatusNotifierIconView>(data, std::move(reports.Mouse));
        return nullptr;
    };
}
