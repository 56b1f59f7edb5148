// fuzz_storage: random sequences of the storage handlers against a model.
//
//   build/fuzz/fuzz/fuzz_storage fuzz/corpus/storage -max_total_time=60
//
// Each step allocates (fresh or keeping, with any dimension lengths:
// zero, negative, huge), addresses, assigns, reads, frees, or hands the
// record storage that someone else owns. The model says what every element
// must hold, which sizes are refused, and which blocks the plug-in must
// release; at the end every block is accounted for.
#include <string.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

#include "fuzz_host.h"

struct Model {
    std::vector<Complex> elements;  // what the storage holds
    bool owned = false;
    bool none = true;
};

static bool SameBits(const Complex& a, const Complex& b) { return memcmp(&a, &b, sizeof a) == 0; }

static int32_t Length(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0: return 0;
    case 1: return -in.ConsumeIntegralInRange<int32_t>(0, 10);
    case 2: return in.ConsumeIntegral<int32_t>();
    case 3: return in.ConsumeIntegralInRange<int32_t>(65536, INT32_MAX);
    default: return in.ConsumeIntegralInRange<int32_t>(1, 40);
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

static void Allocate(FuzzedDataProvider& in, VarRecord& var, Model& model, std::vector<void*>& orphans)
{
    int32_t lengths[4] = {Length(in), Length(in), Length(in), Length(in)};
    bool keep = in.ConsumeBool();
    var.dimLength1 = lengths[0], var.dimLength2 = lengths[1], var.dimLength3 = lengths[2], var.dimLength4 = lengths[3];
    VarRecord before = var;
    int64_t count = Expected(lengths);
    long liveBefore = (long)fuzzHost->live.size();
    try {
        AllocStorage(&var, keep ? &var : nullptr);
    } catch (HSPERROR e) {
        REQUIRE(count < 0 && e == HSPERR_ILLEGAL_VALUE);
        REQUIRE(memcmp(&before, &var, sizeof var) == 0);
        REQUIRE((long)fuzzHost->live.size() == liveBefore);
        return;
    } catch (OutOfMemory) {
        REQUIRE(count * 16 > FUZZ_MEMORY_LIMIT);
        REQUIRE(memcmp(&before, &var, sizeof var) == 0);
        return;
    }
    REQUIRE(count >= 1);
    REQUIRE(var.byteSize == count * 16 && var.storageMode == STORAGE_OWNED);
    REQUIRE(var.dimLength1 == (lengths[0] < 1 ? 1 : lengths[0]));
    REQUIRE(var.dimLength2 == lengths[1] && var.dimLength3 == lengths[2] && var.dimLength4 == lengths[3]);
    std::vector<Complex> next((size_t)count, Complex{0.0, 0.0});
    if (keep && !model.none)
        for (size_t k = 0; k < next.size() && k < model.elements.size(); k++)
            next[k] = model.elements[k];
    if (model.owned && !keep)
        orphans.push_back(before.data);  // fresh storage leaves the old block to the runtime
    model = Model{next, true, false};
}

static void Foreign(FuzzedDataProvider& in, VarRecord& var, Model& model, std::vector<Complex>& theirs,
                    std::vector<void*>& orphans)
{
    if (model.owned)
        orphans.push_back(var.data);
    theirs.assign(in.ConsumeIntegralInRange<size_t>(1, 8), Complex{1.5, -2.5});
    var.storageMode = (int16_t)in.ConsumeIntegralInRange(2, 40);
    var.data = theirs.data();
    var.byteSize = (int32_t)(theirs.size() * 16);
    model = Model{theirs, false, false};
}

static void Touch(FuzzedDataProvider& in, VarRecord& var, Model& model)
{
    if (model.none || model.elements.empty())
        return;
    size_t index = in.ConsumeIntegralInRange<size_t>(0, model.elements.size() - 1);
    var.elementIndex = (int32_t)index;
    Complex* element = (Complex*)ElementPtr(&var);
    REQUIRE(element == (Complex*)var.data + index);
    int remaining = -1;
    REQUIRE(BlockInfo(&var, element, &remaining) == element);
    REQUIRE(remaining == var.byteSize - (int)(index * 16));
    REQUIRE(SameBits(*element, model.elements[index]));
    if (in.ConsumeBool()) {
        Complex value;
        uint64_t bits[2] = {in.ConsumeIntegral<uint64_t>(), in.ConsumeIntegral<uint64_t>()};
        memcpy(&value, bits, sizeof value);
        Assign(&var, element, &value);
        model.elements[index] = value;
        REQUIRE(SameBits(*element, value));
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

    for (int step = 0; step < 64 && in.remaining_bytes() > 0; step++) {
        switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0:
        case 1:
            Allocate(in, var, model, orphans);
            break;
        case 2:
            Touch(in, var, model);
            break;
        case 3:
            FreeStorage(&var);
            REQUIRE(var.data == nullptr && var.storageMode == STORAGE_NONE);
            model = Model{};
            break;
        default:
            Foreign(in, var, model, theirs, orphans);
            break;
        }
        REQUIRE(ElementSize(nullptr) == 16);
    }
    FreeStorage(&var);
    // What is still live is exactly what the runtime itself must release.
    REQUIRE(host.live.size() == orphans.size());
    for (void* block : orphans)
        REQUIRE(host.live.count(block) == 1);
    return 0;
}
