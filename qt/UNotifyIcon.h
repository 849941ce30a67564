#pragma once

#include <QEvent>
#include <QIcon>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QWidget;

// The notification area ("tray"), in the terms of the program's icon record: one icon per
// (window, id), added and deleted by explicit calls, whose mouse events come back to the window
// as its callback message carrying the mouse message that happened over the icon.
namespace NotifyIcon {

inline constexpr std::uint32_t NIF_MESSAGE = 0x1, NIF_ICON = 0x2, NIF_TIP = 0x4;
inline constexpr std::uint32_t WM_USER = 0x0400;

// The mouse messages an icon reports.
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
                               WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203,
                               WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
                               WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207,
                               WM_MBUTTONUP = 0x0208, WM_MBUTTONDBLCLK = 0x0209;

} // namespace NotifyIcon

// What describes the icon: the fields of the classic 88-byte record that the program uses.
struct TNotifyIconData {
    std::uint32_t cbSize = 88;
    QWidget* hWnd = nullptr;            // the window that gets the callback message
    std::uint32_t uID = 0;              // the icon's identifier, passed back as wParam
    std::uint32_t uFlags = 0;           // which of the fields below are set
    std::uint32_t uCallbackMessage = 0; // the message the window gets for mouse events
    QIcon hIcon;
    char szTip[64] = {}; // the tip, zero-terminated
};

// The callback message as it reaches the window: a posted event, never a call from inside the
// icon's own event handling.
class TNotifyIconEvent : public QEvent {
public:
    static QEvent::Type EventType();
    TNotifyIconEvent(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
        : QEvent(EventType()), Message(message), WParam(wParam), LParam(lParam) {}
    const std::uint32_t Message, WParam, LParam;
};

// One icon as a desktop shows it.
class INotifyIconView {
public:
    virtual ~INotifyIconView() = default;
};

class TNotifyArea {
public:
    // Reports a mouse message over the icon.
    using Deliver = std::function<void(std::uint32_t mouseMessage)>;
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
    std::map<std::pair<QWidget*, std::uint32_t>, std::unique_ptr<INotifyIconView>> FIcons;
};
