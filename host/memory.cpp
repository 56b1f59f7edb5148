// memory.cpp: the metering of a run's memory, steps and stack. cxhost's
// heap is what its containers and strings allocate, all through operator
// new, which is replaced here to count the bytes in use; the plug-in's
// blocks are counted by AllocMemory. While a run is metered, an allocation
// that would take the run past runLimits is refused before it is made:
//
//   StartMetering();                        // the run's memory counts from here
//   std::string s(2u << 30, 'x');           // throws MemoryLimitReached, nothing allocated
//
// The sizes are malloc_usable_size's, which the sanitizers' allocators keep
// too, so that the count is the same whoever frees a block.
#include <malloc.h>
#include <stdlib.h>

#include <atomic>

#include "host.h"
#include "limits.h"

RunLimits runLimits = {defaultMemoryBytes, 0, defaultStackBytes};
int64_t stepsLeft = INT64_MAX;
uintptr_t stackFloor, stackDeepest = UINTPTR_MAX;

namespace {

std::atomic<int64_t> heapInUse;  // by the whole process, whoever allocated
int64_t baseline;                 // heapInUse when the run began
int64_t blocksInUse;              // the plug-in's, through AllocMemory
bool metering;
uintptr_t stackTop;               // where the run began

void Admit(int64_t bytes)
{
    if (runLimits.memoryBytes > 0 &&
        heapInUse.load(std::memory_order_relaxed) - baseline + blocksInUse + bytes > runLimits.memoryBytes)
        throw MemoryLimitReached();
    if (runLimits.steps > 0)
        Steps(bytes / allocationStepBytes);
}

void* Allocate(size_t bytes)
{
    if (metering)
        Admit((int64_t)bytes);
    void* p = malloc(bytes ? bytes : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    heapInUse.fetch_add((int64_t)malloc_usable_size(p), std::memory_order_relaxed);
    return p;
}

void Release(void* p)
{
    if (p == nullptr)
        return;
    heapInUse.fetch_sub((int64_t)malloc_usable_size(p), std::memory_order_relaxed);
    free(p);
}

}  // namespace

// Called near the base of the script's own stack.
void StartMetering()
{
    stackTop = stackDeepest = (uintptr_t)__builtin_frame_address(0);
    stackFloor = stackTop - (runLimits.stackBytes - stackReserveBytes);
    baseline = heapInUse.load(std::memory_order_relaxed);
    blocksInUse = 0;
    stepsLeft = runLimits.steps > 0 ? runLimits.steps : INT64_MAX;
    metering = true;
}

void StopMetering()
{
    metering = false;
    stackFloor = 0;
}

// The plug-in's blocks count whether or not the run is metered, since a
// block allocated during the run is freed after it.
void ChargeBlock(int64_t bytes)
{
    if (metering)
        Admit(bytes);
    blocksInUse += bytes;
}

void ReleaseBlock(int64_t bytes) { blocksInUse -= bytes; }

void StepsExhausted()
{
    stepsLeft = INT64_MAX;  // the report and the release that follow are not the script's steps
    throw StepLimitReached();
}

void StackExhausted()
{
    stackFloor = 0;  // the error's report and unwinding are not the script's
    RuntimeError(9, "the calls and expressions open take more than the " +
                        std::to_string(runLimits.stackBytes - stackReserveBytes) +
                        " bytes of stack cxhost gives a script");
}

size_t StackUsed() { return stackDeepest == UINTPTR_MAX ? 0 : (size_t)(stackTop - stackDeepest); }

// Every form that allocates through malloc, so that any delete meets a
// block of its own; the over-aligned forms, which cxhost does not use, are
// the library's.
void* operator new(size_t bytes) { return Allocate(bytes); }
void* operator new[](size_t bytes) { return Allocate(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t bytes, const std::nothrow_t& tag) noexcept { return operator new(bytes, tag); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
