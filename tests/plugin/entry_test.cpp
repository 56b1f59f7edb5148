// The entry and the type's registration, byte by byte: the plug-in writes
// the fields it is given and nothing else of the runtime's records.
#include <string.h>

#include <gtest/gtest.h>

#include "support/fake_host.h"

// A record of the runtime's inside a block of canary bytes.
template <typename Record>
struct Canaried {
    // The margin is a multiple of 16, so the record at bytes + 64 keeps the 16-byte alignment of
    // the array.
    enum { MARGIN = 64 };
    alignas(16) unsigned char bytes[MARGIN + sizeof(Record) + MARGIN];
    // No constructor of Record runs, so each field starts as 0xA5 bytes; a test has to set
    // whatever the code under test reads before calling it.
    Canaried() { memset(bytes, 0xA5, sizeof bytes); }
    Record* record() { return (Record*)(bytes + MARGIN); }
    // Offsets (from the record's start) of bytes that differ from `before`.
    std::vector<long> Changed(const unsigned char* before) const
    {
        std::vector<long> changed;
        // The margins are compared too: a write just before the record shows as offset -1, and one
        // just past it as sizeof(Record).
        for (size_t i = 0; i < sizeof bytes; i++)
            if (bytes[i] != before[i])
                changed.push_back((long)i - MARGIN);
        return changed;
    }
};

// The offsets a field covers.
static std::vector<long> Span(size_t offset, size_t width)
{
    std::vector<long> span;
    for (size_t i = 0; i < width; i++)
        span.push_back((long)(offset + i));
    return span;
}

static std::vector<long> Join(std::vector<std::vector<long>> spans)
{
    std::vector<long> all;
    for (auto& s : spans)
        all.insert(all.end(), s.begin(), s.end());
    // The callers look offsets up with binary_search, which needs sorted input whatever order the
    // spans were given in.
    std::sort(all.begin(), all.end());
    return all;
}

TEST(Entry, TypeIdIsZeroBeforeRegistration)
{
    // The constructor resets the global pluginState, so a registration made by an earlier test in
    // the same process cannot show here.
    FakeHost host;
    EXPECT_EQ(HspVarComplex_typeid(), 0);
}

TEST(Entry, InitWritesOnlyTheTwoHandlers)
{
    FakeHost host;
    Canaried<PluginTypeInfo> info;
    Canaried<HostServices> services;
    *services.record() = host.services;
    // Set before the snapshots are taken, so the test's own writes do not count as changes made by
    // the call.
    info.record()->hostServices = services.record();
    unsigned char infoBefore[sizeof info.bytes], servicesBefore[sizeof services.bytes];
    memcpy(infoBefore, info.bytes, sizeof infoBefore);
    memcpy(servicesBefore, services.bytes, sizeof servicesBefore);

    hsp3cmdinit(info.record());

    EXPECT_EQ(info.record()->functionHandler, &FunctionDispatch);
    EXPECT_EQ(info.record()->terminateHandler, &Terminate);
    // Only the two handler fields may differ from the canaries (a pointer
    // byte that happens to equal the canary simply does not show up here).
    std::vector<long> allowed = Join({Span(offsetof(PluginTypeInfo, functionHandler), sizeof(void*)),
                                      Span(offsetof(PluginTypeInfo, terminateHandler), sizeof(void*))});
    for (long at : info.Changed(infoBefore))
        EXPECT_TRUE(std::binary_search(allowed.begin(), allowed.end(), at)) << "byte " << at << " was written";
    // The services record is input only, so there is no allowed span for it: one changed byte in
    // it or its margins fails the test.
    EXPECT_TRUE(services.Changed(servicesBefore).empty());
    // The plug-in keeps the addresses it was given, not copies, so the services record and both
    // token cells must outlive its use of them.
    EXPECT_EQ(pluginState.services, services.record());
    EXPECT_EQ(pluginState.tokenType, &host.tokenType);
    EXPECT_EQ(pluginState.tokenValue, &host.tokenValue);
}

TEST(Entry, RegistersLastWithEverythingInPlace)
{
    FakeHost host;
    PluginTypeInfo info{};
    info.hostServices = &host.services;
    // FakeHost's constructor has already filled in these pointers; clearing them makes the checks
    // in the callback prove that hsp3cmdinit stored them itself.
    pluginState = PluginState{};
    int asked = 0;
    // Runs inside hsp3cmdinit, at the moment the plug-in calls RegisterType, so the expectations
    // see the state at that point and not the state on return.
    host.onRegister = [&](int typeNumber, TypeInitialiser init) {
        asked = typeNumber;
        EXPECT_EQ(init, &HspVarComplex_Init);
        EXPECT_EQ(pluginState.services, &host.services);
        EXPECT_EQ(pluginState.tokenType, &host.tokenType);
        EXPECT_EQ(pluginState.tokenValue, &host.tokenValue);
        EXPECT_EQ(info.functionHandler, &FunctionDispatch);
        EXPECT_EQ(info.terminateHandler, &Terminate);
        // The number has to be in the table before init runs, since init takes it from there; the
        // 12 comes back from HspVarComplex_typeid below.
        host.table.typeNumber = 12;
        init(&host.table);  // the runtime initialises the type during the call
    };
    hsp3cmdinit(&info);
    EXPECT_EQ(asked, -1);
    EXPECT_EQ(host.log, std::vector<std::string>{"RegisterType(-1)"});
    EXPECT_EQ(HspVarComplex_typeid(), 12);
}

TEST(Entry, TerminateReturnsZeroAndChangesNothing)
{
    FakeHost host;
    // Registering first gives pluginState non-zero contents; on an all-zero state, a Terminate
    // that cleared it would go unnoticed.
    RegisterComplex(host);
    PluginState before = pluginState;
    EXPECT_EQ(Terminate(0), 0);
    EXPECT_EQ(memcmp(&before, &pluginState, sizeof before), 0);
}

TEST(Registration, FillsTheTableAndNothingElse)
{
    FakeHost host;
    Canaried<TypeHandlerTable> table;
    table.record()->typeNumber = 9;
    unsigned char before[sizeof table.bytes];
    memcpy(before, table.bytes, sizeof before);

    HspVarComplex_Init(table.record());

    TypeHandlerTable* t = table.record();
    EXPECT_EQ(t->interfaceVersion, 1);
    EXPECT_EQ(t->capabilityFlags, 9);
    EXPECT_EQ(t->valueSize, 16);
    EXPECT_STREQ(t->typeName, "complex");
    EXPECT_EQ(t->ConvertIn, &ConvertIn);
    EXPECT_EQ(t->ConvertOut, &ConvertOut);
    EXPECT_EQ(t->ElementPtr, &ElementPtr);
    EXPECT_EQ(t->AllocStorage, &AllocStorage);
    EXPECT_EQ(t->FreeStorage, &FreeStorage);
    EXPECT_EQ(t->ElementSize, &ElementSize);
    EXPECT_EQ(t->BlockInfo, &BlockInfo);
    EXPECT_EQ(t->ReserveBlock, &ReserveBlock);
    EXPECT_EQ(t->Assign, &Assign);
    // Slots 0 to 3 do arithmetic, 8 and 9 compare, and the ten others share RejectOp, so an
    // unsupported operator still reaches a handler.
    const OperatorHandler slots[16] = {AddTo,     SubFrom,   MulBy,    DivBy,    RejectOp, RejectOp,
                                       RejectOp,  RejectOp,  CompareEq, CompareNe, RejectOp, RejectOp,
                                       RejectOp,  RejectOp,  RejectOp, RejectOp};
    for (int k = 0; k < 16; k++)
        EXPECT_EQ(t->operators[k], slots[k]) << "operator slot " << k;
    // What is kept is the address of this table's field, so the table must stay alive as long as
    // operator handlers may set the result type.
    EXPECT_EQ(pluginState.resultTypeField, &t->resultType);
    EXPECT_EQ(HspVarComplex_typeid(), 9);

    // Only these fields may differ from the canaries; a written field whose
    // value happens to equal a canary byte would merely be missing here.
    std::vector<long> allowed = Join({Span(offsetof(TypeHandlerTable, interfaceVersion), 6),
                                      Span(offsetof(TypeHandlerTable, typeName), sizeof(void*)),
                                      Span(offsetof(TypeHandlerTable, ConvertIn), 3 * sizeof(void*)),
                                      Span(offsetof(TypeHandlerTable, AllocStorage), 3 * sizeof(void*)),
                                      Span(offsetof(TypeHandlerTable, BlockInfo), 19 * sizeof(void*))});
    for (long at : table.Changed(before))
        EXPECT_TRUE(std::binary_search(allowed.begin(), allowed.end(), at)) << "byte " << at << " was written";
}

TEST(Registration, TypeNumberIsSignExtended)
{
    // The last entry is -32768 as an int16_t and must come back as -32768; widened without its
    // sign it would be 32768, and -2 would be 65534.
    const int16_t numbers[] = {5, 0x7fff, -2, (int16_t)0x8000};
    for (int16_t n : numbers) {
        // A new host for each number zeroes pluginState, so the number from the previous round
        // cannot satisfy the check.
        FakeHost host;
        RegisterComplex(host, n);
        EXPECT_EQ(HspVarComplex_typeid(), (int)n);
    }
}
