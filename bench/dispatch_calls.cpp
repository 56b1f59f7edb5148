// dispatch_calls.cpp: the loops of dispatch_calls.h, one instantiation per
// function id, so that the direct loop calls its function directly.
#include "dispatch_calls.h"

#include <benchmark/benchmark.h>  // DoNotOptimize only: header-inline
#include <string.h>

#include "plugin/plugin.h"

namespace {

template <int Id>
inline auto Direct(const Complex* a)
{
    if constexpr (Id == 1) return cx_abs(a[0]);
    if constexpr (Id == 3) return cx_conj(a[0]);
    if constexpr (Id == 16) return cx_log(a[0]);
    if constexpr (Id == 21) return cx_pow(a[0], a[1]);
}

template <int Id>
using ResultOf = decltype(Direct<Id>(nullptr));

template <int Id, int Arguments>
void DirectLoop(const Complex* args, size_t calls)
{
    const size_t mask = INPUT_COUNT * Arguments - 1;
    for (size_t i = 0; i < calls; i++) {
        ResultOf<Id> r = Direct<Id>(&args[(i * Arguments) & mask]);
        benchmark::DoNotOptimize(r);
    }
}

// The host's side: call the handler, then copy the value out of the slot it
// returned, as the runtime does.
template <int Id, int Arguments>
void DispatchLoop(const Complex*, size_t calls)
{
    int type;
    for (size_t i = 0; i < calls; i++) {
        ResultOf<Id> r;
        memcpy(&r, FunctionDispatch(&type, Id), sizeof r);
        benchmark::DoNotOptimize(r);
    }
}

template <int Id, int Arguments>
void EmptyLoop(const Complex* args, size_t calls)
{
    const size_t mask = INPUT_COUNT * Arguments - 1;
    for (size_t i = 0; i < calls; i++) {
        Complex r = args[(i * Arguments) & mask];
        benchmark::DoNotOptimize(r);
    }
}

template <int Id, int Arguments>
DispatchCase Case(const char* call, InputKind inputs)
{
    return {Id, call, inputs, Arguments, DirectLoop<Id, Arguments>, DispatchLoop<Id, Arguments>,
            EmptyLoop<Id, Arguments>};
}

}  // namespace

const std::vector<DispatchCase>& DispatchCases()
{
    static const std::vector<DispatchCase> cases = {
        Case<3, 1>("cx_conj(z)", InputKind::Plane),     // the cheapest function: overhead alone
        Case<1, 1>("cx_abs(z)", InputKind::Plane),      // a double result
        Case<16, 1>("cx_log(z)", InputKind::Plane),
        Case<21, 2>("cx_pow(z,w)", InputKind::PowComplex),  // two arguments
    };
    return cases;
}

const DispatchCase* FindDispatchCase(int id)
{
    for (const DispatchCase& c : DispatchCases())
        if (c.id == id)
            return &c;
    return nullptr;
}

std::vector<Complex> DispatchArguments(const DispatchCase& c)
{
    const InputSet& in = Inputs(c.inputs);
    std::vector<Complex> args;
    for (size_t i = 0; i < in.z.size(); i++) {
        args.push_back(in.z[i]);
        if (c.arguments == 2)
            args.push_back(in.w[i]);
    }
    return args;
}
