// calls.cpp: gosub and the calls of user-defined commands and functions
// (modules.cpp reads their definitions). They share one stack of returns,
// and return leaves the innermost:
//
//   f 2, z        ; a command's call: the arguments bound, the body run in the run loop
//   v = g(z) + 1  ; a function's: its body runs to its return inside the expression
//
// A call's way in binds its arguments to the parameters, in order: int,
// double and str parameters hold their argument's value; var and array
// parameters are views of the caller's variable (variables.cpp); local
// variables are the call's own. Its way out is return: a function's value,
// or what a command's value sets (stat, refdval or refstr by its type);
// the locals are released, storage and all, and the run goes back to its
// place at the call.
#include <deque>

#include "host.h"

namespace {

// stat, refdval and refstr, by SystemName's numbers. Whether a function's
// return sets the one of its value's type is not known here: from then on,
// until a command sets it, it is not read.
Value systemValues[3] = {IntValue(0), DoubleValue(0.0), StringValue("")};
std::string systemUnknown[3];  // the function whose return left it so; empty: known

// A return: where the run goes back to, and for a call its frame.
struct Return {
    RunPlace place;
    int command;       // the user command or function called; -1: gosub
    size_t slots;      // where its slots start
    size_t variables;  // frameVariables' size before it
    int line;          // the call's
};
// A slot a parameter.
struct Slot {
    Value value;    // int, double, str parameters
    Variable* var;  // var, array: a view; local: the call's own variable
};
std::vector<Return> returns;
std::vector<Slot> slots;
std::deque<Variable> frameVariables;  // a deque: growing it moves no variable
Value result;                         // the value of the function that returned last
int64_t callsMade;

// gosub and the calls share the bound: the runtime keeps 32 levels of
// repeat, and cxhost calls to the same order of depth, so that a runaway
// recursion is error 9 and not a crash.
void PushReturn(int command, const char* call)
{
    if (returns.size() >= maxCallDepth)
        RuntimeError(9, std::string(call) + " inside " + std::to_string(maxCallDepth) +
                            " gosubs and calls, cxhost's limit");
    returns.push_back(Return{Place(), command, slots.size(), frameVariables.size(), currentLine});
}

// The innermost call's frame; the body that reads a parameter is that
// call's, since only a call enters a body and no body holds a gosub.
Return& Frame()
{
    if (returns.empty() || returns.back().command < 0)
        Fail("a parameter read outside its function's call");
    return returns.back();
}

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
    int type = ParameterType(p.kind);
    if (v.type != type)
        Fail(c.name + ": the parameter " + ParameterText(p) + " is given " + (v.type == HSPVAR_INT ? "an " : "a ") +
             TypeName(v.type) + ", and cxhost passes it only " + (type == HSPVAR_INT ? "an " : "a ") + TypeName(type) +
             (FindPluginType(v.type) ? ": a " + std::string(TypeName(v.type)) + " value goes to a var parameter"
                                     : ": write " + ParameterKindName(p.kind) + "(...)"));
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

// The way in: the return to here, the call's slots, views and locals, and
// its body from its first instruction.
void Enter(int command, std::vector<Argument>& args)
{
    const UserCommand& c = userCommands[(size_t)command];
    PushReturn(command, "a call");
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
    EnterBody(c.body);
}

int SystemIndex(int type) { return type == HSPVAR_INT ? 0 : type == HSPVAR_DOUBLE ? 1 : type == HSPVAR_STR ? 2 : -1; }

void ReleaseFrameVariables(size_t down)
{
    while (frameVariables.size() > down) {
        ReleaseVariable(frameVariables.back());
        frameVariables.pop_back();
    }
}

// The way out: return [value] from a call.
void ReturnFromCall()
{
    Return r = Frame();  // a copy: the value's own calls move the returns
    const UserCommand& c = userCommands[(size_t)r.command];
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
    ReleaseFrameVariables(r.variables);
    slots.resize(r.slots);
    returns.pop_back();
    Resume(r.place);
}

// "  in the call of f at file:line\n"
std::string CallLine(const Return& r)
{
    return "  in the call of " + userCommands[(size_t)r.command].name + " at " + Where(r.line) + "\n";
}

}  // namespace

void RunGosub(const Instr& in)
{
    PushReturn(-1, "gosub");
    Jump(in.target);
}

// A return from inside a repeat of the subroutine or call leaves that
// repeat too. What a value after a subroutine's return does is not
// cxhost's to guess.
void RunReturn(const Instr&)
{
    if (returns.empty())
        RuntimeError(10, "return without gosub or a call");
    if (returns.back().command >= 0) {
        ReturnFromCall();
        return;
    }
    if (!AtStatementEnd(*tok))
        Fail("return with a value from a subroutine of gosub is not in the subset cxhost runs");
    RunPlace place = returns.back().place;
    returns.pop_back();
    Resume(place);
}

Variable* ParameterVariable(int slot) { return slots[Frame().slots + (size_t)slot].var; }

const Value& ParameterValue(int slot) { return slots[Frame().slots + (size_t)slot].value; }

const Value& SystemValue(int which)
{
    if (!systemUnknown[which].empty())
        Fail(std::string(SystemName(which)) + " after " + systemUnknown[which] + ": whether a function's return sets " +
             SystemName(which) + " is not known to cxhost; use the function's value");
    return systemValues[which];
}

// A command's body runs on in the run loop from here.
void RunUserCommand(const Instr& in)
{
    std::vector<Argument> args = Bind(userCommands[(size_t)in.aux], false);
    Enter(in.aux, args);
}

// A function's body runs here, inside the expression that calls it, until
// its return; then the expression goes on after the call.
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
    size_t open = returns.size();
    Enter(command, args);
    {
        NestedBody body;
        while (returns.size() > open)  // every body ends in a return or refuses to run on
            Step();
    }
    tok = resume, currentLine = line;
    return result;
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

// The open calls, innermost first, for an error inside one; a line that
// repeats the one before it is counted, not written again.
std::string CallTrace()
{
    std::string trace;
    for (size_t k = returns.size(); k-- > 0;) {
        if (returns[k].command < 0)
            continue;
        std::string line = CallLine(returns[k]);
        size_t more = 0;
        while (k > 0 && returns[k - 1].command >= 0 && CallLine(returns[k - 1]) == line)
            k--, more++;
        trace += line;
        if (more)
            trace += "  ... " + std::to_string(more) + (more == 1 ? " more call of " : " more calls of ") +
                     userCommands[(size_t)returns[k].command].name + " at " + Where(returns[k].line) + "\n";
    }
    return trace;
}

void ReleaseCalls()
{
    ReleaseFrameVariables(0);
    slots.clear();
    returns.clear();
    callsMade = 0;
    systemValues[0] = IntValue(0), systemValues[1] = DoubleValue(0.0), systemValues[2] = StringValue("");
    for (std::string& unknown : systemUnknown)
        unknown.clear();
    ReleaseModules();
}
