/*
 * Attaches a name, and on request a role and a read-only state, to a window handle through the
 * MSAA annotation service. The service object is fetched anew for each use and released after it;
 * where it cannot be had, nothing is set.
 */
#include "UAccessibleNames.h"

#include <initguid.h>

#include <oleacc.h>

namespace {

// COM is initialized once, on the first caller's thread, and a failure there holds for the rest of
// the run. The caller must release the pointer it gets.
IAccPropServices* Services() {
    static const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    IAccPropServices* services = nullptr;
    if (!com || FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IAccPropServices, reinterpret_cast<void**>(&services))))
        return nullptr;
    return services;
}

void SetNumber(IAccPropServices* services, HWND control, const GUID& property, long value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    services->SetHwndProp(control, DWORD(OBJID_CLIENT), CHILDID_SELF, property, v);
}

} // namespace

void NameForAssistiveTechnology(HWND control, const wchar_t* name) {
    if (IAccPropServices* services = Services()) {
        services->SetHwndPropStr(control, DWORD(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME, name);
        services->Release();
    }
}

void DescribeForAssistiveTechnology(HWND control, const wchar_t* name, long role) {
    NameForAssistiveTechnology(control, name);
    if (IAccPropServices* services = Services()) {
        SetNumber(services, control, PROPID_ACC_ROLE, role);
        SetNumber(services, control, PROPID_ACC_STATE,
                  STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE);
        services->Release();
    }
}
