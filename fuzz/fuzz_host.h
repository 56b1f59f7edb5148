// fuzz_host.h: a runtime for the fuzz targets, driven by the fuzzer's bytes.
// Its services raise the runtime's own exception, count memory, and refuse
// blocks over a limit the way a real allocator reports exhaustion: by not
// returning.
//
//   FuzzHost host;            // PluginState reset, the complex type registered
//   void* p = host.Alloc(64); // through the services, as the plug-in does
#ifndef CXNUM_FUZZ_HOST_H
#define CXNUM_FUZZ_HOST_H

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "plugin/plugin.h"
#include "vartype/vartype.h"

enum { FUZZ_COMPLEX = 9, FUZZ_MEMORY_LIMIT = 1 << 16 };

// The runtime's error service and its allocator's exhaustion.
struct Raised {
    int number;
};
struct OutOfMemory {};

[[noreturn]] inline void Violation(const char* what)
{
    fprintf(stderr, "property violated: %s\n", what);
    abort();
}

#define REQUIRE(condition) ((condition) ? (void)0 : Violation(#condition))

struct FuzzHost {
    HostServices services{};
    TypeHandlerTable table{};
    int tokenType = 0, tokenValue = 0;
    VarRecord* argumentCell = nullptr;
    std::vector<void*> live;  // a handful at a time: a flat list beats a tree
    long allocations = 0;

    FuzzHost();
    ~FuzzHost();
};

inline FuzzHost* fuzzHost;

inline void FuzzRaiseError(int error) { throw Raised{error}; }

inline void* FuzzAllocMemory(int bytes)
{
    if (bytes < 0 || bytes > FUZZ_MEMORY_LIMIT)
        throw OutOfMemory{};
    void* block = malloc(bytes > 0 ? (size_t)bytes : 1);
    fuzzHost->live.push_back(block);
    fuzzHost->allocations++;
    return block;
}

inline bool FuzzIsLive(void* block)
{
    return std::find(fuzzHost->live.begin(), fuzzHost->live.end(), block) != fuzzHost->live.end();
}

inline void FuzzFreeMemory(void* block)
{
    auto at = std::find(fuzzHost->live.begin(), fuzzHost->live.end(), block);
    REQUIRE(at != fuzzHost->live.end());  // only blocks the runtime gave out, once
    *at = fuzzHost->live.back();
    fuzzHost->live.pop_back();
    free(block);
}

inline void FuzzRegisterType(int, TypeInitialiser init)
{
    fuzzHost->table.typeNumber = FUZZ_COMPLEX;
    init(&fuzzHost->table);
}

// Connects the plug-in through its real entry, as the runtime does.
inline FuzzHost::FuzzHost()
{
    fuzzHost = this;
    pluginState = PluginState{};
    services.ArgRecordCell = &argumentCell;
    services.TokenTypeCell = &tokenType;
    services.TokenValueCell = &tokenValue;
    services.RaiseError = FuzzRaiseError;
    services.AllocMemory = FuzzAllocMemory;
    services.FreeMemory = FuzzFreeMemory;
    services.RegisterType = FuzzRegisterType;
    PluginTypeInfo info{};
    info.hostServices = &services;
    hsp3cmdinit(&info);
    REQUIRE(info.functionHandler == FunctionDispatch && HspVarComplex_typeid() == FUZZ_COMPLEX);
}

inline FuzzHost::~FuzzHost()
{
    for (void* block : live)
        free(block);
    fuzzHost = nullptr;
}

#endif
