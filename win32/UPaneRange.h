#pragma once

#include "UPaneProvider.h"
#include "UTextPattern.h"

#include <cstdint>

// A range of the pane's text for UI Automation: from Start() to End(), byte offsets into the
// memo's text, which stay where they are as lines are appended. Units are TPaneText's; a move
// forward never starts a range at the text's end. It holds its pane's provider, and fails as
// the provider does once the pane is gone.
class TPaneRange final : public IQueltTextRangeProvider {
public:
    TPaneRange(TPaneProvider& pane, std::uint64_t start, std::uint64_t end);

    // The range behind a client's range of this pane; null for another pane's or none.
    static TPaneRange* Of(IQueltTextRangeProvider* range, const TPaneProvider& pane);

    std::uint64_t Start() const { return FStart; }
    std::uint64_t End() const { return FEnd; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IQueltTextRangeProvider
    HRESULT STDMETHODCALLTYPE Clone(IQueltTextRangeProvider** range) override;
    HRESULT STDMETHODCALLTYPE Compare(IQueltTextRangeProvider* range, BOOL* same) override;
    HRESULT STDMETHODCALLTYPE CompareEndpoints(TTextEndpoint endpoint,
                                               IQueltTextRangeProvider* target,
                                               TTextEndpoint targetEndpoint, int* order) override;
    HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TTextUnit unit) override;
    HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value, BOOL backward,
                                            IQueltTextRangeProvider** found) override;
    HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                       IQueltTextRangeProvider** found) override;
    HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** rectangles) override;
    HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** element) override;
    HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* text) override;
    HRESULT STDMETHODCALLTYPE Move(TTextUnit unit, int count, int* moved) override;
    HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TTextEndpoint endpoint, TTextUnit unit, int count,
                                                 int* moved) override;
    HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TTextEndpoint endpoint,
                                                  IQueltTextRangeProvider* target,
                                                  TTextEndpoint targetEndpoint) override;
    HRESULT STDMETHODCALLTYPE Select() override;
    HRESULT STDMETHODCALLTYPE AddToSelection() override;
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override;
    HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) override;
    HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** children) override;

private:
    ~TPaneRange(); // released, not deleted

    std::uint64_t& Endpoint(TTextEndpoint endpoint) {
        return endpoint == TTextEndpoint::Start ? FStart : FEnd;
    }
    // Sets an endpoint; the other follows it where they would cross.
    void SetEndpoint(TTextEndpoint endpoint, std::uint64_t position);

    LONG FReferences = 1;
    TPaneProvider& FPane;
    std::uint64_t FStart, FEnd;
};
// Asked of a range to find this pane's own behind it (Of()); no client's interface.
__CRT_UUID_DECL(TPaneRange, 0x826ab9aa, 0xc907, 0x49c8, 0xa9, 0x54, 0x3e, 0x27, 0x2d, 0x31, 0x16,
                0xe0)
