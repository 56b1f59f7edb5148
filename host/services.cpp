// services.cpp: the runtime's services and the records it hands the plug-in.
//
// Each record sits inside a larger block of canary bytes, and a snapshot of
// the block is compared after every call that may write it: the plug-in may
// change only the fields it is given. Memory handed out by AllocMemory is
// counted and carries a canary of its own past its end.
#include <stdlib.h>
#include <string.h>

#include <deque>
#include <map>

#include "host.h"

enum { CANARY = 0xA5, MARGIN = 64 };
static const unsigned char tailCanary[8] = {0xDE, 0xAD, 0xBE, 0xEF, 0xFE, 0xED, 0xFA, 0xCE};

// A record inside canaries, and the byte ranges the plug-in may write.
struct Guarded {
    const char* what;
    unsigned char* block;
    size_t size;
    std::vector<unsigned char> snapshot;
    std::vector<std::pair<size_t, size_t>> writable;  // offsets in the record
};

static std::vector<Guarded> guarded;
static HostServices* services;
static int tokenType, tokenValue;
static VarRecord* argumentCell;
static std::map<void*, size_t> liveBlocks;
static int64_t allocated;
static std::deque<PluginType> pluginTypes;
static int nextTypeNumber = 5;

static void* NewGuarded(const char* what, size_t size, std::vector<std::pair<size_t, size_t>> writable)
{
    Guarded g{what, (unsigned char*)malloc(size + 2 * MARGIN), size, {}, std::move(writable)};
    memset(g.block, CANARY, size + 2 * MARGIN);
    memset(g.block + MARGIN, 0, size);
    guarded.push_back(g);
    return g.block + MARGIN;
}

static void Snapshot(Guarded& g) { g.snapshot.assign(g.block, g.block + g.size + 2 * MARGIN); }

void SnapshotRecords()
{
    for (Guarded& g : guarded)
        Snapshot(g);
}

static bool Writable(const Guarded& g, size_t at)
{
    if (at < MARGIN || at >= MARGIN + g.size)
        return false;
    for (auto [offset, width] : g.writable)
        if (at - MARGIN >= offset && at - MARGIN < offset + width)
            return true;
    return false;
}

void CheckRecords()
{
    for (Guarded& g : guarded) {
        for (size_t at = 0; at < g.snapshot.size(); at++)
            if (g.block[at] != g.snapshot[at] && !Writable(g, at))
                throw HostError{std::string("the plug-in wrote byte ") + std::to_string((long)at - MARGIN) +
                                " of the " + g.what + " record, which is not its to write"};
        Snapshot(g);
    }
}

static void RaiseError(int error) { throw ScriptError{error, "RaiseError"}; }

static void NextToken() { AdvanceToken(); }

static int GetArg() { return ReadArgument(&argumentCell); }

static double GetDoubleArg(double defaultValue) { return ReadDoubleArgument(defaultValue); }

// Refuses what a real allocator could not give, as the runtime does: it
// reports the exhaustion itself and does not return.
static void* AllocMemory(int bytes)
{
    if (bytes < 0 || bytes > (1 << 30))
        throw HostError{"AllocMemory: cannot allocate " + std::to_string(bytes) + " bytes"};
    unsigned char* block = (unsigned char*)malloc((size_t)bytes + sizeof tailCanary);
    memset(block, 0xCD, (size_t)bytes);  // the plug-in must not rely on zeroed memory
    memcpy(block + bytes, tailCanary, sizeof tailCanary);
    liveBlocks[block] = (size_t)bytes;
    allocated++;
    return block;
}

static void FreeMemory(void* block)
{
    auto it = liveBlocks.find(block);
    if (it == liveBlocks.end())
        throw HostError{"FreeMemory: the block was not given out by AllocMemory, or was freed already"};
    if (memcmp((unsigned char*)block + it->second, tailCanary, sizeof tailCanary) != 0)
        throw HostError{"FreeMemory: a write ran past the end of a " + std::to_string(it->second) +
                        "-byte block"};
    liveBlocks.erase(it);
    free(block);
}

static void RegisterType(int requested, TypeInitialiser init)
{
    if (requested != -1)
        throw HostError{"RegisterType: this runtime assigns type numbers itself (asked for " +
                        std::to_string(requested) + ")"};
    // Fields the initialiser sets; the rest are the runtime's.
    TypeHandlerTable* table = (TypeHandlerTable*)NewGuarded(
        "TypeHandlerTable", sizeof(TypeHandlerTable),
        {{offsetof(TypeHandlerTable, interfaceVersion), 3 * sizeof(int16_t)},
         {offsetof(TypeHandlerTable, typeName), sizeof(void*)},
         {offsetof(TypeHandlerTable, ConvertIn), 3 * sizeof(void*)},
         {offsetof(TypeHandlerTable, AllocStorage), 3 * sizeof(void*)},
         {offsetof(TypeHandlerTable, BlockInfo), 3 * sizeof(void*) + sizeof table->operators}});
    size_t g = guarded.size() - 1;
    memset(table, 0x5A, sizeof *table);  // the runtime's own fields, to be left alone
    table->typeNumber = (int16_t)nextTypeNumber++;
    SnapshotRecords();
    init(table);
    CheckRecords();
    // From here on the operators write the result type.
    guarded[g].writable.push_back({offsetof(TypeHandlerTable, resultType), sizeof(int16_t)});
    const void* required[] = {(void*)table->typeName, (void*)table->ConvertIn, (void*)table->ConvertOut,
                              (void*)table->ElementPtr, (void*)table->AllocStorage, (void*)table->FreeStorage,
                              (void*)table->Assign};
    for (const void* p : required)
        if (p == nullptr)
            throw HostError{"RegisterType: the initialiser left a required field empty"};
    pluginTypes.push_back(PluginType{table, table->valueSize, table->typeName});
    if (table->valueSize <= 0 || table->valueSize > (int)sizeof(Value::raw))
        throw HostError{"RegisterType: value size " + std::to_string(table->valueSize) + " is not supported"};
}

void InitServices()
{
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
    SnapshotRecords();
}

void ReleaseRecords()
{
    for (Guarded& g : guarded)
        free(g.block);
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
    SnapshotRecords();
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
    for (size_t i = 0; i < guarded.size(); i++)
        if (guarded[i].block + MARGIN == (unsigned char*)record) {
            free(guarded[i].block);
            guarded.erase(guarded.begin() + (long)i);
            return;
        }
}

void SetCurrentToken(const Token& token)
{
    tokenType = token.cls;
    tokenValue = token.cls == TK_MARK || token.cls == TK_INT ? token.value : 0;
}

int64_t LiveBlocks() { return (int64_t)liveBlocks.size(); }
int64_t BlocksAllocated() { return allocated; }

const PluginType* FindPluginType(int type)
{
    for (const PluginType& t : pluginTypes)
        if (t.table->typeNumber == type)
            return &t;
    return nullptr;
}

int TypeByName(const std::string& name)
{
    static const struct {
        const char* name;
        int type;
    } own[] = {{"str", HSPVAR_STR}, {"double", HSPVAR_DOUBLE}, {"int", HSPVAR_INT}};
    for (const auto& t : own)
        if (name == t.name)
            return t.type;
    for (const PluginType& t : pluginTypes)
        if (name == t.name)
            return t.table->typeNumber;
    return 0;
}

int RegisteredTypeCount() { return (int)pluginTypes.size(); }
