// calls.cpp: user-defined commands and functions. #module and #global
// mark a module, whose variables are its own; #deffunc defines a command,
// used as a statement, and #defcfunc a function, used in an expression;
// a call binds its arguments, runs the body and comes back at return.
//
//   #module geometry
//   #deffunc scale var z, double k
//       z *= k
//       return
//   #defcfunc taxicab var z, local t
//       t = absf(cx_re(z)) + absf(cx_im(z))
//       return t
//   #global
//   w = cx_make(3, -4) : scale w, 2.0 : mes taxicab(w)    ; 14.000000
//
// Reading notes where each module and function starts in program; names
// are resolved in the scope they stand in (a module's variables are named
// x@module inside, and x@ is the global x); Compile places each body,
// which only a call enters. A command's body runs in the run loop like
// the rest; a function's runs nested in the expression that calls it.
// int, double and str parameters hold their argument's value; var and
// array parameters are views of the caller's variable (variables.cpp);
// local variables are the call's own and are released, storage and all,
// when it returns.
#include <deque>
#include <unordered_map>

#include "host.h"

std::vector<UserCommand> userCommands;
std::vector<Module> modules;
std::vector<ScopeMark> scopeMarks;

namespace {

std::unordered_map<std::string, int> commandIds;
int openModule = -1;  // while reading

const struct {
    const char* name;
    int kind;
    int type;  // the value type of a value parameter
} kinds[] = {
    {"int", PARAM_INT, HSPVAR_INT},    {"double", PARAM_DOUBLE, HSPVAR_DOUBLE}, {"str", PARAM_STR, HSPVAR_STR},
    {"var", PARAM_VAR, 0},             {"array", PARAM_ARRAY, 0},               {"local", PARAM_LOCAL, 0},
};

// stat, refdval and refstr: what a command's return leaves, by its type.
// Whether a function's return sets the one of its value's type is not
// known here: from then on, until a command sets it, it is not read.
const char* const systemNames[] = {"stat", "refdval", "refstr"};
Value systemValues[3] = {IntValue(0), DoubleValue(0.0), StringValue("")};
std::string systemUnknown[3];  // the function whose return left it so; empty: known

// Run time: a frame a call, a slot a parameter.
struct Slot {
    Value value;    // int, double, str parameters
    Variable* var;  // var, array: a view; local: the call's own variable
};
struct CallFrame {
    int command;
    size_t slots;      // where its slots start
    size_t variables;  // frameVariables' size before it
    int line;          // the call's
};
std::vector<CallFrame> callFrames;
std::vector<Slot> slots;
std::deque<Variable> frameVariables;  // a deque: growing it moves no variable
Value result;                         // the value of the function that returned last
int64_t callsMade;

std::string ParameterText(const Parameter& p) { return std::string(kinds[p.kind].name) + " " + p.name; }

// "f takes 2 arguments (int n, var z)"
std::string Takes(const UserCommand& c)
{
    std::string list;
    int passed = 0;
    for (const Parameter& p : c.parameters)
        if (p.kind != PARAM_LOCAL)
            list += (passed++ ? ", " : "") + ParameterText(p);
    return c.name + " takes " + std::to_string(passed) + (passed == 1 ? " argument" : " arguments") +
           (passed ? " (" + list + ")" : "");
}

bool Reserved(const std::string& name)
{
    int index;
    if (FindStatement(name, &index) || FindBuiltin(name, &index) || name == "cnt")
        return true;
    for (const char* s : systemNames)
        if (name == s)
            return true;
    return false;
}

void DefineCommand(const std::vector<Token>& l, size_t at)
{
    const std::string& directive = l[0].text;
    if (openModule < 0)
        Fail(directive + " outside #module: cxhost runs commands and functions defined between #module and #global");
    if (l.size() < 2 || l[1].cls != TK_NAME)
        Fail(directive + " takes a name: " + directive + " name int n, var v, ...");
    UserCommand c{l[1].text, directive == "#defcfunc", openModule, l[0].line, {}, -1};
    if ((c.name == "local" || c.name == "global") && l[2].cls == TK_NAME)
        Fail(directive + " " + c.name + " is not in the subset cxhost runs: " + directive + " name parameters");
    if (Reserved(c.name) || c.name.find('@') != std::string::npos)
        Fail(directive + " " + c.name + ": " + c.name +
             (Reserved(c.name) ? " is the runtime's own name" : ": a command's name has no '@'"));
    if (commandIds.count(c.name))
        Fail(directive + " " + c.name + ": " + c.name + " is defined twice, first at " +
             Where(userCommands[(size_t)commandIds[c.name]].line));
    size_t k = 2;
    while (l[k].cls != TK_END) {
        int kind = -1;
        for (const auto& each : kinds)
            if (l[k].cls == TK_NAME && l[k].text == each.name)
                kind = each.kind;
        if (kind < 0) {
            std::string written = l[k].cls == TK_MARK ? MarkText(l[k].value) : l[k].text;
            Fail(directive + " " + c.name + ": the parameter kind '" + written +
                 "' is not in the subset cxhost runs (int, double, str, var, array, local)");
        }
        if (l[k + 1].cls != TK_NAME)
            Fail(directive + " " + c.name + ": each parameter takes a name, as in " + kinds[kind].name + " x");
        Parameter p{kind, l[k + 1].text};
        if (Reserved(p.name) || p.name.find('@') != std::string::npos)
            Fail(directive + " " + c.name + ": the parameter " + ParameterText(p) + ": " + p.name +
                 (Reserved(p.name) ? " is the runtime's own name" : " has an '@'"));
        for (const Parameter& q : c.parameters)
            if (q.name == p.name)
                Fail(directive + " " + c.name + ": two parameters are named " + p.name);
        c.parameters.push_back(p);
        k += 2;
        if (IsMark(l[k], ',')) {
            if (l[++k].cls == TK_END)
                Fail(directive + " " + c.name + ": a parameter is expected after ','");
        } else if (l[k].cls != TK_END) {
            Fail(directive + " " + c.name + ": ',' expected between the parameters");
        }
    }
    commandIds[c.name] = (int)userCommands.size();
    userCommands.push_back(c);
    scopeMarks.push_back(ScopeMark{at, SCOPE_FUNCTION, openModule, (int)userCommands.size() - 1});
}

// The function whose frame is innermost; the body that reads a parameter
// is that function's, since only a call enters a body.
CallFrame& Frame()
{
    if (callFrames.empty())
        Fail("a parameter read outside its function's call");
    return callFrames.back();
}

// One argument as its parameter takes it; tok is at its start.
struct Argument {
    Value value;
    Variable* target;
    Index at;
};

bool ArgumentsEnd(bool function) { return function ? IsMark(*tok, ')') || tok->cls == TK_END : AtStatementEnd(*tok); }

Argument VariableArgument(const UserCommand& c, const Parameter& p, bool function)
{
    std::string what = c.name + ": the parameter " + ParameterText(p);
    Variable* var = tok->cls == TK_NAME ? VariableAt(*tok) : nullptr;
    if (var == nullptr)
        Fail(what + " takes a variable" + (p.kind == PARAM_ARRAY ? "" : " or an element, a(i),") +
             " and is given a value");
    Advance();
    Index index{};
    if (IsMark(*tok, '(')) {
        if (p.kind == PARAM_ARRAY)
            Fail(what + " takes a whole array, " + var->name + ", not an element of it");
        index = IndexList(*var);
    }
    if (!IsMark(*tok, ',') && !ArgumentsEnd(function))
        Fail(what + " takes a variable and is given an expression");
    if (var->target != nullptr) {  // a parameter of the caller's: what it stands for
        if (var->at.count) {
            if (p.kind == PARAM_ARRAY)
                Fail(what + " takes a whole array and is given " + var->name + ", which stands for one element");
            index = var->at;
        }
        var = var->target;
    }
    if (index.count)
        CheckElement(*var, index);
    return Argument{Value{}, var, index};
}

Value ValueArgument(const UserCommand& c, const Parameter& p)
{
    Value v = Expression();
    int type = kinds[p.kind].type;
    if (v.type != type)
        Fail(c.name + ": the parameter " + ParameterText(p) + " is given " + (v.type == HSPVAR_INT ? "an " : "a ") +
             TypeName(v.type) + ", and cxhost passes it only " + (type == HSPVAR_INT ? "an " : "a ") + TypeName(type) +
             (FindPluginType(v.type) ? ": a " + std::string(TypeName(v.type)) + " value goes to a var parameter"
                                     : ": write " + std::string(kinds[p.kind].name) + "(...)"));
    return v;
}

// The arguments, in the parameters' order, a local's empty. An omitted,
// missing or surplus argument is refused: what the runtime gives then is
// not cxhost's to guess.
std::vector<Argument> Bind(const UserCommand& c, bool function)
{
    std::vector<Argument> args(c.parameters.size());
    int given = 0;
    bool comma = false;
    for (size_t i = 0; i < c.parameters.size(); i++) {
        const Parameter& p = c.parameters[i];
        if (p.kind == PARAM_LOCAL)
            continue;
        if (IsMark(*tok, ',') || (comma && ArgumentsEnd(function)))
            Fail(c.name + ": the argument for " + ParameterText(p) +
                 " is omitted, and cxhost does not fill in an omitted argument");
        if (ArgumentsEnd(function))
            Fail(Takes(c) + ", and this call gives " + std::to_string(given));
        if (p.kind == PARAM_VAR || p.kind == PARAM_ARRAY)
            args[i] = VariableArgument(c, p, function);
        else
            args[i] = Argument{ValueArgument(c, p), nullptr, {}};
        given++;
        comma = IsMark(*tok, ',');
        if (comma)
            Advance();
    }
    if (comma || !ArgumentsEnd(function))
        Fail(Takes(c) + ", and this call gives more");
    return args;
}

// The call's frame: its slots, views and locals; then its body.
void Enter(int command, std::vector<Argument>& args)
{
    const UserCommand& c = userCommands[(size_t)command];
    EnterCall(c.body);
    callFrames.push_back(CallFrame{command, slots.size(), frameVariables.size(), currentLine});
    callsMade++;
    for (size_t i = 0; i < c.parameters.size(); i++) {
        const Parameter& p = c.parameters[i];
        Slot s{std::move(args[i].value), nullptr};
        if (p.kind == PARAM_VAR || p.kind == PARAM_ARRAY || p.kind == PARAM_LOCAL) {
            frameVariables.emplace_back();
            s.var = &frameVariables.back();
            s.var->name = p.name;
            if (p.kind == PARAM_LOCAL)
                MakeLocal(*s.var);
            else
                MakeView(*s.var, *args[i].target, args[i].at);
        }
        slots.push_back(std::move(s));
    }
}

int SystemIndex(int type) { return type == HSPVAR_INT ? 0 : type == HSPVAR_DOUBLE ? 1 : type == HSPVAR_STR ? 2 : -1; }

void ReleaseFrameVariables(size_t down)
{
    while (frameVariables.size() > down) {
        ReleaseVariable(frameVariables.back());
        frameVariables.pop_back();
    }
}

}  // namespace

bool IsModuleDirective(const std::string& name)
{
    return name == "#module" || name == "#global" || name == "#deffunc" || name == "#defcfunc";
}

// The directive's place is program's end: the reader adds its line's end next.
void ModuleDirective(const std::vector<Token>& l)
{
    const std::string& name = l[0].text;
    size_t at = program.size();
    if (name == "#module") {
        if (openModule >= 0) {
            const std::string& open = modules[(size_t)openModule].name;
            Fail("#module inside #module" + (open.empty() ? "" : " " + open) + ": modules do not nest");
        }
        Module m{"", l[0].line};
        size_t k = 1;
        if (l[k].cls == TK_NAME)
            m.name = l[k++].text;
        if (l[k].cls != TK_END)
            Fail("#module takes a name or nothing: #module name");
        for (const Module& other : modules)
            if (!m.name.empty() && other.name == m.name)
                Fail("#module " + m.name + " is opened a second time; the first is at " + Where(other.line));
        if (m.name.find('@') != std::string::npos)
            Fail("#module " + m.name + ": a module's name has no '@'");
        modules.push_back(m);
        openModule = (int)modules.size() - 1;
        scopeMarks.push_back(ScopeMark{at, SCOPE_MODULE, openModule, -1});
    } else if (name == "#global") {
        if (openModule < 0)
            Fail("#global without #module");
        if (l[1].cls != TK_END)
            Fail("#global takes nothing");
        scopeMarks.push_back(ScopeMark{at, SCOPE_GLOBAL, openModule, -1});
        openModule = -1;
    } else {
        DefineCommand(l, at);
    }
}

void EndOfReading()
{
    if (openModule >= 0) {
        currentLine = modules[(size_t)openModule].line;
        Fail("#module without #global");
    }
    for (const UserCommand& c : userCommands)
        for (const Command& plugin : commands)
            if (plugin.name == c.name) {
                currentLine = c.line;
                Fail(std::string(c.function ? "#defcfunc " : "#deffunc ") + c.name + ": " + c.name +
                     " is a function of the plug-in (#cmd)");
            }
}

Scope ScopeOf(size_t token)
{
    size_t low = 0, high = scopeMarks.size();
    while (low < high) {  // the first mark past token
        size_t mid = (low + high) / 2;
        if (scopeMarks[mid].token <= token)
            low = mid + 1;
        else
            high = mid;
    }
    if (low == 0 || scopeMarks[low - 1].kind == SCOPE_GLOBAL)
        return Scope{-1, -1};
    return Scope{scopeMarks[low - 1].module, scopeMarks[low - 1].function};
}

const ScopeMark* ScopeMarkAt(size_t token)
{
    for (const ScopeMark& m : scopeMarks)  // few: a handful a module
        if (m.token == token)
            return &m;
    return nullptr;
}

bool ResolveUserName(Token& t, const Scope& scope)
{
    if (scope.function >= 0) {
        const std::vector<Parameter>& ps = userCommands[(size_t)scope.function].parameters;
        for (size_t i = 0; i < ps.size(); i++)
            if (ps[i].name == t.text) {
                t.kind = NAME_PARAMETER, t.value = (int)i, t.level = ps[i].kind;
                return true;
            }
    }
    auto c = commandIds.find(t.text);
    if (c != commandIds.end()) {
        t.kind = userCommands[(size_t)c->second].function ? NAME_USER_FUNCTION : NAME_USER_COMMAND;
        t.value = c->second;
        return true;
    }
    for (int i = 0; i < 3; i++)
        if (t.text == systemNames[i]) {
            t.kind = NAME_SYSTEM, t.value = i;
            return true;
        }
    return false;
}

// A module's variable x is x@name inside it; an unnamed module has a key
// of its own, and its variables show as plain names.
int ScopedVariableId(const std::string& name, int module)
{
    if (module < 0)
        return VariableId(name, name);
    const Module& m = modules[(size_t)module];
    if (m.name.empty())
        return VariableId(name + "@#" + std::to_string(module), name);
    return VariableId(name + "@" + m.name, name + "@" + m.name);
}

std::string ParameterKindName(int kind) { return kinds[kind].name; }

Variable* ParameterVariable(int slot) { return slots[Frame().slots + (size_t)slot].var; }

const Value& ParameterValue(int slot) { return slots[Frame().slots + (size_t)slot].value; }

const Value& SystemValue(int which)
{
    if (!systemUnknown[which].empty())
        Fail(std::string(systemNames[which]) + " after " + systemUnknown[which] + ": whether a function's return sets " +
             systemNames[which] + " is not known to cxhost; use the function's value");
    return systemValues[which];
}

void RunUserCommand(const Instr& in)
{
    std::vector<Argument> args = Bind(userCommands[(size_t)in.aux], false);
    Enter(in.aux, args);
}

Value CallUserFunction(int command)
{
    const UserCommand& c = userCommands[(size_t)command];
    Advance();
    if (!IsMark(*tok, '('))
        Fail(c.name + " is a function (#defcfunc): its arguments go in parentheses, " + c.name + "(...)");
    Advance();
    std::vector<Argument> args = Bind(c, true);
    if (!IsMark(*tok, ')'))
        Fail("')' expected after the arguments of " + c.name);
    Advance();
    const Token* resume = tok;
    int line = currentLine;
    size_t depth = ReturnDepth();
    Enter(command, args);
    {
        NestedBody body;
        RunUntilReturned(depth);
    }
    tok = resume, currentLine = line;
    return result;
}

// return [value] from a call: a function's value, or what a command's
// value sets (stat, refdval or refstr by its type).
void ReturnFromCall()
{
    CallFrame f = Frame();  // a copy: the value's own calls move the frames
    const UserCommand& c = userCommands[(size_t)f.command];
    bool hasValue = !AtStatementEnd(*tok);
    Value v = hasValue ? Expression() : Value{};
    EndStatement("return");
    int which = SystemIndex(v.type);
    if (c.function) {
        result = v;
        if (which >= 0)
            systemUnknown[which] = "the function " + c.name + " returned " + (which ? "a " : "an ") + TypeName(v.type) +
                                   " at " + Where(currentLine);
    } else if (hasValue) {
        if (which < 0)
            Fail("return of a " + std::string(TypeName(v.type)) + " from the command " + c.name +
                 ": a command returns an int to stat, a double to refdval or a str to refstr");
        systemValues[which] = v;
        systemUnknown[which].clear();
    }
    ReleaseFrameVariables(f.variables);
    slots.resize(f.slots);
    callFrames.pop_back();
    LeaveCall();
}

// A body's end reached without return: the flow would run on into the
// next function's body, or past #global.
void RunRanOn(const Instr& in)
{
    const UserCommand& next = userCommands[(size_t)in.target];
    Fail("the call of " + userCommands[(size_t)in.aux].name + " runs on into " +
         (next.function ? "#defcfunc " : "#deffunc ") + next.name + ": end it with return");
}

void RunRanOut(const Instr& in)
{
    Fail("the call of " + userCommands[(size_t)in.aux].name + " reaches #global: end it with return");
}

int64_t CallsMade() { return callsMade; }

// The open calls, innermost first, for an error inside one.
std::string CallTrace()
{
    std::string trace;
    for (size_t k = callFrames.size(); k-- > 0;)
        trace += "  in the call of " + userCommands[(size_t)callFrames[k].command].name + " at " +
                 Where(callFrames[k].line) + "\n";
    return trace;
}

void ReleaseCalls()
{
    ReleaseFrameVariables(0);
    slots.clear();
    callFrames.clear();
    userCommands.clear();
    modules.clear();
    scopeMarks.clear();
    commandIds.clear();
    openModule = -1;
    callsMade = 0;
    systemValues[0] = IntValue(0), systemValues[1] = DoubleValue(0.0), systemValues[2] = StringValue("");
    for (std::string& unknown : systemUnknown)
        unknown.clear();
}
