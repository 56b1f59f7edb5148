// minimal_host.h: the leanest runtime that lets FunctionDispatch and the
// storage handlers run, so that what a benchmark times is the plug-in's side
// of a call. Its services do almost nothing: NextToken steps through the
// stream "(" ")" "(" ")" ..., GetArg points the argument cell at the next of
// a set of prepared records, memory is malloc and free.
//
//   InstallMinimalHost();
//   FeedArguments(values, 256);         // GetArg cycles through these
//   int type;
//   Complex* r = (Complex*)FunctionDispatch(&type, 16);   // cx_log(values[0])
//
// It checks nothing: a call that goes wrong raises an error, which aborts
// the program with its number.
#ifndef CXNUM_BENCH_MINIMAL_HOST_H
#define CXNUM_BENCH_MINIMAL_HOST_H

#include <stddef.h>

#include "plugin/plugin.h"

// Registers the complex type through hsp3cmdinit, as the runtime does.
void InstallMinimalHost();

// The values GetArg delivers, in order, wrapping after count (a power of
// two). The array must outlive the calls.
void FeedArguments(const Complex* values, size_t count);

// Tokens consumed so far (every call takes "(" and ")").
unsigned TokensConsumed();

#endif
