// The storage handlers: sizes, zero fill, growth with and without keeping
// the contents, ownership, and the sizes that are refused.
#include <math.h>
#include <string.h>

#include <cmath>

#include <gtest/gtest.h>

#include "support/fake_host.h"

// Exercises the storage handlers on one VarRecord whose blocks come from the fake host. A test
// sets the lengths with Dims, calls AllocStorage, and checks the record against the host's live
// map and counters. The second argument of AllocStorage selects the mode: nullptr asks for fresh
// zeroed storage, and the record itself asks for the old elements to be carried over. Only a block
// marked STORAGE_OWNED is given back to the host, so storageMode has to be right before each call.
struct Storage : ::testing::Test {
    FakeHost host;
    VarRecord var{};
    // Two tests call this again between rows: it registers the type anew and marks the record as
    // having no storage, but leaves data, byteSize and the host's counters as they are.
    void SetUp() override
    {
        RegisterComplex(host);
        var.varType = 9;
        var.storageMode = STORAGE_NONE;
    }
    void Dims(int32_t a, int32_t b = 0, int32_t c = 0, int32_t d = 0)
    {
        var.dimLength1 = a, var.dimLength2 = b, var.dimLength3 = c, var.dimLength4 = d;
    }
    Complex* Elements() { return (Complex*)var.data; }
    bool AllZero(int from, int to)
    {
        // Compares bytes, so a -0.0 in either part counts as not zero.
        for (int k = from; k < to; k++)
            if (memcmp(&Elements()[k], "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16) != 0)
                return false;
        return true;
    }
};

TEST_F(Storage, SizesFromTheDimensionLengths)
{
    static const struct {
        int32_t dims[4];
        int32_t wantLength1;
        int32_t wantBytes;
    } cases[] = {
        {{0, 0, 0, 0}, 1, 16},     // raised to one element
        {{-5, 0, 0, 0}, 1, 16},
        {{-5, 3, 0, 0}, 1, 48},    // then the other lengths multiply in
        {{3, 0, 4, 0}, 3, 192},    // an absent dimension is skipped
        {{2, 3, 4, 5}, 2, 1920},
        {{7, 0, 0, 0}, 7, 112},
    };
    for (const auto& c : cases) {
        SetUp();
        Dims(c.dims[0], c.dims[1], c.dims[2], c.dims[3]);
        AllocStorage(&var, nullptr);
        EXPECT_EQ(var.dimLength1, c.wantLength1);
        // For {2, 3, 4, 5} that is 120 elements of 16 bytes, 1920 in all; for {-5, 3} the first
        // length becomes 1, giving 1 * 3 * 16 = 48.
        EXPECT_EQ(var.byteSize, c.wantBytes);
        EXPECT_EQ(var.storageMode, STORAGE_OWNED);
        // at() throws for an address the host did not hand out, so this checks the origin of the
        // block as well as the size requested.
        EXPECT_EQ(host.live.at(var.data), c.wantBytes);
        EXPECT_TRUE(AllZero(0, c.wantBytes / 16));  // the allocator's bytes are 0xCD
        FreeStorage(&var);
        EXPECT_TRUE(host.live.empty());
    }
}

TEST_F(Storage, GrowingKeepsTheElementsAndReleasesTheOldBlock)
{
    Dims(2);
    AllocStorage(&var, nullptr);
    Elements()[0] = {1, 2};
    Elements()[1] = {-0.0, NAN};
    void* old = var.data;
    Dims(5);
    AllocStorage(&var, &var);
    EXPECT_EQ(var.byteSize, 80);
    // The old block has to stay alive until its elements are copied, so the new one cannot have
    // the same address.
    EXPECT_NE(var.data, old);
    EXPECT_EQ(host.frees, 1);
    EXPECT_EQ(host.live.count(old), 0u);
    EXPECT_EQ(Elements()[0].re, 1);
    EXPECT_EQ(Elements()[0].im, 2);
    EXPECT_TRUE(std::signbit(Elements()[1].re));
    EXPECT_TRUE(std::isnan(Elements()[1].im));
    EXPECT_TRUE(AllZero(2, 5));
    FreeStorage(&var);
    EXPECT_EQ(host.allocations, host.frees);
}

TEST_F(Storage, FreshStorageNeitherCopiesNorReleasesTheOld)
{
    Dims(2);
    AllocStorage(&var, nullptr);
    Elements()[0] = {1, 2};
    void* old = var.data;
    // The record points at the second block from here on, so whoever asks for fresh storage must
    // hold the old pointer to release it.
    AllocStorage(&var, nullptr);
    EXPECT_TRUE(AllZero(0, 2));
    EXPECT_EQ(host.frees, 0);
    EXPECT_EQ(host.live.count(old), 1u);  // still the runtime's to release
}

TEST_F(Storage, KeepingIntoLessCopiesOnlyWhatFits)
{
    Dims(4);
    AllocStorage(&var, nullptr);
    for (int k = 0; k < 4; k++)
        Elements()[k] = {(double)k + 1, 0};
    // The new block has 32 bytes and the old one 64, so the copy must be bounded by the smaller
    // size.
    Dims(2);
    AllocStorage(&var, &var);  // the host's canary past the 32 bytes stays intact
    EXPECT_EQ(var.byteSize, 32);
    EXPECT_EQ(host.live.at(var.data), 32);
    EXPECT_EQ(Elements()[0].re, 1);
    EXPECT_EQ(Elements()[1].re, 2);
    EXPECT_EQ(host.frees, 1);
}

TEST_F(Storage, KeepingWithoutStorageCopiesNothing)
{
    Dims(3);
    // The mode decides whether there is anything to copy; going by byteSize alone would read 48
    // bytes through a null pointer.
    var.storageMode = STORAGE_NONE;
    var.data = nullptr;
    var.byteSize = 48;  // stale: there is no storage to read
    AllocStorage(&var, &var);
    EXPECT_TRUE(AllZero(0, 3));
    EXPECT_EQ(host.frees, 0);
}

TEST_F(Storage, StorageOfSomeoneElseIsCopiedButNeverReleased)
{
    Complex theirs[2] = {{1, 2}, {3, 4}};
    var.storageMode = 2;
    // A local array that the host's live map does not know, so handing it to FreeMemory would
    // throw.
    var.data = theirs;
    var.byteSize = sizeof theirs;
    Dims(3);
    AllocStorage(&var, &var);
    EXPECT_EQ(Elements()[1].im, 4);
    EXPECT_TRUE(AllZero(2, 3));
    EXPECT_EQ(host.frees, 0);
    EXPECT_EQ(var.storageMode, STORAGE_OWNED);
}

TEST_F(Storage, SizesBeyond32BitsAreRefusedAndChangeNothing)
{
    static const int32_t cases[][4] = {
        {134217728, 0, 0, 0},  // 2^27 elements: 2^31 bytes
        {65536, 65536, 0, 0},
        {2, -1, 0, 0},
        {-5, 0, -3, 0},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {1 << 16, 1 << 16, 1 << 16, 0},  // wraps to zero in 32 bits
    };
    // Only the first length is raised to 1, so a negative one elsewhere makes the size negative:
    // {2, -1} would give 2 * -1 * 16 = -32.
    for (const auto& dims : cases) {
        SetUp();
        Dims(dims[0], dims[1], dims[2], dims[3]);
        // Taken after Dims, so even the raising of dimLength1 must wait for the size check: after
        // the refusal of {-5, 0, -3, 0} it still reads -5.
        VarRecord before = var;
        HSPERROR got = (HSPERROR)0;
        try {
            AllocStorage(&var, nullptr);
        } catch (HSPERROR e) {
            got = e;
        }
        EXPECT_EQ(got, HSPERR_ILLEGAL_VALUE) << dims[0] << "," << dims[1] << "," << dims[2] << "," << dims[3];
        EXPECT_EQ(memcmp(&before, &var, sizeof var), 0);
        EXPECT_EQ(host.allocations, 0);
    }
    // The largest size that fits is not refused by the handler.
    SetUp();
    // 2^27 - 1 elements of 16 bytes make 2^31 - 16 = 2147483632, the largest multiple of 16 that
    // an int32_t holds.
    Dims(134217727);
    EXPECT_NO_THROW(AllocStorage(&var, nullptr));
    EXPECT_EQ(var.byteSize, 2147483632);
}

TEST_F(Storage, FreeStorageReleasesOnlyOwnedStorage)
{
    Complex theirs[1];
    var.storageMode = 2;
    var.data = theirs;
    FreeStorage(&var);
    EXPECT_EQ(var.data, nullptr);
    EXPECT_EQ(var.storageMode, STORAGE_NONE);
    FreeStorage(&var);
    EXPECT_EQ(host.frees, 0);

    Dims(1);
    AllocStorage(&var, nullptr);
    FreeStorage(&var);
    FreeStorage(&var);  // a second release releases nothing
    EXPECT_EQ(host.frees, 1);
    EXPECT_TRUE(host.live.empty());
}

TEST_F(Storage, OnlyTheFourStorageFieldsChange)
{
    memset(&var, 0x5A, sizeof var);
    // data is still filled with 0x5A bytes and is no usable address; this mode keeps the handlers
    // from treating it as a block.
    var.storageMode = STORAGE_NONE;
    Dims(-1, 2, 0, 0);
    VarRecord before = var;
    AllocStorage(&var, nullptr);
    FreeStorage(&var);
    // The four fields that may change are copied into the snapshot, so the memcmp fails only on a
    // change to some other byte.
    before.storageMode = var.storageMode;
    before.dimLength1 = var.dimLength1;
    before.byteSize = var.byteSize;
    before.data = var.data;
    EXPECT_EQ(memcmp(&before, &var, sizeof var), 0);
}

TEST_F(Storage, ElementAddressesAndRemainingBytes)
{
    Dims(3);
    AllocStorage(&var, nullptr);
    var.elementIndex = 2;
    EXPECT_EQ(ElementPtr(&var), (char*)var.data + 32);
    int remaining = -1;
    void* last = (char*)var.data + 32;
    EXPECT_EQ(BlockInfo(&var, last, &remaining), last);
    // The count runs from the given element to the end of the block: 48 - 32 = 16.
    EXPECT_EQ(remaining, 16);
    EXPECT_EQ(BlockInfo(&var, var.data, &remaining), var.data);
    EXPECT_EQ(remaining, 48);
    // The size is the same for each value, so a null pointer is accepted.
    EXPECT_EQ(ElementSize(nullptr), 16);
    EXPECT_EQ(ElementSize(var.data), 16);
    FreeStorage(&var);
}

TEST_F(Storage, AssignCopiesBitForBit)
{
    const unsigned char source[16] = {1, 0, 0, 0, 0, 0, 0xF8, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x80};  // NaN payload, -0
    unsigned char destination[16 + 2];
    memset(destination, 0x77, sizeof destination);
    // Starting at offset 1 leaves a guard byte at each end, 0 and 17, which exposes a copy that
    // runs outside the 16 bytes.
    Assign(nullptr, destination + 1, source);
    EXPECT_EQ(memcmp(destination + 1, source, 16), 0);
    EXPECT_EQ(destination[0], 0x77);
    EXPECT_EQ(destination[17], 0x77);
    ReserveBlock(nullptr, 0);  // callable, and does nothing
}
