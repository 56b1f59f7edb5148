// fake_host.h: a scripted runtime for calling the plug-in's handlers
// directly. Tokens and arguments are queued by the test; every service call
// is logged, and memory is counted.
//
//   FakeHost host;                         // zero PluginState, services installed
//   host.Tokens({Open(), Close()});
//   host.ComplexArg({3, 4});
//   void* r = FunctionDispatch(&type, 1);   // host.log: NextToken GetArg NextToken
#ifndef CXNUM_FAKE_HOST_H
#define CXNUM_FAKE_HOST_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plugin/plugin.h"
#include "vartype/vartype.h"

// What the fake RaiseError throws: the runtime's own exception.
struct RaisedError {
    int number;
};

struct FakeToken {
    int type;
    int value;
};

inline FakeToken Open() { return {TOKEN_MARK, TOKEN_OPEN}; }
inline FakeToken Close() { return {TOKEN_MARK, TOKEN_CLOSE}; }
inline FakeToken Comma() { return {TOKEN_MARK, ','}; }
inline FakeToken Other(int value = 0) { return {4, value}; }

// One argument as GetArg or GetDoubleArg will deliver it. `during` runs
// while the argument is being evaluated (a nested call, say).
struct FakeArg {
    int status;       // what GetArg gives
    int16_t type;     // the record's varType
    unsigned char bytes[16];
    bool omitted;     // GetDoubleArg: give the default
    double real;      // GetDoubleArg's value
    std::function<void()> during;
};

struct FakeHost {
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    void Reset();  // as new: no tokens, no arguments, a zero PluginState

    void Tokens(std::vector<FakeToken> tokens);
    void ComplexArg(Complex z, int status = -1, std::function<void()> during = nullptr);
    void TypedArg(int16_t type, const void* value, size_t size, int status = -1);
    void StatusArg(int status);
    void RealArg(double value, std::function<void()> during = nullptr);
    void OmittedArg();

    HostServices services;
    std::vector<FakeToken> tokens;
    size_t position;
    int tokenType, tokenValue;
    VarRecord* argumentCell;
    VarRecord argumentRecord;
    unsigned char argumentBytes[16];
    std::vector<FakeArg> args;
    size_t nextArg;
    std::vector<std::string> log;
    std::vector<double> defaults;         // each default GetDoubleArg was given
    std::map<void*, int> live;            // blocks from AllocMemory, with their sizes
    int allocations, frees;
    TypeInitialiser registered;
    std::function<void(int, TypeInitialiser)> onRegister;
    TypeHandlerTable table;

    static FakeHost* current;
};

// Registers the complex type with the fake host and returns its table.
TypeHandlerTable* RegisterComplex(FakeHost& host, int16_t typeNumber = 9);

#endif
