// count_calls.cpp: a small program for instruction counts under callgrind.
// It makes N calls of one function id, either directly, through
// FunctionDispatch with the minimal host, or not at all (the loop alone);
// the three runs differ only in that loop, so with their whole-program
// instruction totals
//
//   added per call  = (Ir(dispatch) - Ir(direct)) / N
//   direct per call = (Ir(direct) - Ir(empty)) / N
//
//   valgrind --tool=callgrind --callgrind-out-file=out count_calls dispatch 16 100000
//   count_calls ids       # the ids it has loops for
//   bash bench/run.sh     # does this for every id and puts it in the table
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dispatch_calls.h"
#include "minimal_host.h"

int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "ids") == 0) {  // the ids there are loops for
        for (const DispatchCase& d : DispatchCases())
            printf("%d\n", d.id);
        return 0;
    }
    const DispatchCase* c = argc == 4 ? FindDispatchCase(atoi(argv[2])) : nullptr;
    long calls = argc == 4 ? atol(argv[3]) : 0;
    if (c == nullptr || calls <= 0) {
        fprintf(stderr, "usage: %s empty|direct|dispatch ID CALLS, or %s ids (ID one of:", argv[0], argv[0]);
        for (const DispatchCase& d : DispatchCases())
            fprintf(stderr, " %d", d.id);
        fprintf(stderr, ")\n");
        return 64;
    }
    // The same setup in every mode, so that only the loop differs.
    InstallMinimalHost();
    std::vector<Complex> args = DispatchArguments(*c);
    FeedArguments(args.data(), args.size());
    if (strcmp(argv[1], "direct") == 0)
        c->direct(args.data(), (size_t)calls);
    else if (strcmp(argv[1], "dispatch") == 0)
        c->dispatched(args.data(), (size_t)calls);
    else if (strcmp(argv[1], "empty") == 0)
        c->empty(args.data(), (size_t)calls);
    else
        return 64;
    return 0;
}
