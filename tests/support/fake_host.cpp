// fake_host.cpp: the scripted runtime's services.
#include "fake_host.h"

#include <stdlib.h>
#include <string.h>

// Plays the runtime for the plug-in's handlers: Reset fills a HostServices record with the static
// functions below and points pluginState at it, so a handler under test calls back into the
// script. Those functions take no context argument and find their host through this pointer, which
// Reset sets and the destructor clears, so one host at a time can serve calls. Queued tokens and
// arguments are consumed in order through position and nextArg, while the log, the live map and
// the counters record what the plug-in did.
FakeHost* FakeHost::current;

static void Sync(FakeHost& h)
{
    // Past the end of the script, reads give type 5 with value 0, so a handler that reads too far
    // gets a defined token.
    FakeToken t = h.position < h.tokens.size() ? h.tokens[h.position] : FakeToken{5, 0};
    h.tokenType = t.type;
    h.tokenValue = t.value;
}

static void RaiseError(int error)
{
    FakeHost::current->log.push_back("RaiseError(" + std::to_string(error) + ")");
    throw RaisedError{error};
}

static void NextToken()
{
    FakeHost& h = *FakeHost::current;
    h.log.push_back("NextToken");
    h.position++;
    Sync(h);
}

static FakeArg TakeArg(FakeHost& h)
{
    if (h.nextArg >= h.args.size())
        return FakeArg{2, 0, {}, true, 0.0, nullptr};
    // Copied and counted as taken before `during` runs, so a nested call takes the arguments after
    // this one, and growth of args cannot invalidate it.
    FakeArg a = h.args[h.nextArg++];
    if (a.during)
        a.during();
    return a;
}

static int GetArg()
{
    FakeHost& h = *FakeHost::current;
    h.log.push_back("GetArg");
    FakeArg a = TakeArg(h);
    // Written only after TakeArg returns: a nested GetArg inside `during` uses the same record,
    // and the outer argument must be the one left in it.
    memset(&h.argumentRecord, 0, sizeof h.argumentRecord);
    memcpy(h.argumentBytes, a.bytes, sizeof h.argumentBytes);
    h.argumentRecord.varType = a.type;
    h.argumentRecord.data = h.argumentBytes;
    h.argumentCell = &h.argumentRecord;
    return a.status;
}

static double GetDoubleArg(double defaultValue)
{
    FakeHost& h = *FakeHost::current;
    h.log.push_back("GetDoubleArg");
    h.defaults.push_back(defaultValue);
    FakeArg a = TakeArg(h);
    return a.omitted ? defaultValue : a.real;
}

static void* AllocMemory(int bytes)
{
    FakeHost& h = *FakeHost::current;
    h.log.push_back("AllocMemory(" + std::to_string(bytes) + ")");
    void* block = malloc(bytes > 0 ? (size_t)bytes : 1);
    memset(block, 0xCD, bytes > 0 ? (size_t)bytes : 1);
    h.live[block] = bytes;
    h.allocations++;
    return block;
}

static void FreeMemory(void* block)
{
    FakeHost& h = *FakeHost::current;
    h.log.push_back("FreeMemory");
    // Checked before free, so a second release or a foreign pointer throws here and never reaches
    // the allocator.
    if (h.live.erase(block) != 1)
        throw std::string("FreeMemory of a block AllocMemory did not give");
    free(block);
    h.frees++;
}

static void RegisterType(int typeNumber, TypeInitialiser init)
{
    FakeHost& h = *FakeHost::current;
    h.log.push_back("RegisterType(" + std::to_string(typeNumber) + ")");
    h.registered = init;
    if (h.onRegister)
        h.onRegister(typeNumber, init);
}

FakeHost::FakeHost() { Reset(); }

FakeHost::~FakeHost()
{
    for (auto& [block, size] : live)
        free(block);
    current = nullptr;
}

void FakeHost::Reset()
{
    // Blocks the test left behind are released directly and do not count in frees.
    for (auto& [block, size] : live)
        free(block);
    live.clear();
    services = HostServices{};
    tokens.clear();
    position = 0;
    tokenType = tokenValue = 0;
    argumentCell = nullptr;
    argumentRecord = VarRecord{};
    memset(argumentBytes, 0, sizeof argumentBytes);
    args.clear();
    nextArg = 0;
    log.clear();
    defaults.clear();
    allocations = frees = 0;
    registered = nullptr;
    onRegister = nullptr;
    table = TypeHandlerTable{};
    current = this;
    pluginState = PluginState{};
    services.ArgRecordCell = &argumentCell;
    services.TokenTypeCell = &tokenType;
    services.TokenValueCell = &tokenValue;
    services.RaiseError = RaiseError;
    services.NextToken = NextToken;
    services.GetArg = GetArg;
    services.GetDoubleArg = GetDoubleArg;
    services.AllocMemory = AllocMemory;
    services.FreeMemory = FreeMemory;
    services.RegisterType = RegisterType;
    pluginState.services = &services;
    pluginState.tokenType = &tokenType;
    pluginState.tokenValue = &tokenValue;
}

void FakeHost::Tokens(std::vector<FakeToken> t)
{
    tokens = std::move(t);
    position = 0;
    // The first token is current at once, without a NextToken.
    Sync(*this);
}

void FakeHost::ComplexArg(Complex z, int status, std::function<void()> during)
{
    // The type number is read when the argument is queued, not when it is delivered, so register
    // the type first.
    FakeArg a{status, (int16_t)pluginState.complexType, {}, false, 0.0, std::move(during)};
    memcpy(a.bytes, &z, sizeof z);
    args.push_back(a);
}

void FakeHost::TypedArg(int16_t type, const void* value, size_t size, int status)
{
    FakeArg a{status, type, {}, false, 0.0, nullptr};
    // size may be at most 16, the room in FakeArg::bytes.
    memcpy(a.bytes, value, size);
    args.push_back(a);
}

void FakeHost::StatusArg(int status) { args.push_back(FakeArg{status, 0, {}, true, 0.0, nullptr}); }

void FakeHost::RealArg(double value, std::function<void()> during)
{
    args.push_back(FakeArg{-1, HSPVAR_DOUBLE, {}, false, value, std::move(during)});
}

void FakeHost::OmittedArg() { args.push_back(FakeArg{1, 0, {}, true, 0.0, nullptr}); }

TypeHandlerTable* RegisterComplex(FakeHost& host, int16_t typeNumber)
{
    memset(&host.table, 0, sizeof host.table);
    host.table.typeNumber = typeNumber;
    HspVarComplex_Init(&host.table);
    return &host.table;
}
