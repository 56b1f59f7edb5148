// side_plugin.cpp: the stand-in runtime that both builds register with, and
// the rows that time the plug-in through its type table and its function
// handler, as the runtime reaches them.
//
//   InstallSide(&sides[0], "before", "base/libcxnum.so");  // hsp3cmdinit, registration
//   AddPluginRows(peer);    // operators, conversions, storage, text, script calls
//
// The runtime's services do almost nothing, the same for both builds:
// NextToken flips between "(" and ")", GetArg points the argument cell at
// the next of a row's prepared records, GetDoubleArg hands out the next of
// its doubles. Errors never happen in a timed call, except in the refusing
// operator slots, whose throw is caught here as the runtime catches it.
#include "side_by_side.h"

#if defined(_WIN32)
extern "C" {
__declspec(dllimport) void* __cdecl malloc(size_t bytes);
__declspec(dllimport) void __cdecl free(void* block);
}
// A 32-bit stdcall export is decorated with a leading underscore and the byte count of its
// arguments. Here that is one 4-byte pointer, hence @4, and ModuleSymbol has to ask for the
// decorated name.
static const char entryName[] = "_hsp3cmdinit@4";
#else
#include <stdlib.h>
static const char entryName[] = "hsp3cmdinit";
#endif

typedef void(ENTRY_CALL* EntryFn)(PluginTypeInfo* info);
typedef int (*TypeIdFn)();

Side sides[2];
// Running fold of the results. Each timed loop loads it into a local, folds every result into
// that, and stores it back once at the end, so the results stay in use without a write to this
// global per call.
unsigned long long sideSink;

namespace {

// ---- the runtime's side -----------------------------------------------------

// What GetArg and GetDoubleArg deliver during one row's calls.
struct Feed {
    VarRecord records[2 * INPUTS];
    // Index mask for records: the filled count minus one. Wrapping with a mask works only while
    // that count is a power of two, so INPUTS must be one.
    unsigned mask;
    double reals[2 * INPUTS];
    unsigned realMask;
};

HostServices services;
// These two cells and argumentCell are reached by the plug-in through the addresses InstallSide
// puts in services, so both builds read and advance the same ones. StartFeed puts the token cells
// and the feed positions back before a timed run.
int tokenType = TOKEN_MARK;
int tokenValue = TOKEN_OPEN;
VarRecord* argumentCell;
const Feed* feed;
unsigned nextRecord, nextReal;
// The side whose entry function is running, null at all other times. RegisterType gets no side
// argument, so this is how it knows whose table to fill.
Side* registering;

// Two steps bring the value back to the open parenthesis. A call that passes both parentheses
// therefore leaves the token ready for the next call, with no reset inside the timed loop.
void NextToken() { tokenValue = tokenValue == TOKEN_OPEN ? TOKEN_CLOSE : TOKEN_OPEN; }

// Hands out the address of a prepared record and copies nothing, so its cost is the same for every
// argument. The const_cast is needed because the cell's type is a plain VarRecord pointer; the
// feed itself is shared by both sides and must stay unchanged between runs.
int GetArg()
{
    argumentCell = const_cast<VarRecord*>(&feed->records[nextRecord]);
    nextRecord = (nextRecord + 1) & feed->mask;
    return 0;
}

// The caller's default value is ignored: there is always a next double, because the index wraps.
double GetDoubleArg(double)
{
    double x = feed->reals[nextReal];
    nextReal = (nextReal + 1) & feed->realMask;
    return x;
}

// The throw leaves through the plug-in's frames into the benchmark. RefusedOperatorLoop is the one
// loop that catches it; from any other loop it would escape to that loop's caller.
void RaiseError(int error) { throw (HSPERROR)error; }
void* AllocMemory(int bytes) { return malloc((size_t)bytes); }
void FreeMemory(void* block) { free(block); }

// Runs inside the entry call of InstallSide. The type number is stored before init runs, so the
// initialiser already finds it in the table. The number passed in is ignored, and every
// registration gets COMPLEX_TYPE_NUMBER.
void RegisterType(int, TypeInitialiser init)
{
    registering->table.typeNumber = COMPLEX_TYPE_NUMBER;
    init(&registering->table);
}

// Rewinds to the first record and the first double, so every run, on either side, sees the same
// arguments in the same order.
void StartFeed(const Feed* f)
{
    feed = f;
    nextRecord = nextReal = 0;
    tokenType = TOKEN_MARK;
    tokenValue = TOKEN_OPEN;
}

// The argument records of a value list: one per value, as the runtime's
// argument cell names them.
void FillFeed(Feed* f, const Complex* z, const Complex* w, int perCall)
{
    // n runs across both loops, so with perCall 2 the records lie as z[0], w[0], z[1], w[1] and so
    // on, and two GetArg calls in a row deliver one matching pair.
    int n = 0;
    for (int i = 0; i < INPUTS; i++) {
        for (int k = 0; k < perCall; k++) {
            VarRecord& r = f->records[n++];
            r = VarRecord{};
            r.varType = COMPLEX_TYPE_NUMBER;
            r.storageMode = STORAGE_NONE;
            r.dimLength1 = 1;
            r.byteSize = sizeof(Complex);
            // The record points into the caller's operand arrays, which must outlive the feed.
            // They are shared by all rows that use the same operands, so a called function must
            // not write through this pointer.
            r.data = const_cast<Complex*>(k == 0 ? &z[i] : &w[i]);
        }
        // The doubles are filled for every shape of call, as re, im pairs: a function taking two
        // reals gets z[i].re and then z[i].im.
        f->reals[2 * i] = z[i].re;
        f->reals[2 * i + 1] = z[i].im;
    }
    // With perCall 2 the mask is 2 * INPUTS - 1, so the index returns to 0 after the last pair.
    // With perCall 1 just the first INPUTS records are filled, and the smaller mask keeps GetArg
    // off the rest.
    f->mask = (unsigned)(INPUTS * perCall - 1);
    f->realMask = 2 * INPUTS - 1;
}

// ---- the timed loops ----------------------------------------------------------

struct OperatorContext {
    OperatorHandler op;
    const Operands* in;
};

// The runtime copies the left operand where the result goes, then calls the
// slot with the right operand.
void OperatorLoop(const void* context, unsigned long calls)
{
    const OperatorContext* o = (const OperatorContext*)context;
    const Complex* z = o->in->z;
    const Complex* w = o->in->w;
    OperatorHandler op = o->op;
    unsigned long long sink = sideSink;
    for (unsigned long i = 0; i < calls; i++) {
        unsigned k = (unsigned)i & (INPUTS - 1);
        Complex left;
        // The slot writes its result over the left operand, so each call needs a fresh copy.
        // Working on z[k] directly would change the inputs for later calls and for the other side.
        CopyValue(&left, &z[k]);
        op(&left, &w[k]);
        sink = FoldValue(sink, &left);
    }
    sideSink = sink;
}

void RefusedOperatorLoop(const void* context, unsigned long calls)
{
    const OperatorContext* o = (const OperatorContext*)context;
    const Complex* z = o->in->z;
    const Complex* w = o->in->w;
    OperatorHandler op = o->op;
    unsigned long long sink = sideSink;
    for (unsigned long i = 0; i < calls; i++) {
        unsigned k = (unsigned)i & (INPUTS - 1);
        Complex left;
        CopyValue(&left, &z[k]);
        // The try block sits inside the loop so that each refusal costs one throw and one catch. A
        // slot that returned normally would still be folded, by its real part, and the loop would
        // go on.
        try {
            op(&left, &w[k]);
            sink = Fold(sink, &left.re, 8);
        } catch (HSPERROR e) {
            sink = Fold(sink, &e, sizeof e);
        }
    }
    sideSink = sink;
}

struct ConvertContext {
    const TypeHandlerTable* table;
    const Operands* in;
    int type;  // ConvertIn: the source type; ConvertOut: the type wanted
};

int integers[INPUTS];  // ConvertIn's int sources

void ConvertInLoop(const void* context, unsigned long calls)
{
    const ConvertContext* c = (const ConvertContext*)context;
    ConvertInHandler convert = c->table->ConvertIn;
    const Complex* z = c->in->z;
    unsigned long long sink = sideSink;
    for (unsigned long i = 0; i < calls; i++) {
        unsigned k = (unsigned)i & (INPUTS - 1);
        // The source must match the type passed along: an int from integers for HSPVAR_INT,
        // otherwise the real part of z[k] as a double.
        const void* value = c->type == HSPVAR_INT ? (const void*)&integers[k] : (const void*)&z[k].re;
        const unsigned char* r = (const unsigned char*)convert(value, c->type);
        sink = FoldValue(sink, r);
    }
    sideSink = sink;
}

void ConvertOutLoop(const void* context, unsigned long calls)
{
    const ConvertContext* c = (const ConvertContext*)context;
    ConvertOutHandler convert = c->table->ConvertOut;
    const Complex* z = c->in->z;
    int type = c->type;
    // The size of the value behind the returned pointer: 4 bytes for an int, 8 for a double.
    // Folding 8 bytes of an int result would take in bytes that are not part of it.
    size_t bytes = type == HSPVAR_INT ? 4 : 8;
    unsigned long long sink = sideSink;
    for (unsigned long i = 0; i < calls; i++) {
        const void* r = convert(&z[(unsigned)i & (INPUTS - 1)], type);
        sink = Fold(sink, r, bytes);
    }
    sideSink = sink;
}

// The text: its length and its first 8 bytes, as cheap for the peer below.
void TextLoop(const void* context, unsigned long calls)
{
    const ConvertContext* c = (const ConvertContext*)context;
    ConvertOutHandler convert = c->table->ConvertOut;
    const Complex* z = c->in->z;
    unsigned long long sink = sideSink;
    for (unsigned long i = 0; i < calls; i++) {
        const char* text = (const char*)convert(&z[(unsigned)i & (INPUTS - 1)], HSPVAR_STR);
        // The text is measured and folded before the next convert call, so the loop does not
        // depend on the pointer staying valid after that.
        size_t n = strlen(text);
        sink = Fold(sink + n, text, n);
    }
    sideSink = sink;
}

struct PeerContext {
    TextPeer peer;
    const Operands* in;
};

void TextPeerLoop(const void* context, unsigned long calls)
{
    const PeerContext* p = (const PeerContext*)context;
    const Complex* z = p->in->z;
    // 32 bytes each is the size the peer passes as its limit to the formatting function, so
    // smaller buffers could be overrun.
    char re[32], im[32];
    unsigned long long sink = sideSink;
    for (unsigned long i = 0; i < calls; i++) {
        // The peer reads two doubles from this address, so it relies on im following re directly
        // in Complex. It formats both parts, though the fold below takes the real part's text
        // alone.
        p->peer(&z[(unsigned)i & (INPUTS - 1)].re, re, im);
        size_t n = strlen(re);
        sink = Fold(sink + n, re, n);
    }
    sideSink = sink;
}

struct StorageContext {
    const TypeHandlerTable* table;
    const Operands* in;
};

// Shared by both sides and by two loops: ElementPtrLoop takes addresses in it, AssignLoop
// overwrites it. No loop depends on what an earlier one left here.
Complex elements[INPUTS];  // a variable's storage

// The runtime's reach into a variable: the record names the element.
void ElementPtrLoop(const void* context, unsigned long calls)
{
    const StorageContext* s = (const StorageContext*)context;
    ElementPtrHandler elementPtr = s->table->ElementPtr;
    VarRecord var{};
    var.varType = COMPLEX_TYPE_NUMBER;
    var.storageMode = STORAGE_OWNED;
    var.dimLength1 = INPUTS;
    var.byteSize = (int32_t)sizeof elements;
    var.data = elements;
    unsigned long long sink = sideSink;
    for (unsigned long i = 0; i < calls; i++) {
        var.elementIndex = (int32_t)((unsigned)i & (INPUTS - 1));
        const char* p = (const char*)elementPtr(&var);
        // Folds the distance from the start of the storage, not the address, so the sum does not
        // depend on where the array was loaded. For index 3 and 16-byte elements the offset is 48.
        long offset = (long)(p - (const char*)elements);
        sink = Fold(sink, &offset, sizeof offset);
    }
    sideSink = sink;
}

void AssignLoop(const void* context, unsigned long calls)
{
    const StorageContext* s = (const StorageContext*)context;
    AssignHandler assign = s->table->Assign;
    const Complex* z = s->in->z;
    VarRecord var{};
    var.varType = COMPLEX_TYPE_NUMBER;
    var.storageMode = STORAGE_OWNED;
    var.dimLength1 = INPUTS;
    var.byteSize = (int32_t)sizeof elements;
    var.data = elements;
    unsigned long long sink = sideSink;
    for (unsigned long i = 0; i < calls; i++) {
        unsigned k = (unsigned)i & (INPUTS - 1);
        assign(&var, &elements[k], &z[k]);
        // Reads back from the storage, because the effect of Assign is the stored element. The
        // destination is passed explicitly, so var.elementIndex stays 0 throughout.
        sink = Fold(sink, &elements[k].im, 8);
    }
    sideSink = sink;
}

struct DispatchContext {
    FunctionHandler dispatch;
    int id;
    const Feed* feed;
};

// The runtime's side of a script call: the handler, then the value copied
// out of the slot it returned, 8 bytes for a double and 16 for a complex.
void DispatchLoop(const void* context, unsigned long calls)
{
    const DispatchContext* d = (const DispatchContext*)context;
    FunctionHandler dispatch = d->dispatch;
    int id = d->id;
    // Must come before the first dispatch: the previous row left feed pointing at its own
    // arguments, with the positions wherever its last call stopped.
    StartFeed(d->feed);
    unsigned long long sink = sideSink;
    for (unsigned long i = 0; i < calls; i++) {
        // Passed to the handler to be set to the type of its result, which then decides how many
        // bytes are read from the returned slot.
        int type = 0;
        const unsigned char* r = (const unsigned char*)dispatch(&type, id);
        sink = type == HSPVAR_DOUBLE ? Fold(sink, r, 8) : FoldValue(sink, r);
    }
    sideSink = sink;
}

// ---- the rows ------------------------------------------------------------------

const char* const operatorNames[16] = {
    "AddTo, slot 0 (+)",  "SubFrom, slot 1 (-)",  "MulBy, slot 2 (*)",    "DivBy, slot 3 (/)",
    "slot 4, refused",    "slot 5, refused",      "slot 6, refused",      "slot 7, refused",
    "CompareEq, slot 8",  "CompareNe, slot 9",    "slot 10, refused",     "slot 11, refused",
    "slot 12, refused",   "slot 13, refused",     "slot 14, refused",     "slot 15, refused",
};
const char* const operatorKeys[16] = {
    "op.0", "op.1", "op.2",  "op.3",  "op.4",  "op.5",  "op.6",  "op.7",
    "op.8", "op.9", "op.10", "op.11", "op.12", "op.13", "op.14", "op.15",
};

// Indexed by side, then slot. A row keeps just the address of its context, so these arrays, like
// the other context arrays below, have static storage and last as long as the rows.
OperatorContext operatorContexts[2][16];

// The careful paths of * and /, each beside its slot's ordinary row: a part
// that cancels (the exact products), parts beyond the double range (carried
// wide), and real operands, whose zero parts the quick test leaves to the
// careful path.
const struct CarefulRow {
    int slot;
    const char* key;
    const char* name;
    OperandKind kind;
} carefulRows[] = {
    {2, "op.2.cancel", "MulBy, careful", MUL_CANCEL}, {2, "op.2.wide", "MulBy, wide", BEYOND},
    {2, "op.2.real", "MulBy, zero parts", REALS},     {3, "op.3.cancel", "DivBy, careful", DIV_CANCEL},
    {3, "op.3.wide", "DivBy, wide", BEYOND},          {3, "op.3.real", "DivBy, zero parts", REALS},
};
enum { CAREFUL_ROWS = sizeof carefulRows / sizeof carefulRows[0] };
OperatorContext carefulContexts[2][CAREFUL_ROWS];

void AddOperatorRows()
{
    int first = -1;
    for (int slot = 0; slot < 16; slot++) {
        bool refused = (slot >= 4 && slot <= 7) || slot >= 10;
        Row* row = AddRow(GROUP_OPERATORS, operatorKeys[slot], operatorNames[slot],
                          OperandsOf(PLANE).label, refused ? NOTE_EXCEPTION : NOTE_NONE);
        for (int s = 0; s < 2; s++) {
            operatorContexts[s][slot] = {sides[s].table.operators[slot], &OperandsOf(PLANE)};
            row->loop[s] = refused ? RefusedOperatorLoop : OperatorLoop;
            row->context[s] = &operatorContexts[s][slot];
        }
        if (slot == 0)
            first = row->index;
    }
    for (int c = 0; c < CAREFUL_ROWS; c++) {
        const CarefulRow& entry = carefulRows[c];
        const Operands& in = OperandsOf(entry.kind);
        Row* row = AddRow(GROUP_OPERATORS, entry.key, entry.name, in.label, NOTE_NONE);
        for (int s = 0; s < 2; s++) {
            carefulContexts[s][c] = {sides[s].table.operators[entry.slot], &in};
            row->loop[s] = OperatorLoop;
            row->context[s] = &carefulContexts[s][c];
        }
        row->ordinary = first + entry.slot;
    }
}

struct ValueRow {
    const char* key;
    const char* name;
    Loop loop;
    int type;
    OperandKind kind;
};

const ValueRow valueRows[] = {
    {"in.double", "ConvertIn, double", ConvertInLoop, HSPVAR_DOUBLE, REAL},
    {"in.int", "ConvertIn, int", ConvertInLoop, HSPVAR_INT, REAL},
    {"out.double", "ConvertOut, to double", ConvertOutLoop, HSPVAR_DOUBLE, REAL},
    {"out.int", "ConvertOut, to int", ConvertOutLoop, HSPVAR_INT, REAL},
    {"element", "ElementPtr", ElementPtrLoop, 0, PLANE},
    {"assign", "Assign", AssignLoop, 0, PLANE},
};
enum { VALUE_ROWS = sizeof valueRows / sizeof valueRows[0] };

ConvertContext convertContexts[2][VALUE_ROWS];
StorageContext storageContexts[2][VALUE_ROWS];

// Fills the int sources first: the real part times 1000, cut toward zero, so 2.5 becomes 2500. The
// scaling keeps fractions that a plain cast would lose.
void AddValueRows()
{
    for (int i = 0; i < INPUTS; i++)
        integers[i] = (int)(OperandsOf(REAL).z[i].re * 1000);
    for (int v = 0; v < VALUE_ROWS; v++) {
        const ValueRow& entry = valueRows[v];
        Row* row = AddRow(GROUP_VALUES, entry.key, entry.name,
                          entry.type == HSPVAR_INT && entry.loop == ConvertInLoop ? "int +-500..4000"
                                                                               : OperandsOf(entry.kind).label,
                          NOTE_NONE);
        for (int s = 0; s < 2; s++) {
            row->loop[s] = entry.loop;
            // The loop function decides which struct its context pointer is cast to. A new loop
            // that reads a StorageContext must be added to this test, or it would be handed a
            // ConvertContext.
            if (entry.loop == ElementPtrLoop || entry.loop == AssignLoop) {
                storageContexts[s][v] = {&sides[s].table, &OperandsOf(entry.kind)};
                row->context[s] = &storageContexts[s][v];
            } else {
                convertContexts[s][v] = {&sides[s].table, &OperandsOf(entry.kind), entry.type};
                row->context[s] = &convertContexts[s][v];
            }
        }
    }
}

const OperandKind textKinds[] = {TEXT, PLANE};
const char* const textKeys[] = {"text", "text.plane"};
ConvertContext textContexts[2][2];
PeerContext peerContexts[2];

void AddTextRows(TextPeer peer)
{
    for (int t = 0; t < 2; t++) {
        const Operands& in = OperandsOf(textKinds[t]);
        Row* row = AddRow(GROUP_TEXT, textKeys[t], "ConvertOut, to text", in.label, NOTE_NONE);
        for (int s = 0; s < 2; s++) {
            textContexts[s][t] = {&sides[s].table, &in, HSPVAR_STR};
            row->loop[s] = TextLoop;
            row->context[s] = &textContexts[s][t];
        }
        // Column 2 is the peer, filled for text rows when one was given. It depends on the
        // operands and not on a side, so there is one context per row.
        if (peer != nullptr) {
            peerContexts[t] = {peer, &in};
            row->loop[2] = TextPeerLoop;
            row->context[2] = &peerContexts[t];
        }
    }
}

// Decides how many records FillFeed lays out per call: two for TWO, one for the others. TWO_REALS
// has no case of its own because the doubles are always filled.
enum CallShape { TWO_REALS, ONE, TWO };

struct CallRow {
    int id;
    const char* key;
    const char* name;
    CallShape shape;
    OperandKind kind;
    bool libm;  // the bound function calls the C library's real functions
};

// Every bound id, cx_pow with both kinds of exponent.
const CallRow callRows[] = {
    {0, "call.0", "cx_make(re, im)", TWO_REALS, PLANE, false},
    {1, "call.1", "cx_abs(z)", ONE, PLANE, true},
    {2, "call.2", "cx_arg(z)", ONE, PLANE, true},
    {3, "call.3", "cx_conj(z)", ONE, PLANE, false},
    {4, "call.4", "cx_polar(r, theta)", TWO_REALS, PLANE, true},
    {5, "call.5", "cx_re(z)", ONE, PLANE, false},
    {6, "call.6", "cx_im(z)", ONE, PLANE, false},
    {16, "call.16", "cx_log(z)", ONE, PLANE, true},
    {17, "call.17", "cx_log10(z)", ONE, PLANE, true},
    {20, "call.20", "cx_exp(z)", ONE, PLANE, true},
    {21, "call.21", "cx_pow(z, w)", TWO, POW_COMPLEX, true},
    {21, "call.21r", "cx_pow(z, real)", TWO, POW_REAL, true},
    {22, "call.22", "cx_sqrt(z)", ONE, PLANE, true},
    {32, "call.32", "cx_sin(z)", ONE, PLANE, true},
    {33, "call.33", "cx_cos(z)", ONE, PLANE, true},
    {34, "call.34", "cx_tan(z)", ONE, PLANE, true},
    {40, "call.40", "cx_asin(z)", ONE, PLANE, true},
    {41, "call.41", "cx_acos(z)", ONE, PLANE, true},
    {42, "call.42", "cx_atan(z)", ONE, PLANE, true},
    {48, "call.48", "cx_sinh(z)", ONE, PLANE, true},
    {49, "call.49", "cx_cosh(z)", ONE, PLANE, true},
    {50, "call.50", "cx_tanh(z)", ONE, PLANE, true},
    {56, "call.56", "cx_asinh(z)", ONE, PLANE, true},
    {57, "call.57", "cx_acosh(z)", ONE, PLANE, true},
    {58, "call.58", "cx_atanh(z)", ONE, PLANE, true},
    {64, "call.64", "cx_proj(z)", ONE, PLANE, false},
    {65, "call.65", "cx_gamma(z)", ONE, GAMMA_RIGHT, true},
};
enum { CALL_ROWS = sizeof callRows / sizeof callRows[0] };

Feed callFeeds[CALL_ROWS];
DispatchContext dispatchContexts[2][CALL_ROWS];

void AddCallRows()
{
    for (int c = 0; c < CALL_ROWS; c++) {
        const CallRow& entry = callRows[c];
        const Operands& in = OperandsOf(entry.kind);
        FillFeed(&callFeeds[c], in.z, in.w, entry.shape == TWO ? 2 : 1);
        Row* row = AddRow(GROUP_CALLS, entry.key, entry.name, in.label, entry.libm ? NOTE_LIBM : NOTE_NONE);
        for (int s = 0; s < 2; s++) {
            // Each row has its own feed, shared by its two sides, so both builds get identical
            // arguments. The handler is copied here, which again needs the sides installed first.
            dispatchContexts[s][c] = {sides[s].info.functionHandler, entry.id, &callFeeds[c]};
            row->loop[s] = DispatchLoop;
            row->context[s] = &dispatchContexts[s][c];
        }
    }
}

}  // namespace

bool InstallSide(Side* side, const char* label, const char* path)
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

    side->label = label;
    side->path = path;
    side->module = OpenModule(path);
    if (side->module == nullptr)
        return false;
    EntryFn entry = (EntryFn)ModuleSymbol(side->module, entryName);
    TypeIdFn typeId = (TypeIdFn)ModuleSymbol(side->module, "HspVarComplex_typeid");
    if (entry == nullptr || typeId == nullptr) {
        printf("side_by_side: %s has no %s or HspVarComplex_typeid\n", path, entryName);
        return false;
    }
    // Both structs are cleared before the entry call, so a handler the plug-in does not set stays
    // null and is caught by the check below.
    side->info = PluginTypeInfo{};
    side->info.hostServices = &services;
    side->table = TypeHandlerTable{};
    // Set around the entry call alone, since RegisterType is expected during it. If the entry
    // never registers a type, the table stays empty and the side is rejected.
    registering = side;
    entry(&side->info);
    registering = nullptr;
    bool handlers = side->info.functionHandler && side->table.ConvertIn && side->table.ConvertOut &&
                    side->table.ElementPtr && side->table.Assign;
    // All 16 slots must be set, the refusing ones included, because AddOperatorRows makes a row
    // for each and calls it without a null test.
    for (int slot = 0; slot < 16; slot++)
        handlers = handlers && side->table.operators[slot];
    // typeId is asked last, after the entry has run, and is skipped if a handler is missing.
    if (!handlers || typeId() != COMPLEX_TYPE_NUMBER) {
        printf("side_by_side: %s did not register its type and handlers\n", path);
        return false;
    }
    return true;
}

// Call after InstallSide has succeeded for both entries of sides. A null peer leaves the text rows
// without their third column; the other rows do not use it.
void AddPluginRows(TextPeer peer)
{
    AddOperatorRows();
    AddValueRows();
    AddTextRows(peer);
    AddCallRows();
}
