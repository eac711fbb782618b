#include "rendererchoice.h"

#include <dxgi.h>
#include <windows.h>

namespace renderer {

// The Basic Render Driver (Microsoft's software adapter, vendor 0x1414,
// device 0x8c) is what Windows offers when no GPU driver works.
Machine probeMachine()
{
    IDXGIFactory1 *factory = nullptr;
    if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void **>(&factory))))
        return {true, "the adapters could not be listed"};
    Machine machine{false, "only the Basic Render Driver"};
    IDXGIAdapter1 *adapter = nullptr;
    for (UINT i = 0; factory->EnumAdapters1(i, &adapter) != DXGI_ERROR_NOT_FOUND; ++i) {
        DXGI_ADAPTER_DESC1 desc{};
        const bool described = SUCCEEDED(adapter->GetDesc1(&desc));
        adapter->Release();
        if (!described || (desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE))
            continue;
        if (desc.VendorId == 0x1414 && desc.DeviceId == 0x8c)
            continue;
        machine = {true, "a GPU adapter"};
        break;
    }
    factory->Release();
    return machine;
}

} // namespace renderer
