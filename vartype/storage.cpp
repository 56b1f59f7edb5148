// storage.cpp: a complex variable's storage, a flat array of Complex values
// taken from the runtime's allocator.
//
//   var.dimLength1 = 5;          // grow a 2-element variable, keeping it
//   AllocStorage(&var, &var);    // elements 2..4 read 0 + 0i
#include <string.h>

#include "vartype.h"

// The byte size must fit the record's 32-bit size field and the allocator's
// int argument.
static const int64_t maxElements = INT32_MAX / (int64_t)sizeof(Complex);

// Elements the record's dimension lengths ask for; a zero length is an
// absent dimension. -1 when the size cannot be stored.
static int64_t ElementCount(const VarRecord* var)
{
    const int32_t lengths[4] = {var->dimLength1 < 1 ? 1 : var->dimLength1, var->dimLength2,
                                var->dimLength3, var->dimLength4};
    int64_t count = 1;
    for (int32_t length : lengths) {
        if (length == 0)
            continue;
        count *= length;
        if (count < 1 || count > maxElements)
            return -1;
    }
    return count;
}

// Carries the present contents into the new block, as far as they fit, and
// releases the old block only if this record owns it. Returns the bytes
// carried over.
static int32_t KeepContents(VarRecord* var, void* block, int32_t bytes)
{
    if (var->storageMode == STORAGE_NONE || var->data == nullptr)
        return 0;
    int32_t old = var->byteSize < 0 ? 0 : var->byteSize;
    int32_t kept = old < bytes ? old : bytes;
    memcpy(block, var->data, (size_t)kept);
    if (var->storageMode == STORAGE_OWNED)
        pluginState.services->FreeMemory(var->data);
    return kept;
}

extern "C" void AllocStorage(VarRecord* var, const void* keep)
{
    int64_t count = ElementCount(var);
    if (count < 0)
        ThrowHspError(HSPERR_ILLEGAL_VALUE);
    int32_t bytes = (int32_t)(count * (int64_t)sizeof(Complex));
    // The record changes only once the block is in hand: an allocator that
    // reports exhaustion by not returning leaves it as it was.
    unsigned char* block = (unsigned char*)pluginState.services->AllocMemory(bytes);
    int32_t kept = keep != nullptr ? KeepContents(var, block, bytes) : 0;
    memset(block + kept, 0, (size_t)(bytes - kept));  // all-zero bytes: 0 + 0i, both +0.0
    if (var->dimLength1 < 1)
        var->dimLength1 = 1;
    var->storageMode = STORAGE_OWNED;
    var->byteSize = bytes;
    var->data = block;
}

extern "C" void FreeStorage(VarRecord* var)
{
    if (var->storageMode == STORAGE_OWNED && var->data != nullptr)
        pluginState.services->FreeMemory(var->data);
    var->data = nullptr;
    var->storageMode = STORAGE_NONE;
}

// Address arithmetic in integers: the runtime owns the index, and the
// computation itself must not be undefined whatever it holds.
extern "C" void* ElementPtr(VarRecord* var)
{
    return (void*)((uintptr_t)var->data + (uintptr_t)(intptr_t)var->elementIndex * sizeof(Complex));
}

extern "C" int ElementSize(const void*) { return sizeof(Complex); }

extern "C" void* BlockInfo(VarRecord* var, void* element, int* remaining)
{
    *remaining = (int)((uintptr_t)var->data + (uintptr_t)var->byteSize - (uintptr_t)element);
    return element;
}

extern "C" void ReserveBlock(VarRecord*, int) {}

// Bit for bit, so signed zeros and NaN payloads survive.
extern "C" void Assign(VarRecord*, void* destination, const void* source)
{
    memcpy(destination, source, sizeof(Complex));
}
