// dispatch_calls.h: script calls through FunctionDispatch against direct
// calls of the same library function on the same arguments, as loops that
// both the benchmark and the instruction-count program run.
//
//   const DispatchCase& c = DispatchCases()[0];
//   std::vector<Complex> args = DispatchArguments(c);
//   FeedArguments(args.data(), args.size());   // the minimal host's GetArg
//   c.dispatched(args.data(), 1000);           // 1000 calls FunctionDispatch(&type, c.id)
//   c.direct(args.data(), 1000);               // 1000 calls of the function itself
//
// Each loop cycles through the INPUT_COUNT argument sets and keeps every
// result, so the difference between the loops is what the dispatcher and
// the host's services add.
#ifndef CXNUM_BENCH_DISPATCH_CALLS_H
#define CXNUM_BENCH_DISPATCH_CALLS_H

#include <stddef.h>

#include <vector>

#include "complexmath/complexmath.h"
#include "inputs.h"

typedef void (*CallLoop)(const Complex* args, size_t calls);

struct DispatchCase {
    int id;
    const char* call;   // "cx_log(z)"
    InputKind inputs;
    int arguments;      // complex arguments per call
    CallLoop direct;
    CallLoop dispatched;
    CallLoop empty;     // the loop alone: cycles and keeps, calls nothing
};

const std::vector<DispatchCase>& DispatchCases();
const DispatchCase* FindDispatchCase(int id);

// The arguments in the order GetArg delivers them: z0 (w0) z1 (w1) ...
std::vector<Complex> DispatchArguments(const DispatchCase& c);

#endif
