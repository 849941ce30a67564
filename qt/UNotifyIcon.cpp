#include "UNotifyIcon.h"

#include "UNotifyIconViews.h"
#include "UX11.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

QEvent::Type TNotifyIconEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

TNotifyArea::TNotifyArea() : TNotifyArea(DesktopFactory()) {}

TNotifyArea::TNotifyArea(ViewFactory factory) : FFactory(std::move(factory)) {}

TNotifyArea::~TNotifyArea() = default;

bool TNotifyArea::Add(const TNotifyIconData& data) {
    const auto key = std::make_pair(data.hWnd, data.uID);
    if (FIcons.count(key))
        return false;
    QPointer<QWidget> target = data.hWnd;
    const std::uint32_t message = data.uFlags & NotifyIcon::NIF_MESSAGE ? data.uCallbackMessage : 0;
    const std::uint32_t id = data.uID;
    auto view = FFactory(data, [target, message, id](std::uint32_t mouse) {
        if (target && message)
            QCoreApplication::postEvent(target, new TNotifyIconEvent(message, id, mouse));
    });
    if (!view)
        return false;
    FIcons.emplace(key, std::move(view));
    return true;
}

bool TNotifyArea::Delete(const TNotifyIconData& data) {
    return FIcons.erase(std::make_pair(data.hWnd, data.uID)) > 0;
}

bool TNotifyArea::Shown(const TNotifyIconData& data) const {
    return FIcons.count(std::make_pair(data.hWnd, data.uID)) > 0;
}

TNotifyArea::ViewFactory TNotifyArea::DesktopFactory() {
    return [](const TNotifyIconData& data, Deliver deliver) -> std::unique_ptr<INotifyIconView> {
        if (const X11::Window manager = X11::TrayManager())
            return std::make_unique<TXEmbedIconView>(manager, data, std::move(deliver));
        if (QSystemTrayIcon::isSystemTrayAvailable())
            return std::make_unique<TStatusNotifierIconView>(data, std::move(deliver));
        return nullptr;
    };
}
