#include "UPaneProvider.h"

#include "UAutomation.h"

namespace {

// UI Automation's identifiers, as the system numbers them.
constexpr PATTERNID ValuePattern = 10002;
constexpr PROPERTYID ControlTypeProperty = 30003, NameProperty = 30005,
                     IsKeyboardFocusableProperty = 30009, AutomationIdProperty = 30011,
                     IsPasswordProperty = 30019, IsValuePatternAvailableProperty = 30043,
                     ValueIsReadOnlyProperty = 30046;
constexpr long DocumentControlType = 50030;
// The elements' servers answer on the window's own thread.
constexpr auto Options = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider |
                                                      ProviderOptions_UseComThreading);

VARIANT Text(const wchar_t* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    if (!v.bstrVal)
        v.vt = VT_EMPTY;
    return v;
}

VARIANT Flag(bool on) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

} // namespace

TPaneProvider::TPaneProvider(HWND window, std::function<std::wstring()> text)
    : FWindow(window), FText(std::move(text)) {}

void TPaneProvider::Disconnect() {
    TAutomation::Get().Disconnect(this);
    FWindow = nullptr;
}

HRESULT TPaneProvider::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IRawElementProviderSimple))
        *object = static_cast<IRawElementProviderSimple*>(this);
    else if (riid == __uuidof(IQueltValueProvider))
        *object = static_cast<IQueltValueProvider*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG TPaneProvider::AddRef() {
    return ULONG(InterlockedIncrement(&FReferences));
}

ULONG TPaneProvider::Release() {
    const LONG left = InterlockedDecrement(&FReferences);
    if (left == 0)
        delete this;
    return ULONG(left);
}

HRESULT TPaneProvider::get_ProviderOptions(enum ProviderOptions* options) {
    if (!options)
        return E_POINTER;
    *options = Options;
    return S_OK;
}

HRESULT TPaneProvider::GetPatternProvider(PATTERNID pattern, IUnknown** provider) {
    if (!provider)
        return E_POINTER;
    *provider = nullptr;
    if (!FWindow)
        return TAutomation::ElementNotAvailable;
    if (pattern == ValuePattern) {
        *provider = static_cast<IQueltValueProvider*>(this);
        AddRef();
    }
    return S_OK;
}

HRESULT TPaneProvider::GetPropertyValue(PROPERTYID property, VARIANT* value) {
    if (!value)
        return E_POINTER;
    VariantInit(value);
    if (!FWindow)
        return TAutomation::ElementNotAvailable;
    switch (property) {
    case ControlTypeProperty:
        value->vt = VT_I4;
        value->lVal = DocumentControlType;
        break;
    case NameProperty:
        *value = Text(L"Game output");
        break;
    case AutomationIdProperty:
        *value = Text(L"MemoOutput");
        break;
    case IsKeyboardFocusableProperty:
    case IsValuePatternAvailableProperty:
    case ValueIsReadOnlyProperty:
        *value = Flag(true);
        break;
    case IsPasswordProperty:
        *value = Flag(false);
        break;
    default:
        break; // VT_EMPTY: the host's answer, or the default
    }
    return S_OK;
}

HRESULT TPaneProvider::get_HostRawElementProvider(IRawElementProviderSimple** host) {
    if (!host)
        return E_POINTER;
    if (!FWindow) {
        *host = nullptr;
        return TAutomation::ElementNotAvailable;
    }
    return TAutomation::Get().HostProviderFromHwnd(FWindow, host);
}

HRESULT TPaneProvider::SetValue(LPCWSTR) {
    return TAutomation::ElementNotEnabled; // read-only
}

HRESULT TPaneProvider::get_Value(BSTR* value) {
    if (!value)
        return E_POINTER;
    *value = nullptr;
    if (!FWindow)
        return TAutomation::ElementNotAvailable;
    const std::wstring text = FText();
    *value = SysAllocStringLen(text.data(), UINT(text.size()));
    return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT TPaneProvider::get_IsReadOnly(BOOL* readOnly) {
    if (!readOnly)
        return E_POINTER;
    *readOnly = TRUE;
    return S_OK;
}
