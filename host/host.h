// host.h: cxhost, a stand-in for the script runtime that runs scripts
// through the plug-in in tests and examples. It loads the plug-in by the
// name the script header gives, offers it the runtime's services, and runs
// a subset of the script language:
//
//   #include "cxnum.as"
//   z = cx_make(0, 0) : c = cx_make(-0.5, 0.5)
//   repeat 20
//       z = z * z + c
//       if cx_abs(z) > 2 : break
//   loop
//   mes "z = " + z
//
// The records, values and tables shared by its files:
//   lexer.cpp        text into tokens
//   reader.cpp       files, #include and the other directives, macros, names
//   compile.cpp      statements into instructions: labels, blocks, loops
//   control.cpp      running them: the run loop, repeat's frames, the jumps
//   modules.cpp      #module, #deffunc and #defcfunc as read: scopes, parameters
//   calls.cpp        gosub and the calls: the returns, arguments, return
//   statements.cpp   the statement table and the plain statements
//   expressions.cpp  expressions and parameters; the plug-in's argument services
//   values.cpp       the runtime's values: conversions, text, operators
//   variables.cpp    variables and arrays, plug-in storage through its handlers
//   builtins.cpp     the runtime's functions
//   picture.cpp      screen, color, pset, boxf, bmpsave
//   services.cpp     the runtime's services and the records it hands the plug-in
//   loader.cpp       loading the plug-in, reached only through its exports
//   memory.cpp       the metering of a run's memory and steps (limits.h: every bound)
//   script.cpp       one script from reading to exit status
//   check.cpp        --check: scripts' output held against their "; ->" comments
// Never part of the plug-in.
#ifndef CXNUM_HOST_H
#define CXNUM_HOST_H

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "../plugin/plugin.h"
#include "limits.h"

// Token classes. The plug-in sees the class and value of the current token
// through the token cells: a mark has class 0 and its character as value.
enum TokenClass { TK_MARK = 0, TK_INT = 1, TK_STRING = 2, TK_DOUBLE = 3, TK_NAME = 4, TK_END = 5 };

// Marks of two characters, beyond the one-character marks' own codes.
enum {
    MARK_EQ = 256, MARK_NE, MARK_GE, MARK_LE, MARK_SHL, MARK_SHR,
    MARK_ADD_TO, MARK_SUB_FROM, MARK_MUL_BY, MARK_DIV_BY, MARK_INC, MARK_DEC, MARK_AND_AND, MARK_OR_OR,
};

// An end token ends a statement: a ':' or the end of a line.
enum { END_COLON = 0, END_LINE = 1 };

// What a name stands for once the script is read. A user command is a
// #deffunc, a user function a #defcfunc; a parameter is one of the
// function's own names, its parameters and locals.
enum NameKind {
    NAME_VARIABLE, NAME_FUNCTION, NAME_COMMAND, NAME_STATEMENT, NAME_CNT, NAME_LABEL, NAME_DIRECTIVE,
    NAME_USER_COMMAND, NAME_USER_FUNCTION, NAME_PARAMETER, NAME_SYSTEM,
};

// Operators, slot k as the plug-in's table numbers them.
enum { OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD, OP_AND, OP_OR, OP_XOR,
       OP_EQ, OP_NE, OP_GT, OP_LT, OP_GE, OP_LE, OP_SHR, OP_SHL };

struct Token {
    int cls;
    int value;     // a mark's code, an int literal, an end's kind; a name's index in its table
    int kind;      // a name's NameKind; a mark's operator slot, -1 if it is none
    int level;     // a binary operator's precedence, 4 binding tightest; a parameter's kind
    int line;      // index in sourceLines
    double number;
    std::string text;  // a name (lower case) or a string literal
    int macro = -1;    // the #define or #const it was replaced from, if any
};

struct SourceLine {
    int file;  // index in sourceFiles
    int number;
};

// A value of the script: one of the runtime's own types or a plug-in type,
// whose bytes are kept as the plug-in gave them (cxhost takes plug-in types
// of up to 16 bytes a value).
struct Value {
    int type;
    int32_t i;
    double d;
    std::string s;
    alignas(8) unsigned char raw[16];
};

struct PluginType {
    TypeHandlerTable* table;
    int valueSize;
    std::string name;
};

// An element's index list, as written: a(i, j) has count 2.
struct Index {
    int count;
    int32_t at[4];
};

// Every variable starts as an int array of one element 0, as in the
// runtime. One of the plug-in's types lives in a VarRecord its storage
// handlers manage; the runtime's own types live in the vectors here.
//
// A var or array parameter is a view of the caller's variable (target),
// or of one element of it (at). Its values stay the caller's; when they
// are of a plug-in type, the view's record is a copy of the caller's
// record, in the storage mode of storage it does not own, refreshed when
// the caller's storage is made anew (generation).
struct Variable {
    std::string name;
    int type;
    int32_t dims[4];  // own types; 0: dimension absent
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    std::vector<std::string> strings;
    VarRecord* record;
    Variable* target;
    Index at;
    uint32_t generation;  // a view: its target's, when its record was last made to match
    bool local;           // a call's own: its storage is counted
    int module = -1;      // the module it belongs to, -1 for a global
};

// The runtime's storage mode of a record that borrows another's storage.
enum { STORAGE_BORROWED = 2 };

// A plug-in function the script header names with #cmd.
struct Command {
    std::string name;
    int id;
    FunctionHandler handler;
};

// One statement, ready to run: its run function reads its parameters from
// the tokens at token; control statements jump to target.
struct Instr;
typedef void (*RunFunction)(const Instr& in);
struct Instr {
    RunFunction run;
    int token;
    int target;
    int aux;   // a statement's own datum: a variable, an operator, a for loop
    int line;
};

// A script error as the runtime reports it: its number, how it arrived,
// and what cxhost knows of the cause.
struct ScriptError {
    int number;
    const char* mechanism;
    std::string detail;
};

// Something cxhost does not run, a fault of the script's text, or the
// plug-in breaking the runtime's contract (pluginFault).
struct HostError {
    std::string message;
    bool pluginFault = false;
};

[[noreturn]] void Fail(const std::string& what);                // HostError
[[noreturn]] void PluginFault(const std::string& what);         // HostError, the plug-in's fault
[[noreturn]] void RuntimeError(int number, const std::string& detail);  // ScriptError raised by the runtime

// The script being run, shared by the files that read and run it.
extern std::vector<std::string> sourceFiles;
extern std::vector<SourceLine> sourceLines;
extern std::vector<Token> program;     // every statement's tokens; ends with an end of line
extern std::vector<Instr> code;
extern std::vector<Variable> variables;
extern std::vector<Command> commands;
extern int currentLine;                // where an error is reported; -1: nowhere yet
extern const Token* tok;               // the token being read
std::string Where(int line);           // "file:line"

// The index of name in a table whose entries have a name, -1 if none: a
// hash lookup, since every name of the script is looked up once.
template <typename Entry, size_t count>
int IndexByName(const Entry (&table)[count], const std::string& name)
{
    static const std::unordered_map<std::string, int> byName = [&table] {
        std::unordered_map<std::string, int> m;
        for (size_t k = 0; k < count; k++)
            m.emplace(table[k].name, (int)k);
        return m;
    }();
    auto found = byName.find(name);
    return found == byName.end() ? -1 : found->second;
}

static inline bool IsMark(const Token& t, int mark) { return t.cls == TK_MARK && t.value == mark; }
static inline bool IsName(const Token& t, int kind) { return t.cls == TK_NAME && t.kind == kind; }
// The end of a statement's parameters: ':' or a line's end, or a brace.
static inline bool AtStatementEnd(const Token& t) { return t.cls == TK_END || IsMark(t, '{') || IsMark(t, '}'); }
static inline void Advance() { if (tok->cls != TK_END) tok++; }

// The variable a name stands for: a script's variable, or a function's
// local or view (calls.cpp); null for a value parameter.
struct Variable;
Variable* ParameterVariable(int slot);
static inline Variable* VariableAt(const Token& t)
{
    if (t.kind == NAME_VARIABLE)
        return &variables[(size_t)t.value];
    return t.kind == NAME_PARAMETER ? ParameterVariable(t.value) : nullptr;
}

// lexer.cpp: a file's text into tokens, with an end of line for each line.
std::vector<Token> Tokenize(const std::string& text, int file);
std::string MarkText(int mark);

// reader.cpp: the script and what it includes into program, names resolved.
void ReadScript(const std::string& path, const std::string& pluginPath);
int VariableId(const std::string& key, const std::string& shown, int module);
int FindVariableId(const std::string& key);  // -1: no such variable
std::string MacroNote(const Token& t);  // what the #const or #define t came from is
std::string MacroNamed(const std::string& name);  // "the #const N of file:line"; "" if no macro has the name
// Where a file's text comes from: the disk, or the fuzz target's own files.
// identity names the file whatever path reached it; at most limit bytes
// are read, and a longer file is refused by its length alone. false: there
// is no such file. An included file must be a file, not a device or a pipe.
struct SourceFile {
    std::string identity;
    std::string text;
    bool tooLong;
};
typedef bool (*SourceReader)(const std::string& path, bool included, size_t limit, SourceFile* out);
extern SourceReader readSource;

// compile.cpp: statements into instructions. A for loop's parameters: the
// variable, and where each expression starts (-1: omitted); the end and
// step are read again each turn, as the header's text puts them there again.
struct ForInfo {
    int variable;
    int start, end, step;
};
extern std::vector<ForInfo> forInfos;
void Compile();

// control.cpp: running the instructions. The run's place is the next
// instruction, the repeats open, and how many of those the running body's
// callers opened; gosub and a call (calls.cpp) leave it and come back to it.
struct RunPlace {
    size_t pc;
    size_t repeats;
    size_t callerRepeats;
};
void Run();
void Step();  // the next instruction
RunPlace Place();
void Resume(const RunPlace& place);  // back at place: the repeats opened since are left
void EnterBody(int body);            // a call's body from its first instruction; the repeats open are the caller's
void Jump(int target);
int32_t Cnt();
void RunIf(const Instr&);
void RunJump(const Instr&);
void RunRepeat(const Instr&);
void RunForeach(const Instr&);
void RunLoop(const Instr&);
void RunBreak(const Instr&);
void RunContinue(const Instr&);
void RunGoto(const Instr&);
void RunEnd(const Instr&);
void RunWhile(const Instr&);
void RunUntil(const Instr&);
void RunForInit(const Instr&);
void RunForTest(const Instr&);
void RunNext(const Instr&);

// modules.cpp: user-defined commands and functions as the script is read.
// Each #module, #deffunc, #defcfunc and #global leaves a mark at its place
// in program, where the scope of the names after it changes.
enum ParameterKind { PARAM_INT, PARAM_DOUBLE, PARAM_STR, PARAM_VAR, PARAM_ARRAY, PARAM_LOCAL };
struct Parameter {
    int kind;
    std::string name;
};
struct UserCommand {
    std::string name;
    bool function;  // #defcfunc: a value in an expression; #deffunc: a statement
    int module;
    int line;
    std::vector<Parameter> parameters;                  // locals among them, in order
    std::unordered_map<std::string, int> parameterIds;  // by name, in parameters
    int body;                                           // its first instruction
};
struct Module {
    std::string name;  // empty: #module without a name
    int line;
};
enum ScopeKind { SCOPE_MODULE, SCOPE_FUNCTION, SCOPE_GLOBAL };
struct ScopeMark {
    size_t token;  // the directive's line end in program
    int kind;
    int module, function;  // the scope from here on, -1 for none
};
struct Scope {
    int module, function;
};
extern std::vector<UserCommand> userCommands;
extern std::vector<Module> modules;
extern std::vector<ScopeMark> scopeMarks;  // in the order of their places
bool IsModuleDirective(const std::string& name);
void ModuleDirective(const std::vector<Token>& line);
std::string UserNameOf(const std::string& name);  // a command, module or open function's parameter so named; "" if none
void EndOfReading();
Scope ScopeAfter(const ScopeMark& mark);
bool ResolveUserName(Token& t, const Scope& scope);  // a parameter, user command or function, stat...
int ScopedVariableId(const std::string& name, int module);
std::string ModuleText(int module);
std::string ParameterKindName(int kind);
int ParameterType(int kind);  // of a value parameter
std::string ParameterText(const Parameter& p);
const char* SystemName(int which);
void ReleaseModules();

// calls.cpp: gosub and the calls of user commands and functions, which
// share one stack of returns; return leaves the innermost. A command's
// body runs in the run loop, a function's inside the expression that
// calls it.
void RunGosub(const Instr&);
void RunReturn(const Instr&);
void RunUserCommand(const Instr& in);
Value CallUserFunction(int command);
const Value& ParameterValue(int slot);
const Value& SystemValue(int which);
void RunRanOn(const Instr& in);
void RunRanOut(const Instr& in);
int64_t CallsMade();
std::string CallTrace();
void ReleaseCalls();  // the modules' definitions too

// statements.cpp: the statement table. form says how compile.cpp builds it.
enum StatementForm {
    FORM_PLAIN, FORM_NO_PARAMETERS, FORM_IF, FORM_ELSE, FORM_REPEAT, FORM_LOOP, FORM_GOTO, FORM_GOSUB,
    FORM_WHILE, FORM_WEND, FORM_DO, FORM_UNTIL, FORM_FOR, FORM_NEXT, FORM_BREAK_MACRO, FORM_CONTINUE_MACRO,
    FORM_FOREACH, FORM_RETURN,
};
struct StatementEntry {
    const char* name;
    StatementForm form;
    RunFunction run;
    int defines;  // 1: the first parameter is a variable the statement gives a value
};
const StatementEntry* FindStatement(const std::string& name, int* index);
const StatementEntry& StatementAt(int index);
void RunAssign(const Instr& in);

// values.cpp
Value IntValue(int32_t i);
Value DoubleValue(double d);
Value StringValue(std::string s);
const void* DataOf(const Value& v);
int DataSize(const Value& v);
Value FromPointer(int type, const void* p);
std::string TextOf(const Value& v);
std::string DoubleText(double d);
int32_t TruncateDouble(double d);
Value Coerce(const Value& v, int type);
Value Operate(int slot, const Value& left, const Value& right);
void AppendString(std::string& s, const Value& right);  // s += right, in place
void PluginOperand(TypeHandlerTable* table, int type, const Value& right, unsigned char* operand);
const char* TypeName(int type);
void CheckStringSize(int64_t bytes, const char* what);  // refused past maxStringBytes

// expressions.cpp
Value Expression();
// While it lives, a function body's expressions nest from level 0 again.
struct NestedBody {
    int saved;
    NestedBody();
    ~NestedBody();
};
void Expect(int mark, int error);  // error 0: a fault of the text
// Parameters in order; an omitted one gives its default, or error 5 where
// it has none. The conversions are the runtime's: an int parameter takes
// an int or a double, a double one a double or an int, a string one only
// a string; anything else is error 6.
bool TakeParameter(Value* out);
int32_t IntParameter();
int32_t IntParameter(int32_t byDefault);
double DoubleParameter();
double DoubleParameter(double byDefault);
std::string StringParameter();
Value AnyParameter();
int32_t IntOf(const Value& v);
double DoubleOf(const Value& v);
void EndFunction();  // ')' must follow, or error 32
void EndStatement(const char* name);
Index IndexList(const Variable& var);
int ReadArgument(VarRecord** record);
double ReadDoubleArgument(double defaultValue);
void NextTokenService();

// variables.cpp. A view (a var or array parameter) reads and writes its
// target's elements; a local counts the storage it is given.
void InitVariables();
Value ReadElement(Variable& var, const Index& index);
void StoreElement(Variable& var, const Index& index, const Value& v);
void OperateOnElement(Variable& var, const Index& index, int slot, const Value& right);
void CreateVariable(Variable& var, int type, const int32_t dims[4]);
void CheckElement(Variable& var, const Index& index);  // error 7 unless the element is there
int32_t LengthOf(const Variable& var);
int TypeOf(const Variable& var);
void MakeLocal(Variable& var);
void MakeView(Variable& view, Variable& target, const Index& at);
void ReleaseVariable(Variable& var);  // a local's storage, a view's record
void ReleaseVariables();
struct StorageCounts {
    int64_t localsGiven, localsReleased;    // locals' storage: AllocStorage, FreeStorage
    int64_t borrowedMade, borrowedFreed;    // views' records of the caller's storage, and their FreeStorage
};
extern StorageCounts storageCounts;

// builtins.cpp: the runtime's functions, name and call.
struct Builtin {
    const char* name;
    Value (*call)();
};
const Builtin* FindBuiltin(const std::string& name, int* index);
Value CallBuiltin(int index);
void Randomize(const Instr& in);
void ResetRandom();  // rnd's sequence as a fresh runtime starts it

// picture.cpp, and the window's statements that change nothing it shows
void Screen(const Instr& in);
void Color(const Instr& in);
void Pset(const Instr& in);
void Boxf(const Instr& in);
void Bmpsave(const Instr& in);
void Redraw(const Instr& in);
void Title(const Instr& in);
void Wait(const Instr& in);
void Await(const Instr& in);
void TextDrawn();  // mes wrote its text, which the runtime draws into the picture
void ReleasePicture();
extern bool writeFiles;  // false: bmpsave makes the file's bytes and writes nothing (the fuzz target)

// loader.cpp. findEntry finds a library's entry, by dlopen and dlsym; the
// fuzz target has the plug-in linked in. Null: error says why.
typedef void (*PluginEntry)(PluginTypeInfo*);
extern PluginEntry (*findEntry)(const std::string& path, const std::string& entry, std::string* error);
std::string ExecutableDirectory();
void LoadPlugin(const std::string& entry, const std::string& dll, int typeCount, const std::string& pluginPath);
void AddCommand(const std::string& name, int id);
int CommandIndex(const std::string& name);  // in commands, -1 if #cmd did not name it
Value CallCommand(const Command& command);
void TerminatePlugins();

// services.cpp: the runtime's services and records. AllocStorage and
// FreeStorage are followed by CheckRecord of the VarRecord they were
// handed: the plug-in may change only the fields it is given. CheckRecords checks
// every record and its canaries, at loading and at the end. The host's own
// writes to a record go through HostWrote, so the checks know them.
void InitServices();
void ReleaseRecords();
PluginTypeInfo* NewPluginTypeInfo();
void SetCurrentToken(const Token& token);
void CheckRecords();
void CheckRecord(const void* record);
void HostWrote(const void* record, const void* at, size_t size);
VarRecord* NewVarRecord();
void DeleteVarRecord(VarRecord* record);
int64_t LiveBlocks();
int64_t BlocksAllocated();
int64_t BlocksFreed();
int64_t MostLiveBlocks();
// Plug-in types have the numbers from firstPluginType on, in the order
// they registered; they are looked up at every operation.
enum { firstPluginType = 5, maxPluginTypes = 16 };
extern PluginType pluginTypes[maxPluginTypes];
extern size_t pluginTypeCount;
static inline const PluginType* FindPluginType(int type)
{
    size_t k = (size_t)((int64_t)type - firstPluginType);  // any int a script gives, INT32_MIN included
    return k < pluginTypeCount ? &pluginTypes[k] : nullptr;
}
[[noreturn]] void NoSuchType(int type);
static inline const PluginType& PluginTypeOf(int type)
{
    const PluginType* t = FindPluginType(type);
    if (t == nullptr)
        NoSuchType(type);
    return *t;
}
int TypeByName(const std::string& name);
int RegisteredTypeCount();

// script.cpp
struct Options {
    std::string pluginPath;  // overrides the library the script header names
    bool stats;
    bool mechanism;  // an error says how it was raised: by the runtime, or the plug-in's two ways
    FILE* messages;  // where errors are reported; null: standard error
};
int RunScript(const std::string& path, const Options& options);
// After RunScript: null, or why the run ended on a fault that is not the
// script's (the plug-in's, or an exception cxhost does not expect).
extern const char* runFault;

// check.cpp: each script run, its output and its end held against its
// comments; prints each mismatch and a summary. 0: every comment holds.
int CheckScripts(const std::vector<std::string>& paths, const Options& options);

#endif
