// entry.cpp: the library's entries and its process-wide state.
//
// The runtime loads the library, calls hsp3cmdinit once with its record, and
// from then on calls the handlers stored in that record and in the complex
// type's table.
#include "plugin.h"
#include "../vartype/vartype.h"

PluginState pluginState;

// Order matters: the registration may call HspVarComplex_Init, and through it
// any handler, before it returns, so everything they read is stored first.
CXNUM_API void CXNUM_STDCALL hsp3cmdinit(PluginTypeInfo* info)
{
    HostServices* services = info->hostServices;
    pluginState.services = services;
    pluginState.tokenType = services->TokenTypeCell;
    pluginState.tokenValue = services->TokenValueCell;
    info->functionHandler = FunctionDispatch;
    info->terminateHandler = Terminate;
    services->RegisterType(-1, HspVarComplex_Init);
}

// Nothing to release: variable storage is the runtime's, freed through
// FreeStorage.
extern "C" int Terminate(int) { return 0; }

#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
