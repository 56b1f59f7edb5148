// fuzz_storage: random sequences of the storage handlers against a model.
//
//   build/fuzz/fuzz/fuzz_storage fuzz/corpus/storage -max_total_time=60
//
// Each step allocates (fresh or keeping, with any dimension lengths:
// zero, negative, huge), addresses, reserves, assigns, reads, frees, or
// hands the record storage that someone else owns, all through the table
// the type registered, as the runtime calls them. The model says what every element
// must hold, which sizes are refused, and which blocks the plug-in must
// release; after every step the whole storage is compared with it, and at
// the end every block is accounted for.
//
// The allocator refuses blocks over 64 KiB (FUZZ_MEMORY_LIMIT, 4096
// elements). That serves as well as a larger cap: the handlers have no path
// that depends on a block's size beyond "fits the allocator or not" and
// "kept part shorter or longer than the new block", and sizes on either side
// of any cap reach both. The 32-bit size limit needs no block at all: the
// element count is refused before the allocator is asked. With a 1 MiB cap
// the time went to zero-filling: the model's own copies of every block, and
// the kernel's fresh pages for the blocks the sanitizer's allocator maps one
// by one above 128 KiB; under 64 KiB, blocks are recycled from its size
// classes.
//
// A sequence stops at 32 steps. The handlers see only the record as it is
// now (no storage, its own block or someone else's; its size; fresh, kept or
// assigned contents), and each kind of state is at most three steps from
// the empty record, so 32 steps hold several chains of them; 64 only made
// each input twice as slow.
//
// The model is one flat array of the cap's size, changed with memset and
// memcpy only: growing keeps the first elements both sizes have and zeroes
// the rest, so it costs what the handler costs and no more.
#include <string.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

#include "fuzz_host.h"

enum { MAX_ELEMENTS = FUZZ_MEMORY_LIMIT / sizeof(Complex), MAX_STEPS = 32 };

// What the storage must hold: elements [0, count) of expected.
struct Model {
    int32_t count = 0;  // 0: no storage
    bool owned = false;
};

static Complex expected[MAX_ELEMENTS];

static bool SameBits(const Complex& a, const Complex& b) { return memcmp(&a, &b, sizeof a) == 0; }

// Mostly what scripts give: absent, or 1 to 16 (three such dimensions always
// fit the allocator, four often do not); now and then negative, any, or
// huge. About half the allocations succeed, half are refused.
static int32_t Length(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange(0, 15)) {
    case 0:
    case 1:
    case 2:
    case 3: return 0;
    case 4: return -in.ConsumeIntegralInRange<int32_t>(0, 10);
    case 5: return in.ConsumeIntegral<int32_t>();
    case 6: return in.ConsumeIntegralInRange<int32_t>(65536, INT32_MAX);
    default: return in.ConsumeIntegralInRange<int32_t>(1, 16);
    }
}

// Elements the lengths ask for, or -1 when their byte size leaves 32 bits.
static int64_t Expected(const int32_t lengths[4])
{
    int64_t count = 1;
    for (int k = 0; k < 4; k++) {
        int64_t length = k == 0 && lengths[0] < 1 ? 1 : lengths[k];
        if (length == 0)
            continue;
        count *= length;
        if (count < 1 || count > INT32_MAX / 16)
            return -1;
    }
    return count;
}

// The record describes exactly the model's elements, and holds them.
static void CheckStorage(const VarRecord& var, const Model& model)
{
    if (model.count == 0) {
        REQUIRE(var.data == nullptr && var.storageMode == STORAGE_NONE);
        return;
    }
    REQUIRE(var.byteSize == model.count * 16);
    REQUIRE((var.storageMode == STORAGE_OWNED) == model.owned);
    REQUIRE(memcmp(var.data, expected, (size_t)var.byteSize) == 0);
}

static void Allocate(FuzzedDataProvider& in, VarRecord& var, Model& model, std::vector<void*>& orphans)
{
    int32_t lengths[4] = {Length(in), Length(in), Length(in), Length(in)};
    bool keep = in.ConsumeBool();
    var.dimLength1 = lengths[0], var.dimLength2 = lengths[1], var.dimLength3 = lengths[2], var.dimLength4 = lengths[3];
    VarRecord before = var;
    int64_t count = Expected(lengths);
    long liveBefore = (long)fuzzHost->live.size();
    try {
        fuzzHost->table.AllocStorage(&var, keep ? &var : nullptr);
    } catch (HSPERROR e) {
        REQUIRE(count < 0 && e == HSPERR_ILLEGAL_VALUE);
        REQUIRE(memcmp(&before, &var, sizeof var) == 0);
        REQUIRE((long)fuzzHost->live.size() == liveBefore);
        return;
    } catch (OutOfMemory) {
        REQUIRE(count * 16 > FUZZ_MEMORY_LIMIT);
        REQUIRE(memcmp(&before, &var, sizeof var) == 0);
        REQUIRE((long)fuzzHost->live.size() == liveBefore);  // the old block is not given up first
        return;
    }
    REQUIRE(count >= 1 && count <= MAX_ELEMENTS);
    REQUIRE(var.byteSize == count * 16 && var.storageMode == STORAGE_OWNED);
    REQUIRE(var.dimLength1 == (lengths[0] < 1 ? 1 : lengths[0]));
    REQUIRE(var.dimLength2 == lengths[1] && var.dimLength3 == lengths[2] && var.dimLength4 == lengths[3]);
    REQUIRE(FuzzIsLive(var.data));
    // Kept: the first elements both sizes have. New: 0 + 0i, all bits zero.
    int32_t kept = keep ? (model.count < count ? model.count : (int32_t)count) : 0;
    memset(expected + kept, 0, (size_t)(count - kept) * sizeof(Complex));
    if (model.owned && !keep)
        orphans.push_back(before.data);  // fresh storage leaves the old block to the runtime
    model = Model{(int32_t)count, true};
}

// Someone else's storage, each element different so that a shifted copy shows.
static void Foreign(FuzzedDataProvider& in, VarRecord& var, Model& model, std::vector<Complex>& theirs,
                    std::vector<void*>& orphans)
{
    if (model.owned)
        orphans.push_back(var.data);
    theirs.resize(in.ConsumeIntegralInRange<size_t>(1, 8));
    for (size_t k = 0; k < theirs.size(); k++)
        theirs[k] = Complex{1.5 + (double)k, -2.5};
    var.storageMode = (int16_t)in.ConsumeIntegralInRange(2, 40);
    var.data = theirs.data();
    var.byteSize = (int32_t)(theirs.size() * 16);
    memcpy(expected, theirs.data(), theirs.size() * sizeof(Complex));
    model = Model{(int32_t)theirs.size(), false};
}

static void Touch(FuzzedDataProvider& in, VarRecord& var, Model& model)
{
    if (model.count == 0)
        return;
    size_t index = in.ConsumeIntegralInRange<size_t>(0, (size_t)model.count - 1);
    var.elementIndex = (int32_t)index;
    Complex* element = (Complex*)fuzzHost->table.ElementPtr(&var);
    REQUIRE(element == (Complex*)var.data + index);
    int remaining = -1;
    REQUIRE(fuzzHost->table.BlockInfo(&var, element, &remaining) == element);
    REQUIRE(remaining == var.byteSize - (int)(index * 16));
    REQUIRE(SameBits(*element, expected[index]));
    VarRecord before = var;
    fuzzHost->table.ReserveBlock(&var, in.ConsumeIntegral<int>());  // a fixed-size type has nothing to reserve
    REQUIRE(memcmp(&before, &var, sizeof var) == 0);
    if (in.ConsumeBool()) {
        Complex value;
        uint64_t bits[2] = {in.ConsumeIntegral<uint64_t>(), in.ConsumeIntegral<uint64_t>()};
        memcpy(&value, bits, sizeof value);
        fuzzHost->table.Assign(&var, element, &value);
        expected[index] = value;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    FuzzHost host;
    VarRecord var{};
    var.varType = FUZZ_COMPLEX;
    var.storageMode = STORAGE_NONE;
    Model model;
    std::vector<Complex> theirs;
    std::vector<void*> orphans;

    for (int step = 0; step < MAX_STEPS && in.remaining_bytes() > 0; step++) {
        switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0:
        case 1:
            Allocate(in, var, model, orphans);
            break;
        case 2:
            Touch(in, var, model);
            break;
        case 3:
            fuzzHost->table.FreeStorage(&var);
            model = Model{};
            break;
        default:
            Foreign(in, var, model, theirs, orphans);
            break;
        }
        CheckStorage(var, model);
        REQUIRE(fuzzHost->table.ElementSize(nullptr) == 16);
    }
    fuzzHost->table.FreeStorage(&var);
    // What is still live is exactly what the runtime itself must release.
    REQUIRE(host.live.size() == orphans.size());
    for (void* block : orphans)
        REQUIRE(FuzzIsLive(block));
    return 0;
}
