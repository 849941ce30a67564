/*
 * Sets a control's accessible name through the COM annotation service, giving up quietly when COM
 * or the service can't be had.
 */
#include "UAccessibleNames.h"

#include <initguid.h>

#include <oleacc.h>

void NameForAssistiveTechnology(HWND control, const wchar_t* name) {
    // Runs on the first call only, and initializes COM just for that call's thread.
    static const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (!com)
        return;
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&services))))
        return;
    services->SetHwndPropStr(control, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_NAME, name);
    services->Release();
}
