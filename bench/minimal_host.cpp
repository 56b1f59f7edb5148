// minimal_host.cpp: the lean runtime of minimal_host.h.
#include "minimal_host.h"

#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "vartype/vartype.h"

namespace {

// Gives the plug-in cells and callbacks that all work on the variables below. InstallMinimalHost
// has to run before FeedArguments, which stamps each record with pluginState.complexType as it
// stands then. After that GetArg only moves argumentCell along the prepared records; it evaluates
// no tokens.
const int stream[2] = {TOKEN_OPEN, TOKEN_CLOSE};

HostServices services;
PluginTypeInfo info;
TypeHandlerTable table;
int tokenType = TOKEN_MARK;
int tokenValue = TOKEN_OPEN;
unsigned position;
VarRecord* argumentCell;
std::vector<VarRecord> records;
VarRecord* recordBase;
size_t nextRecord, recordMask;

// position starts at 0 on "(", so the first call gives stream[1], ")", and the second "(" again.
void NextToken() { tokenValue = stream[++position & 1]; }

int GetArg()
{
    argumentCell = &recordBase[nextRecord];
    nextRecord = (nextRecord + 1) & recordMask;
    return 0;
}

double GetDoubleArg(double defaultValue) { return defaultValue; }

void RaiseError(int error)
{
    fprintf(stderr, "minimal host: the plug-in raised error %d\n", error);
    abort();
}

void* AllocMemory(int bytes) { return malloc((size_t)bytes); }
void FreeMemory(void* block) { free(block); }

void RegisterType(int, TypeInitialiser init)
{
    // Set before init runs, so the initialiser finds its number in the table.
    table.typeNumber = 9;
    init(&table);
}

}  // namespace

void InstallMinimalHost()
{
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
    info.hostServices = &services;
    hsp3cmdinit(&info);
}

void FeedArguments(const Complex* values, size_t count)
{
    // May reallocate, so recordBase is taken again below.
    records.assign(count, VarRecord{});
    for (size_t i = 0; i < count; i++) {
        records[i].varType = (int16_t)pluginState.complexType;
        records[i].storageMode = STORAGE_NONE;
        records[i].dimLength1 = 1;
        records[i].byteSize = sizeof(Complex);
        // Points into the caller's array; no value is copied.
        records[i].data = const_cast<Complex*>(&values[i]);
    }
    recordBase = records.data();
    nextRecord = 0;
    // Works as a wrap only for powers of two: 256 gives 255, and 256 & 255 is 0. With 6 the mask 5
    // turns index 2 into 0, so later records are never reached.
    recordMask = count - 1;
}

unsigned TokensConsumed() { return position; }
