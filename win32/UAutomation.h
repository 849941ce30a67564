#pragma once

#include <windows.h>

#include <ole2.h>
#include <uiautomationcore.h>

// The UI Automation entry points the program uses, looked up in UIAutomationCore.dll at run time:
// a Windows without them (before Windows 10 1709 for the notification; Wine 8, which has no
// UiaRaiseNotificationEvent) runs the program as before, silently, and the exe imports no DLL
// that is not always there.
class TAutomation {
public:
    // The system's numbers (its uiautomationcoreapi.h does not compile as C++ with mingw-w64).
    static constexpr LONG RootObjectId = -25; // WM_GETOBJECT's object id for UI Automation
    static constexpr HRESULT ElementNotEnabled = HRESULT(0x80040200);
    static constexpr HRESULT ElementNotAvailable = HRESULT(0x80040201);

    // The kinds and the queueing a notification asks for (NotificationKind and
    // NotificationProcessing in the system's headers, which mingw-w64 lacks).
    enum Kind : int { ItemAdded = 0, Other = 4 };
    enum Processing : int { All = 2, MostRecent = 3 };

    static const TAutomation& Get();

    bool CanReturnProviders() const { return FReturnRawElementProvider && FHostProviderFromHwnd; }
    bool CanNotify() const { return FRaiseNotificationEvent != nullptr; }

    LRESULT ReturnRawElementProvider(HWND window, WPARAM w, LPARAM l,
                                     IRawElementProviderSimple* provider) const;
    HRESULT HostProviderFromHwnd(HWND window, IRawElementProviderSimple** provider) const;
    // Whether any client listens; where the system cannot say, it is taken that none does.
    bool ClientsAreListening() const;
    void RaiseNotification(IRawElementProviderSimple* provider, Kind kind, Processing processing,
                           const wchar_t* text, const wchar_t* activity) const;
    void Disconnect(IRawElementProviderSimple* provider) const;

private:
    TAutomation();

    using ReturnRawElementProviderFn = LRESULT(WINAPI*)(HWND, WPARAM, LPARAM,
                                                        IRawElementProviderSimple*);
    using HostProviderFromHwndFn = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
    using ClientsAreListeningFn = BOOL(WINAPI*)();
    using RaiseNotificationEventFn = HRESULT(WINAPI*)(IRawElementProviderSimple*, int, int, BSTR,
                                                      BSTR);
    using DisconnectProviderFn = HRESULT(WINAPI*)(IRawElementProviderSimple*);

    ReturnRawElementProviderFn FReturnRawElementProvider = nullptr;
    HostProviderFromHwndFn FHostProviderFromHwnd = nullptr;
    ClientsAreListeningFn FClientsAreListening = nullptr;
    RaiseNotificationEventFn FRaiseNotificationEvent = nullptr;
    DisconnectProviderFn FDisconnectProvider = nullptr;
};
