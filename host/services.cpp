// services.cpp: the runtime's services and the records it hands the plug-in.
//
// Each record sits inside a larger block of canary bytes, with a snapshot
// of the block kept beside it, and the plug-in may change only the fields
// it is given. After AllocStorage or FreeStorage, the VarRecord it was
// handed is compared with its snapshot; everything else, the canaries
// around each record included, is compared at loading and when the script
// ends: a call that wrote where it should not is found then, if not at once. The host's own writes to a record update the
// snapshot through HostWrote. Memory handed out by AllocMemory is counted
// and carries a canary of its own past its end.
//
//   record->elementIndex = 3; HostWrote(record, &record->elementIndex, 4);
//   void* p = table->ElementPtr(record); CheckRecord(record);
#include <stdlib.h>
#include <string.h>

#include <map>
#include <memory>

#include "host.h"

enum { CANARY = 0xA5, MARGIN = 64 };
static const unsigned char tailCanary[8] = {0xDE, 0xAD, 0xBE, 0xEF, 0xFE, 0xED, 0xFA, 0xCE};

// A record inside canaries: the block in 8-byte words, its snapshot, and
// a mask of the bytes the plug-in may write. The record starts at word
// MARGIN / 8 and spans recordWords. Before the block, outside what is
// compared, sits the address of its Guarded, so a record finds its own.
struct Guarded {
    size_t index;  // in guarded
    const char* what;
    unsigned char* block;
    size_t words, recordWords;
    std::vector<uint64_t> snapshot;
    std::vector<uint64_t> writable;
};
enum { HEADER = 16 };

static std::vector<Guarded*> guarded;
static HostServices* services;
static int tokenType, tokenValue;
static VarRecord* argumentCell;
static std::map<void*, size_t> liveBlocks;
static int64_t allocated, freed;
static size_t mostLive;
PluginType pluginTypes[maxPluginTypes];
size_t pluginTypeCount;
static int nextTypeNumber = firstPluginType;

static void SetWritable(Guarded& g, std::vector<std::pair<size_t, size_t>> writable)
{
    g.writable.assign(g.words, 0);
    for (auto [offset, width] : writable)
        memset((unsigned char*)g.writable.data() + MARGIN + offset, 0xFF, width);
}

// The block and its bookkeeping come from operator new, which meters them
// and throws when the run may not have them; a failure leaves nothing.
static void* NewGuarded(const char* what, size_t size, std::vector<std::pair<size_t, size_t>> writable)
{
    size_t recordWords = (size + 7) / 8, words = recordWords + 2 * MARGIN / 8;
    std::unique_ptr<unsigned char[]> raw(new unsigned char[HEADER + words * 8]);
    std::unique_ptr<Guarded> made(
        new Guarded{guarded.size(), what, raw.get() + HEADER, words, recordWords, std::vector<uint64_t>(words), {}});
    Guarded* g = made.get();
    memcpy(raw.get(), &g, sizeof g);
    memset(g->block, CANARY, words * 8);
    memset(g->block + MARGIN, 0, size);
    memcpy(g->snapshot.data(), g->block, words * 8);
    SetWritable(*g, std::move(writable));
    guarded.push_back(g);
    made.release(), raw.release();
    return g->block + MARGIN;
}

static Guarded* GuardOf(const void* record)
{
    Guarded* g;
    memcpy(&g, (const unsigned char*)record - MARGIN - HEADER, sizeof g);
    return g;
}

static void FreeGuarded(Guarded* g)
{
    delete[] (g->block - HEADER);
    delete g;
}

// Words from..to of the block against the snapshot: a change outside the
// writable bytes is the plug-in's fault; the snapshot takes the rest.
static void Check(Guarded& g, size_t from, size_t to)
{
    uint64_t changed = 0;
    for (size_t w = from; w < to; w++) {
        uint64_t now;
        memcpy(&now, g.block + 8 * w, 8);
        changed |= now ^ g.snapshot[w];
    }
    if (changed == 0)
        return;
    uint64_t forbidden = 0;
    for (size_t w = from; w < to; w++) {
        uint64_t now;
        memcpy(&now, g.block + 8 * w, 8);
        forbidden |= (now ^ g.snapshot[w]) & ~g.writable[w];
    }
    if (forbidden != 0) {
        const unsigned char* before = (const unsigned char*)g.snapshot.data();
        const unsigned char* mask = (const unsigned char*)g.writable.data();
        size_t at = 8 * from;
        while (g.block[at] == before[at] || mask[at])
            at++;
        PluginFault(std::string("the plug-in wrote byte ") + std::to_string((long)at - MARGIN) + " of the " + g.what +
                    " record, which is not its to write");
    }
    memcpy(&g.snapshot[from], g.block + 8 * from, 8 * (to - from));
}

void CheckRecords()
{
    for (Guarded* g : guarded)
        Check(*g, 0, g->words);
}

void CheckRecord(const void* record)
{
    Guarded* g = GuardOf(record);
    Check(*g, MARGIN / 8, MARGIN / 8 + g->recordWords);
}

void HostWrote(const void* record, const void* at, size_t size)
{
    Guarded* g = GuardOf(record);
    memcpy((unsigned char*)g->snapshot.data() + ((const unsigned char*)at - g->block), at, size);
}

static void RaiseError(int error) { throw ScriptError{error, "RaiseError", {}}; }

static void NextToken() { NextTokenService(); }

static int GetArg() { return ReadArgument(&argumentCell); }

static double GetDoubleArg(double defaultValue) { return ReadDoubleArgument(defaultValue); }

// Refuses what a real allocator could not give, as the runtime does: it
// reports the exhaustion itself and does not return. The block counts
// against the run's memory before it is allocated.
static void* AllocMemory(int bytes)
{
    if (bytes < 0)
        PluginFault("AllocMemory: asked for " + std::to_string(bytes) + " bytes");
    if (bytes > maxBlockBytes)
        throw HostError{"AllocMemory: cannot allocate " + std::to_string(bytes) + " bytes, past cxhost's limit of " +
                        std::to_string(maxBlockBytes) + " for one block"};
    ChargeBlock(bytes);
    unsigned char* block = (unsigned char*)malloc((size_t)bytes + sizeof tailCanary);
    if (block == nullptr) {
        ReleaseBlock(bytes);
        throw std::bad_alloc();
    }
    memset(block, 0xCD, (size_t)bytes);  // the plug-in must not rely on zeroed memory
    memcpy(block + bytes, tailCanary, sizeof tailCanary);
    liveBlocks[block] = (size_t)bytes;
    allocated++;
    if (liveBlocks.size() > mostLive)
        mostLive = liveBlocks.size();
    return block;
}

static void FreeMemory(void* block)
{
    auto it = liveBlocks.find(block);
    if (it == liveBlocks.end())
        PluginFault("FreeMemory: the block was not given out by AllocMemory, or was freed already");
    if (memcmp((unsigned char*)block + it->second, tailCanary, sizeof tailCanary) != 0)
        PluginFault("FreeMemory: a write ran past the end of a " + std::to_string(it->second) + "-byte block");
    ReleaseBlock((int64_t)it->second);
    liveBlocks.erase(it);
    free(block);
    freed++;
}

static void RegisterType(int requested, TypeInitialiser init)
{
    if (requested != -1)
        PluginFault("RegisterType: this runtime assigns type numbers itself (asked for " + std::to_string(requested) +
                    ")");
    // Fields the initialiser sets; the rest are the runtime's.
    TypeHandlerTable* table = (TypeHandlerTable*)NewGuarded(
        "TypeHandlerTable", sizeof(TypeHandlerTable),
        {{offsetof(TypeHandlerTable, interfaceVersion), 3 * sizeof(int16_t)},
         {offsetof(TypeHandlerTable, typeName), sizeof(void*)},
         {offsetof(TypeHandlerTable, ConvertIn), 3 * sizeof(void*)},
         {offsetof(TypeHandlerTable, AllocStorage), 3 * sizeof(void*)},
         {offsetof(TypeHandlerTable, BlockInfo), 3 * sizeof(void*) + sizeof table->operators}});
    Guarded* g = GuardOf(table);
    memset(table, 0x5A, sizeof *table);  // the runtime's own fields, to be left alone
    table->typeNumber = (int16_t)nextTypeNumber++;
    HostWrote(table, table, sizeof *table);
    init(table);
    CheckRecords();
    // From here on only the operators write, the result type.
    SetWritable(*g, {{offsetof(TypeHandlerTable, resultType), sizeof(int16_t)}});
    const void* required[] = {(void*)table->typeName, (void*)table->ConvertIn, (void*)table->ConvertOut,
                              (void*)table->ElementPtr, (void*)table->AllocStorage, (void*)table->FreeStorage,
                              (void*)table->Assign};
    for (const void* p : required)
        if (p == nullptr)
            PluginFault("RegisterType: the initialiser left a required field empty");
    if (pluginTypeCount == maxPluginTypes)
        throw HostError{"RegisterType: cxhost keeps at most " + std::to_string(maxPluginTypes) + " value types"};
    pluginTypes[pluginTypeCount++] = PluginType{table, table->valueSize, table->typeName};
    if (table->valueSize <= 0 || table->valueSize > (int)sizeof(Value::raw))
        PluginFault("RegisterType: value size " + std::to_string(table->valueSize) + " is not supported");
}

void InitServices()
{
    liveBlocks = {};
    allocated = 0, freed = 0;
    mostLive = 0;
    pluginTypeCount = 0;
    nextTypeNumber = firstPluginType;
    services = (HostServices*)NewGuarded("HostServices", sizeof(HostServices), {});
    memset(services, 0x3C, sizeof *services);  // unused slots: calling one faults
    services->ArgRecordCell = &argumentCell;
    services->TokenTypeCell = &tokenType;
    services->TokenValueCell = &tokenValue;
    services->RaiseError = RaiseError;
    services->NextToken = NextToken;
    services->GetArg = GetArg;
    services->GetDoubleArg = GetDoubleArg;
    services->AllocMemory = AllocMemory;
    services->FreeMemory = FreeMemory;
    services->RegisterType = RegisterType;
    HostWrote(services, services, sizeof *services);
}

void ReleaseRecords()
{
    for (Guarded* g : guarded)
        FreeGuarded(g);
    guarded.clear();
    services = nullptr;
}

PluginTypeInfo* NewPluginTypeInfo()
{
    PluginTypeInfo* info = (PluginTypeInfo*)NewGuarded(
        "PluginTypeInfo", sizeof(PluginTypeInfo),
        {{offsetof(PluginTypeInfo, functionHandler), 2 * sizeof(void*)}});
    memset(info, 0x77, sizeof *info);
    info->hostServices = services;
    HostWrote(info, info, sizeof *info);
    return info;
}

VarRecord* NewVarRecord()
{
    return (VarRecord*)NewGuarded("VarRecord", sizeof(VarRecord),
                                  {{offsetof(VarRecord, storageMode), sizeof(int16_t)},
                                   {offsetof(VarRecord, dimLength1), sizeof(int32_t)},
                                   {offsetof(VarRecord, byteSize), sizeof(int32_t)},
                                   {offsetof(VarRecord, data), sizeof(void*)}});
}

void DeleteVarRecord(VarRecord* record)
{
    Guarded* g = GuardOf(record);
    // The last record takes its place: a script may have many.
    guarded[g->index] = guarded.back();
    guarded[g->index]->index = g->index;
    guarded.pop_back();
    FreeGuarded(g);
}

void SetCurrentToken(const Token& token)
{
    tokenType = token.cls;
    tokenValue = token.cls == TK_MARK || token.cls == TK_INT ? token.value : 0;
}

int64_t LiveBlocks() { return (int64_t)liveBlocks.size(); }
int64_t BlocksAllocated() { return allocated; }
int64_t BlocksFreed() { return freed; }
int64_t MostLiveBlocks() { return (int64_t)mostLive; }

int TypeByName(const std::string& name)
{
    static const struct {
        const char* name;
        int type;
    } own[] = {{"str", HSPVAR_STR}, {"double", HSPVAR_DOUBLE}, {"int", HSPVAR_INT}};
    for (const auto& t : own)
        if (name == t.name)
            return t.type;
    for (size_t k = 0; k < pluginTypeCount; k++)
        if (name == pluginTypes[k].name)
            return pluginTypes[k].table->typeNumber;
    return 0;
}

int RegisteredTypeCount() { return (int)pluginTypeCount; }
