/*
 * Loads UIAutomationCore.dll on the first call of Get and keeps its five entry points as function
 * pointers. The other methods pass their arguments on, each after checking the pointer it needs,
 * so a missing function costs only its own feature. Where the library does not load, all five are
 * null.
 */
#include "UAutomation.h"

namespace {

template <class F> F Entry(HMODULE module, const char* name) {
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}

} // namespace

TAutomation::TAutomation() {
    // Loaded once and kept for the program's life: providers handed out live as long.
    HMODULE core = LoadLibraryExA("UIAutomationCore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    FReturnRawElementProvider =
        Entry<ReturnRawElementProviderFn>(core, "UiaReturnRawElementProvider");
    FHostProviderFromHwnd = Entry<HostProviderFromHwndFn>(core, "UiaHostProviderFromHwnd");
    FClientsAreListening = Entry<ClientsAreListeningFn>(core, "UiaClientsAreListening");
    FRaiseNotificationEvent = Entry<RaiseNotificationEventFn>(core, "UiaRaiseNotificationEvent");
    FDisconnectProvider = Entry<DisconnectProviderFn>(core, "UiaDisconnectProvider");
}

const TAutomation& TAutomation::Get() {
    // A function-local static is initialized once even if several threads come here first, so they
    // share one set of pointers.
    static const TAutomation automation;
    return automation;
}

LRESULT TAutomation::ReturnRawElementProvider(HWND window, WPARAM w, LPARAM l,
                                              IRawElementProviderSimple* provider) const {
    return FReturnRawElementProvider ? FReturnRawElementProvider(window, w, l, provider) : 0;
}

HRESULT TAutomation::HostProviderFromHwnd(HWND window, IRawElementProviderSimple** provider) const {
    *provider = nullptr;
    // Without the function the caller gets a failure code along with the null provider set above,
    // not an uninitialized pointer.
    return FHostProviderFromHwnd ? FHostProviderFromHwnd(window, provider) : E_NOTIMPL;
}

bool TAutomation::ClientsAreListening() const {
    return FClientsAreListening && FClientsAreListening();
}

void TAutomation::RaiseNotification(IRawElementProviderSimple* provider, Kind kind,
                                    Processing processing, const wchar_t* text,
                                    const wchar_t* activity) const {
    if (!FRaiseNotificationEvent)
        return;
    // The entry point takes BSTRs, so both texts are copied into new ones, which stay ours to
    // free. SysFreeString accepts null, so the frees below also serve when an allocation failed.
    BSTR said = SysAllocString(text);
    BSTR id = SysAllocString(activity);
    // A notification the system could not raise is one no reader would have heard.
    if (said && id)
        FRaiseNotificationEvent(provider, kind, processing, said, id);
    SysFreeString(said);
    SysFreeString(id);
}

void TAutomation::Disconnect(IRawElementProviderSimple* provider) const {
    if (FDisconnectProvider)
        FDisconnectProvider(provider);
}
