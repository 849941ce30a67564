#pragma once

#include <windows.h>

#include <ole2.h>
#include <uiautomationcore.h>

#include <functional>
#include <string>

// UI Automation's read-only value pattern (IValueProvider in the system's headers, which
// mingw-w64 lacks): the pane's whole text as its value.
struct IQueltValueProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* readOnly) = 0;
};
__CRT_UUID_DECL(IQueltValueProvider, 0xc7935180, 0x6fb3, 0x4201, 0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb,
                0xf6, 0x4a)

// The output pane as UI Automation sees it: a read-only document named "Game output" whose
// value is its text, and the element the program's notifications (each tick's new lines) are
// raised for. The window answers WM_GETOBJECT with it; the window's own place, focus and
// keyboard come from the system's provider for the window (the host).
class TPaneProvider final : public IRawElementProviderSimple, public IQueltValueProvider {
public:
    // text: the pane's text when a client asks for it, as UTF-16.
    TPaneProvider(HWND window, std::function<std::wstring()> text);

    // The window is gone: clients are told, and asking the provider then fails.
    void Disconnect();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(enum ProviderOptions* options) override;
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** provider) override;
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override;
    // IQueltValueProvider
    HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE get_Value(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* readOnly) override;

private:
    ~TPaneProvider() = default; // released, not deleted

    LONG FReferences = 1;
    HWND FWindow;
    std::function<std::wstring()> FText;
};
