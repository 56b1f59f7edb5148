// host.h: cxhost, a stand-in for the script runtime, used to run scripts
// through the plug-in in tests and examples. It loads the plug-in by the
// name its script header gives, offers the runtime's services, and runs a
// small subset of the script language:
//
//   #include "cxnum.as"
//   dimtype z, vartype("complex"), 2
//   z(0) = cx_make(3, -4) : z(2) = z(0) * z(0)    ; grows z to 3 elements
//   mes "|z| = " + cx_abs(z(0))                    ; |z| = 5
//
// Never part of the plug-in.
#ifndef CXNUM_HOST_H
#define CXNUM_HOST_H

#include <stdint.h>

#include <string>
#include <vector>

#include "../plugin/plugin.h"

// Token classes of this runtime. Marks are punctuation and operators, their
// value the character (two-character operators have codes of their own).
enum TokenClass { TK_MARK = 0, TK_INT = 1, TK_STRING = 2, TK_DOUBLE = 3, TK_NAME = 4, TK_END = 5 };
enum { MARK_EQ = 256, MARK_NE, MARK_GE, MARK_LE, MARK_SHL, MARK_SHR };

struct Token {
    TokenClass cls;
    int value;  // a mark's code or an int literal
    double number;
    std::string text;  // a name or a string literal
};

struct Line {
    std::string file;
    int number;
    std::vector<Token> tokens;  // ends with TK_END
};

// A value of the script: one of the runtime's own types or a plug-in type,
// whose bytes are kept as the plug-in gave them.
struct Value {
    int type;
    int32_t i;
    double d;
    std::string s;
    alignas(8) unsigned char raw[64];
};

struct PluginType {
    TypeHandlerTable* table;
    int valueSize;
    std::string name;
};

// A variable of a plug-in type lives in a VarRecord the plug-in's storage
// handlers manage; the runtime's own types live in values.
struct Variable {
    std::string name;
    int type;
    int32_t dims[4];  // 0: dimension absent
    std::vector<Value> values;
    VarRecord* record;
};

struct Command {
    std::string name;
    int id;
    FunctionHandler handler;
};

// A script error as the runtime reports it: its number and how it arrived.
struct ScriptError {
    int number;
    const char* mechanism;
};

// A fault of the script's text or of the runtime's own checks.
struct HostError {
    std::string message;
};

// services.cpp: the runtime's services and records.
void InitServices();
void ReleaseRecords();  // at exit, once the plug-in has terminated
PluginTypeInfo* NewPluginTypeInfo();
void SetCurrentToken(const Token& token);
void SnapshotRecords();  // before a call into the plug-in
void CheckRecords();     // after it: only the plug-in's own fields changed
VarRecord* NewVarRecord();
void DeleteVarRecord(VarRecord* record);
int64_t LiveBlocks();
int64_t BlocksAllocated();
const PluginType* FindPluginType(int type);
int TypeByName(const std::string& name);
int RegisteredTypeCount();

// Argument reading, reached from the services; interpreter.cpp.
int ReadArgument(VarRecord** record);
double ReadDoubleArgument(double defaultValue);
void AdvanceToken();

// lexer.cpp
std::vector<Token> Tokenize(const std::string& text);

// interpreter.cpp
struct Options {
    std::string pluginPath;  // overrides the library the script header names
    bool stats;
};
int RunScript(const std::string& path, const Options& options);

#endif
