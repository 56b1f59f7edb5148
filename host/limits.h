// limits.h: a bound on every resource a script controls, checked before
// the resource is used, and named in the message that refuses it:
//
//   a = ((((1))))      ; 4 of the 256 levels an expression may nest
//   f(f(f(1)))         ; 3 calls open: error 9 past 256, or past the stack they may take
//   s += s             ; refused once s would pass 64 MiB
//   dim a, 65536, 65536, 65536, 65536    ; error 3: sizes in 64 bits, before anything is allocated
//
// Where the runtime has the limit (32 repeat levels, 32-bit sizes), passing
// it is the runtime's error; the others are cxhost's own, and passing one
// is a refusal (exit 2): the runtime's behaviour there is not known here.
// Memory and steps are metered while a script is read and run (memory.cpp);
// cxhost meters memory only, the fuzz target both, with smaller figures.
#ifndef CXNUM_HOST_LIMITS_H
#define CXNUM_HOST_LIMITS_H

#include <stddef.h>
#include <stdint.h>

#include <new>

// The runtime's: repeat levels (error 9 beyond); and cxhost's bound on the
// calls open at once, gosub's and those of user commands and functions
// alike, so that a runaway recursion is error 9 and not a crash.
const size_t maxRepeatDepth = 32, maxCallDepth = 256;

// Levels one expression nests: each parenthesis, function call, index list
// and minus sign is one, a function's arguments included. A user
// function's body, which runs inside the expression that calls it, nests
// its own expressions from level 0; what all the open calls and their
// expressions take together is bounded by the stack they take.
const int maxExpressionDepth = 256;

// The text: all the files a script reads, #include nesting, the tokens of
// the whole program, what one line's macros expand to (tokens and
// replacements, since a macro may stand for nothing), and macros inside
// macros.
const int64_t maxSourceBytes = int64_t(16) << 20;
const int maxIncludeDepth = 16;
const size_t maxProgramTokens = size_t(1) << 22, maxExpansionTokens = size_t(1) << 16;
const int maxMacroDepth = 256;

// One string, one array of the runtime's types, one block of the plug-in's
// storage, a side of the picture.
const int64_t maxStringBytes = int64_t(64) << 20;
const int64_t maxOwnBytes = int64_t(1) << 30;
const int64_t maxBlockBytes = int64_t(1) << 30;
const int maxPictureSide = 8192;

// What one run may use; 0: no bound. memoryBytes bounds the heap the run
// holds at once, cxhost's own and the plug-in's blocks. A step is a
// statement run, each 4 KiB allocated or 1,024 pixels drawn, so that steps
// bound the run's time as well as its statements. The script runs on a
// thread of its own with a stack of stackBytes, whatever the shell's limit
// is; its frames may take all of it but stackReserveBytes, measured from
// where the run begins and checked where expressions and calls nest (error
// 9 past it, the runtime's error for nesting too deep). The reserve is for
// what runs between two checks: a plug-in's handler, the C library's
// formatting, an exception's unwinding.
struct RunLimits {
    int64_t memoryBytes;
    int64_t steps;
    size_t stackBytes;
};
extern RunLimits runLimits;  // cxhost: 1 GiB, no step bound, 64 MiB of stack
const int64_t defaultMemoryBytes = int64_t(1) << 30;
const size_t defaultStackBytes = size_t(64) << 20, stackReserveBytes = size_t(256) << 10;
enum { allocationStepBytes = 4096, pixelsPerStep = 1024 };

// Passing runLimits: thrown where memory is allocated, so bad_alloc's kin.
struct MemoryLimitReached : std::bad_alloc {
    const char* what() const noexcept override { return "memory limit reached"; }
};
struct StepLimitReached : std::bad_alloc {
    const char* what() const noexcept override { return "step limit reached"; }
};

// memory.cpp: the metering. Every allocation through operator new counts,
// and so do the blocks the plug-in gets through AllocMemory (ChargeBlock,
// before they are allocated). CheckStack measures the frame it is inlined
// in against the lowest address the run's frames may reach.
void StartMetering();
void StopMetering();
void ChargeBlock(int64_t bytes);
void ReleaseBlock(int64_t bytes);
extern int64_t stepsLeft;
[[noreturn]] void StepsExhausted();
static inline void Steps(int64_t n)
{
    stepsLeft -= n;
    if (stepsLeft < 0)
        StepsExhausted();
}
extern uintptr_t stackFloor;    // 0 while no run is metered
extern uintptr_t stackDeepest;  // the deepest frame a check of the run saw
[[noreturn]] void StackExhausted();
static inline void CheckStack()
{
    uintptr_t here = (uintptr_t)__builtin_frame_address(0);
    if (here < stackDeepest) {
        stackDeepest = here;
        if (here < stackFloor)
            StackExhausted();
    }
}
size_t StackUsed();  // the deepest of the last run's checks, from where it began

#endif
