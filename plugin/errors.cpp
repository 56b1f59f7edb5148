// errors.cpp: the two ways an error leaves the plug-in.
//
//   ThrowHspError(HSPERR_TYPE_MISMATCH);      // the runtime catches HSPERROR
//   RaiseHostError(HSPERR_MISSING_PARENTHESIS); // the runtime's own service
#include "plugin.h"

// A C++ exception of the runtime's type, whose value is the error number.
[[noreturn]] void ThrowHspError(HSPERROR error) { throw error; }

// RaiseError does not return. Should a runtime's service return anyway, the
// error still ends the call rather than letting it run on without a value.
[[noreturn]] void RaiseHostError(HSPERROR error)
{
    pluginState.services->RaiseError(error);
    ThrowHspError(error);
}
