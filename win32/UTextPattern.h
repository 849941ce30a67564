#pragma once

#include <windows.h>

#include <oaidl.h>
#include <ole2.h>
#include <uiautomationcore.h>

// UI Automation's text pattern as the system declares it (ITextProvider and ITextRangeProvider
// in its uiautomationcore.h, which mingw-w64 lacks): the same identifiers, the same methods in
// the same order, and the enumerations' values as the system numbers them.

// TextUnit: what a range moves and expands by.
enum class TTextUnit : int {
    Character = 0,
    Format = 1,
    Word = 2,
    Line = 3,
    Paragraph = 4,
    Page = 5,
    Document = 6
};
// TextPatternRangeEndpoint.
enum class TTextEndpoint : int { Start = 0, End = 1 };
// SupportedTextSelection.
enum class TTextSelection : int { None = 0, Single = 1, Multiple = 2 };
// UiaPoint: a point in screen coordinates.
struct TUiaPoint {
    double x;
    double y;
};

struct IQueltTextRangeProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Clone(IQueltTextRangeProvider** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE Compare(IQueltTextRangeProvider* range, BOOL* same) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(TTextEndpoint endpoint,
                                                       IQueltTextRangeProvider* target,
                                                       TTextEndpoint targetEndpoint,
                                                       int* order) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TTextUnit unit) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value,
                                                    BOOL backward,
                                                    IQueltTextRangeProvider** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                               IQueltTextRangeProvider** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute,
                                                        VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** rectangles) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE Move(TTextUnit unit, int count, int* moved) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TTextEndpoint endpoint, TTextUnit unit,
                                                         int count, int* moved) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TTextEndpoint endpoint,
                                                          IQueltTextRangeProvider* target,
                                                          TTextEndpoint targetEndpoint) = 0;
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** children) = 0;
};
__CRT_UUID_DECL(IQueltTextRangeProvider, 0x5347ad7b, 0xc355, 0x46f8, 0xaf, 0xf5, 0x90, 0x90, 0x33,
                0x58, 0x2f, 0x63)

struct IQueltTextProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** ranges) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** ranges) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* child,
                                                     IQueltTextRangeProvider** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(TUiaPoint point,
                                                     IQueltTextRangeProvider** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(IQueltTextRangeProvider** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(TTextSelection* selection) = 0;
};
__CRT_UUID_DECL(IQueltTextProvider, 0x3589c92c, 0x63f3, 0x4367, 0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7,
                0x7c, 0xf2)
