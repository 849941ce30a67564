#pragma once

#include <windows.h>

#include <ole2.h>
#include <uiautomationcore.h>

#include "UPaneText.h"
#include "UTextPattern.h"

#include <cstdint>
#include <vector>

class TWin32Memo;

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
// value is its text and whose text pattern reads it by character, word, line, page or whole
// (TPaneText's units), with the pane's selection, and the element the program's notifications
// (each tick's new lines) are raised for. A range is two byte offsets into the memo's text,
// which only grows at its end, and reads only its own bytes. The window answers WM_GETOBJECT
// with it; the window's own place, focus and keyboard come from the system's provider for the
// window (the host). It answers on the window's thread.
class TPaneProvider final : public IRawElementProviderSimple,
                            public IQueltValueProvider,
                            public IQueltTextProvider {
public:
    explicit TPaneProvider(TWin32Memo& memo);

    // The window is gone: clients are told, and asking the provider or its ranges then fails.
    void Disconnect();
    bool Connected() const { return FMemo != nullptr; }

    // For the ranges, while connected: the memo, its text's units (a page the view's rows), the
    // view's rows that show [from, to) as rectangles on the screen (a degenerate range: its
    // caret's), and the range that holds the rows in view.
    TWin32Memo& Memo() const { return *FMemo; }
    const TPaneText& Text();
    std::vector<RECT> RowsOnScreen(std::uint64_t from, std::uint64_t to) const;
    // The bytes of the text that clients' questions read so far, for tests.
    std::uint64_t BytesRead() const { return FText.BytesRead(); }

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
    // IQueltTextProvider
    HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** ranges) override;
    HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** ranges) override;
    HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* child,
                                             IQueltTextRangeProvider** range) override;
    HRESULT STDMETHODCALLTYPE RangeFromPoint(TUiaPoint point,
                                             IQueltTextRangeProvider** range) override;
    HRESULT STDMETHODCALLTYPE get_DocumentRange(IQueltTextRangeProvider** range) override;
    HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(TTextSelection* selection) override;

private:
    ~TPaneProvider() = default; // released, not deleted

    LONG FReferences = 1;
    HWND FWindow;
    TWin32Memo* FMemo;
    TPaneText FText;
};
