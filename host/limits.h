// limits.h: a bound on every resource a script controls, checked before
// the resource is used, and named in the message that refuses it:
//
//   a = ((((1))))      ; 4 of the 256 levels an expression may nest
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

// Levels an expression nests: each parenthesis, function call, index list
// and minus sign is one, a function's arguments included. A user
// function's body, which runs inside the expression that calls it, nests
// its own expressions from level 0, while the levels of all the open calls
// together stay within maxNestingDepth (error 9 past it, as the calls are
// what nests).
const int maxExpressionDepth = 256, maxNestingDepth = 1024;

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
// bound the run's time as well as its statements.
struct RunLimits {
    int64_t memoryBytes;
    int64_t steps;
};
extern RunLimits runLimits;  // cxhost: 1 GiB, no step bound
const int64_t defaultMemoryBytes = int64_t(1) << 30;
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
// before they are allocated).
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

#endif
