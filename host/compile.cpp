// compile.cpp: statements into instructions. Compile turns program's
// tokens into instructions, one a statement, with every jump resolved:
// labels, if/else blocks, repeat/loop, and the standard header's
// while/wend, do/until and for/next; control.cpp runs them.
//
//   if n >= 30 { mes "far" } else : mes "near"   ; block, then a one-line else
//   repeat 3 : if cnt = 1 : continue : loop       ; every statement after if's condition is conditional
//
// repeat keeps a frame at run time, which loop, break, continue and cnt
// use; while, do and for are jumps fixed here, as the header's macros make
// them, and _break and _continue leave and restart the innermost of those.
//
// A module is jumped over where it stands; each function's body starts
// where its #deffunc or #defcfunc is, and a block or loop does not cross
// from one body into the next.
#include <unordered_map>

#include "host.h"

std::vector<ForInfo> forInfos;

namespace {

// An open if: a one-line or a braced then-part, or else-part.
enum IfPart { IF_LINE, IF_BRACE, ELSE_LINE, ELSE_BRACE };
struct OpenIf {
    IfPart part;
    int instr;  // the if, whose target is where its then-part ends
    int jump;   // the jump over the else-part
    int line;
};

// An open while, do or for, as the header's macros nest them.
struct MacroLoop {
    StatementForm form;
    int start;  // while: the test; do: the body; for: the test
    int forInfo;
    int line;
    std::vector<int> breaks, continues;
};

std::vector<OpenIf> ifs;
std::vector<MacroLoop> macroLoops;
std::vector<std::pair<int, int>> repeats;  // instruction and line of each open repeat
std::vector<int> labels;                   // by label index: the instruction it marks, -1 until defined
std::vector<std::string> labelNames;
std::unordered_map<std::string, int> labelIds;
std::vector<std::pair<int, int>> labelUses;  // instruction, label index
std::vector<bool> assigned;                // by variable: a statement gives it a value
std::vector<uint32_t> groupEnd;            // by '(' in program: the token after its ')', or its statement's end
int moduleJump = -1;                       // the jump over the open module, -1 outside one
int function = -1;                         // the function whose body this is, -1 outside one

int Emit(RunFunction run, int token, int line, int aux = 0)
{
    code.push_back(Instr{run, token, -1, aux, line});
    return (int)code.size() - 1;
}

int Here() { return (int)code.size(); }

// Each '(' paired with the ')' that closes it in its statement, once, so
// that skipping a parenthesis costs one step.
void PairParentheses()
{
    groupEnd.assign(program.size(), 0);
    std::vector<size_t> open;
    for (size_t k = 0; k < program.size(); k++) {
        const Token& t = program[k];
        if (IsMark(t, '(')) {
            open.push_back(k);
        } else if (IsMark(t, ')') && !open.empty()) {
            groupEnd[open.back()] = (uint32_t)k + 1;
            open.pop_back();
        } else if (AtStatementEnd(t)) {
            for (size_t o : open)
                groupEnd[o] = (uint32_t)k;
            open.clear();
        }
    }
}

// The first token from k on that ends the statement or, outside the
// parentheses opened from k on, is the mark stop or also.
size_t Find(size_t k, int stop = -1, int also = -1)
{
    for (;;) {
        const Token& t = program[k];
        if (AtStatementEnd(t) || IsMark(t, stop) || IsMark(t, also))
            return k;
        k = IsMark(t, '(') ? groupEnd[k] : k + 1;
    }
}

size_t StatementEnd(size_t k) { return Find(k); }

int LabelIndex(const std::string& name)
{
    auto found = labelIds.find(name);
    if (found != labelIds.end())
        return found->second;
    labelNames.push_back(name);
    labels.push_back(-1);
    return labelIds[name] = (int)labelNames.size() - 1;
}

// Closes the one-line if and else parts left open when a line ends; one
// that holds an open braced block ends with the line that closes it.
void EndOfLine()
{
    while (!ifs.empty() && (ifs.back().part == IF_LINE || ifs.back().part == ELSE_LINE)) {
        OpenIf s = ifs.back();
        ifs.pop_back();
        code[(size_t)(s.part == IF_LINE ? s.instr : s.jump)].target = Here();
    }
}

// The then-part ends here and an else-part starts: the then-part jumps
// over it, the if's false branch lands in it. What follows else is a
// block or the rest of the line.
size_t BeginElse(OpenIf& s, size_t k, int line)
{
    s.jump = Emit(RunJump, (int)k, line);
    code[(size_t)s.instr].target = Here();
    if (IsMark(program[k + 1], '{')) {
        s.part = ELSE_BRACE;
        return k + 2;
    }
    if (program[k + 1].cls != TK_END)
        Fail("else must be followed by ':' or '{'");
    s.part = ELSE_LINE;
    return k + 1;
}

bool IsLabel(const Token& t) { return t.cls == TK_NAME && t.kind == NAME_LABEL; }

bool IsStatement(const Token& t, StatementForm form)
{
    return t.cls == TK_NAME && t.kind == NAME_STATEMENT && StatementAt(t.value).form == form;
}

size_t CloseBrace(size_t k, int line)
{
    if (ifs.empty() || (ifs.back().part != IF_BRACE && ifs.back().part != ELSE_BRACE))
        Fail(ifs.empty() ? "'}' without '{'" : "'}' while a one-line if is open on this line");
    OpenIf& s = ifs.back();
    if (s.part == IF_BRACE && IsStatement(program[k + 1], FORM_ELSE))
        return BeginElse(s, k + 1, line);
    code[(size_t)(s.part == IF_BRACE ? s.instr : s.jump)].target = Here();
    ifs.pop_back();
    if (IsStatement(program[k + 1], FORM_ELSE))
        Fail("a second else for one if");
    return k + 1;
}

void TakesNothing(size_t k, const char* name)
{
    if (!AtStatementEnd(program[k + 1]))
        Fail(std::string(name) + " takes no parameters in the subset cxhost runs");
}

// A variable, or a function's own: a local, or a var or array parameter
// where views are taken.
bool IsVariableName(const Token& t, bool views)
{
    if (IsName(t, NAME_VARIABLE))
        return true;
    return IsName(t, NAME_PARAMETER) &&
           (t.level == PARAM_LOCAL || (views && (t.level == PARAM_VAR || t.level == PARAM_ARRAY)));
}

void MarkAssigned(const Token& t)
{
    if (IsName(t, NAME_VARIABLE))
        assigned[(size_t)t.value] = true;
}

// for v, start, end, step: the comma-separated parameters' starts.
int ForParameters(size_t k)
{
    const Token& v = program[k + 1];
    if (!IsVariableName(v, true) || !(IsMark(program[k + 2], ',') || AtStatementEnd(program[k + 2])))
        Fail("for takes a variable first: for v, start, end, step");
    MarkAssigned(v);
    int starts[3] = {-1, -1, -1};
    size_t j = k + 2;
    for (int p = 0; p < 3 && IsMark(program[j], ','); p++) {
        j++;
        if (!IsMark(program[j], ',') && !AtStatementEnd(program[j]))
            starts[p] = (int)j;
        j = Find(j, ',');
    }
    if (!AtStatementEnd(program[j]))
        Fail("for takes four parameters: for v, start, end, step");
    forInfos.push_back(ForInfo{(int)k + 1, starts[0], starts[1], starts[2]});
    return (int)forInfos.size() - 1;
}

MacroLoop& InnermostMacroLoop(const char* closer, StatementForm opener, const char* openerName)
{
    if (macroLoops.empty() || (opener != FORM_PLAIN && macroLoops.back().form != opener))
        Fail(std::string(closer) + " without " + openerName);
    return macroLoops.back();
}

void CloseMacroLoop(int continueAt)
{
    MacroLoop& m = macroLoops.back();
    for (int j : m.breaks)
        code[(size_t)j].target = Here();
    for (int j : m.continues)
        code[(size_t)j].target = continueAt;
    macroLoops.pop_back();
}

// One statement's instructions, by its form: k is the statement's name and
// end where its parameters end; each returns where the next statement
// starts.
typedef size_t (*FormCompiler)(size_t k, const StatementEntry& st, size_t end);

size_t Plain(size_t k, const StatementEntry& st, size_t end)
{
    Emit(st.run, (int)k + 1, program[k].line);
    return end;
}

size_t NoParameters(size_t k, const StatementEntry& st, size_t end)
{
    TakesNothing(k, st.name);
    return Plain(k, st, end);
}

size_t If(size_t k, const StatementEntry&, size_t end)
{
    int line = program[k].line;
    if (end == k + 1)
        Fail("if without a condition");
    int instr = Emit(RunIf, (int)k + 1, line);
    if (IsMark(program[end], '}'))
        Fail("'}' after an if's condition");
    if (IsMark(program[end], '{')) {
        ifs.push_back(OpenIf{IF_BRACE, instr, -1, line});
        return end + 1;
    }
    ifs.push_back(OpenIf{IF_LINE, instr, -1, line});
    return end;
}

size_t Else(size_t k, const StatementEntry&, size_t)
{
    if (ifs.empty() || ifs.back().part != IF_LINE)
        Fail(ifs.empty() || ifs.back().part == IF_BRACE ? "else without if: else follows '}' or a one-line if's statements"
                                                        : "a second else for one if");
    return BeginElse(ifs.back(), k, program[k].line);
}

size_t Repeat(size_t k, const StatementEntry&, size_t end)
{
    repeats.push_back({Emit(RunRepeat, (int)k + 1, program[k].line), program[k].line});
    return end;
}

size_t Foreach(size_t k, const StatementEntry&, size_t end)
{
    if (!IsVariableName(program[k + 1], true) || !AtStatementEnd(program[k + 2]))
        Fail("foreach takes a variable: foreach v");
    repeats.push_back({Emit(RunForeach, (int)k + 1, program[k].line), program[k].line});
    return end;
}

// A loop with no repeat before it is found out when it runs, as in the
// runtime (error 11).
size_t Loop(size_t k, const StatementEntry& st, size_t end)
{
    TakesNothing(k, st.name);
    Emit(RunLoop, (int)k + 1, program[k].line);
    if (!repeats.empty()) {
        code[(size_t)repeats.back().first].target = Here();
        repeats.pop_back();
    }
    return end;
}

size_t Return(size_t k, const StatementEntry&, size_t end)
{
    if (function >= 0 && userCommands[(size_t)function].function && AtStatementEnd(program[k + 1]))
        Fail("return in the function " + userCommands[(size_t)function].name +
             " (#defcfunc) takes the function's value: return value");
    Emit(RunReturn, (int)k + 1, program[k].line);
    return end;
}

size_t GotoOrGosub(size_t k, const StatementEntry& st, size_t end)
{
    if (moduleJump >= 0)
        Fail(std::string(st.name) + " inside #module is not in the subset cxhost runs");
    if (!IsMark(program[k + 1], '*') || !IsLabel(program[k + 2]) || !AtStatementEnd(program[k + 3]))
        Fail(std::string(st.name) + " takes a label: " + st.name + " *name");
    int instr = Emit(st.run, (int)k + 1, program[k].line);
    labelUses.push_back({instr, LabelIndex(program[k + 2].text)});
    return end;
}

// The test leaves the loop as _break does.
size_t While(size_t k, const StatementEntry&, size_t end)
{
    int test = Emit(RunWhile, (int)k + 1, program[k].line);
    macroLoops.push_back(MacroLoop{FORM_WHILE, test, -1, program[k].line, {test}, {}});
    return end;
}

size_t Wend(size_t k, const StatementEntry& st, size_t end)
{
    TakesNothing(k, st.name);
    MacroLoop& m = InnermostMacroLoop("wend", FORM_WHILE, "while");
    int jump = Emit(RunJump, (int)k + 1, program[k].line);
    code[(size_t)jump].target = m.start;
    CloseMacroLoop(jump);
    return end;
}

size_t Do(size_t k, const StatementEntry& st, size_t end)
{
    TakesNothing(k, st.name);
    macroLoops.push_back(MacroLoop{FORM_DO, Here(), -1, program[k].line, {}, {}});
    return end;
}

size_t Until(size_t k, const StatementEntry&, size_t end)
{
    MacroLoop& m = InnermostMacroLoop("until", FORM_DO, "do");
    int until = Emit(RunUntil, (int)k + 1, program[k].line);
    code[(size_t)until].target = m.start;
    CloseMacroLoop(until);
    return end;
}

size_t For(size_t k, const StatementEntry&, size_t end)
{
    int info = ForParameters(k);
    Emit(RunForInit, (int)k + 1, program[k].line, info);
    int test = Emit(RunForTest, (int)k + 1, program[k].line, info);
    macroLoops.push_back(MacroLoop{FORM_FOR, test, info, program[k].line, {test}, {}});
    return end;
}

size_t Next(size_t k, const StatementEntry& st, size_t end)
{
    TakesNothing(k, st.name);
    MacroLoop& m = InnermostMacroLoop("next", FORM_FOR, "for");
    int next = Emit(RunNext, (int)k + 1, program[k].line, m.forInfo);
    code[(size_t)next].target = m.start;
    CloseMacroLoop(next);
    return end;
}

// _break and _continue.
size_t MacroJump(size_t k, const StatementEntry& st, size_t end)
{
    TakesNothing(k, st.name);
    MacroLoop& m = InnermostMacroLoop(st.name, FORM_PLAIN, "while, do or for");
    int jump = Emit(RunJump, (int)k + 1, program[k].line);
    (st.form == FORM_BREAK_MACRO ? m.breaks : m.continues).push_back(jump);
    return end;
}

// By StatementForm.
const FormCompiler formCompilers[] = {
    Plain, NoParameters, If, Else, Repeat, Loop, GotoOrGosub, GotoOrGosub, While, Wend, Do, Until, For, Next,
    MacroJump, MacroJump, Foreach, Return,
};
static_assert(sizeof formCompilers / sizeof formCompilers[0] == FORM_RETURN + 1, "a compiler for every form");

// The variable that dim and its kin give a value, checked first.
void CheckDefined(size_t k, const StatementEntry& st)
{
    const Token& v = program[k + 1];
    if (IsName(v, NAME_PARAMETER) && !IsVariableName(v, false))
        Fail(std::string(st.name) + " on the parameter " + ParameterKindName(v.level) + " " + v.text +
             ": cxhost does not remake a caller's variable through a parameter");
    if (!IsVariableName(v, false))
        Fail(std::string(st.name) + " takes a variable name first");
    MarkAssigned(v);
}

// A statement that starts with a name; returns the token after it.
size_t CompileStatement(size_t k)
{
    const StatementEntry& st = StatementAt(program[k].value);
    if (st.defines)
        CheckDefined(k, st);
    return formCompilers[st.form](k, st, StatementEnd(k + 1));
}

// name = value, name(i) += value, name++ ...: the variable and operator
// are known now; the index and value are read when it runs.
size_t CompileAssignment(size_t k)
{
    const Token& t = program[k];
    size_t j = IsMark(program[k + 1], '(') ? groupEnd[k + 1] : k + 1;
    static const struct {
        int mark;
        int slot;  // -1: plain assignment
        bool value;
    } forms[] = {{'=', -1, true},          {MARK_ADD_TO, OP_ADD, true}, {MARK_SUB_FROM, OP_SUB, true},
                 {MARK_MUL_BY, OP_MUL, true}, {MARK_DIV_BY, OP_DIV, true}, {MARK_INC, OP_ADD, false},
                 {MARK_DEC, OP_SUB, false}};
    for (const auto& f : forms)
        if (IsMark(program[j], f.mark)) {
            if (!f.value && !AtStatementEnd(program[j + 1]))
                Fail(MarkText(f.mark) + " takes no value");
            if (f.value && AtStatementEnd(program[j + 1]))
                Fail("a value is expected after " + MarkText(f.mark));
            if (IsName(t, NAME_PARAMETER) && !IsVariableName(t, true))
                Fail(t.text + " is the " + ParameterKindName(t.level) + " parameter of " +
                     userCommands[(size_t)function].name +
                     ", which cxhost does not assign to: copy it to a local and change that");
            MarkAssigned(t);
            Emit(RunAssign, (int)k, t.line, (f.slot + 1) * 2 + (f.value ? 1 : 0));
            return StatementEnd(j + 1);
        }
    // The runtime's drawing statements whose pixels cxhost does not know.
    static const char* const drawing[] = {"line", "circle", "hsvcolor", "font", "sysfont"};
    for (const char* name : drawing)
        if (t.text == name)
            Fail(t.text + ": cxhost does not know the pixels the runtime draws for it, so it is not in the subset "
                          "cxhost runs");
    Fail("unknown statement '" + t.text + "' (cxhost runs a subset of the runtime's statements)");
}

// A variable given to a var or array parameter gets its value from the
// call, as from an assignment.
void MarkVariableArguments()
{
    for (size_t k = 0; k < program.size(); k++) {
        const Token& t = program[k];
        if (!IsName(t, NAME_USER_COMMAND) && !IsName(t, NAME_USER_FUNCTION))
            continue;
        const UserCommand& c = userCommands[(size_t)t.value];
        size_t j = k + 1;
        if (c.function && !IsMark(program[j++], '('))
            continue;
        for (size_t p = 0;; p++) {
            while (p < c.parameters.size() && c.parameters[p].kind == PARAM_LOCAL)
                p++;
            if (p == c.parameters.size())
                break;
            if (c.parameters[p].kind == PARAM_VAR || c.parameters[p].kind == PARAM_ARRAY)
                MarkAssigned(program[j]);
            j = Find(j, ',', ')');
            if (!IsMark(program[j], ','))
                break;
            j++;
        }
    }
}

// A value parameter is a value, and a var parameter stands for one
// element: neither is indexed.
void CheckParameterUses()
{
    for (size_t k = 0; k < program.size(); k++) {
        const Token& t = program[k];
        if (!IsName(t, NAME_PARAMETER) || !IsMark(program[k + 1], '(') || t.level == PARAM_ARRAY ||
            t.level == PARAM_LOCAL)
            continue;
        currentLine = t.line;
        if (t.level == PARAM_VAR)
            Fail(t.text + "(...): " + t.text +
                 " is a var parameter, which stands for one variable or element; cxhost does not index it");
        Fail(t.text + "(...): " + t.text + (t.level == PARAM_INT ? " is an " : " is a ") +
             ParameterKindName(t.level) + " parameter, a value, not an array");
    }
}

// The blocks and loops still open where a function's body or the script
// ends.
void CheckClosed()
{
    if (!ifs.empty()) {
        currentLine = ifs.back().line;
        Fail("this '{' has no '}'");
    }
    if (!repeats.empty()) {
        currentLine = repeats.back().second;
        Fail(std::string(StatementAt(program[(size_t)code[(size_t)repeats.back().first].token - 1].value).name) +
             " without loop");
    }
    if (!macroLoops.empty()) {
        currentLine = macroLoops.back().line;
        static const char* const closers[] = {"wend", "until", "next"};
        StatementForm f = macroLoops.back().form;
        Fail(std::string(f == FORM_WHILE ? "while" : f == FORM_DO ? "do" : "for") + " without " +
             closers[f == FORM_WHILE ? 0 : f == FORM_DO ? 1 : 2]);
    }
}

// Where a module or a function begins, or #global ends a module. A body
// that reaches the next one's start without return stops there.
void CompileMark(const ScopeMark& m, size_t k)
{
    int line = program[k].line;
    CheckClosed();
    currentLine = line;
    if (m.kind == SCOPE_MODULE) {
        moduleJump = Emit(RunJump, (int)k, line);
        function = -1;
        return;
    }
    if (function >= 0)  // its target: the function it would run on into
        code[(size_t)Emit(m.kind == SCOPE_FUNCTION ? RunRanOn : RunRanOut, (int)k, line, function)].target = m.function;
    if (m.kind == SCOPE_FUNCTION) {
        function = m.function;
        userCommands[(size_t)function].body = Here();
    } else {
        code[(size_t)moduleJump].target = Here();
        moduleJump = -1;
        function = -1;
    }
}

// Inside a module, a name is the module's own variable: a global of that
// name that the script gives a value is another variable, x@.
void ModuleOwnUnassigned(const Token& t)
{
    const Variable& var = variables[(size_t)t.value];
    if (var.module < 0)
        return;
    int global = FindVariableId(t.text);
    if (global < 0 || !assigned[(size_t)global])
        return;
    Fail("'" + t.text + "' in " + ModuleText(var.module) +
         " is the module's own variable, which no statement gives a value; the global " + t.text +
         " that the script gives one is " + t.text + "@ there");
}

// A name that no statement gives a value is not a variable of the script:
// a function or system variable cxhost does not have, or a misspelling.
void CheckNames()
{
    MarkVariableArguments();
    for (size_t k = 0; k < program.size(); k++) {
        const Token& t = program[k];
        if (t.cls != TK_NAME || t.kind != NAME_VARIABLE || assigned[(size_t)t.value])
            continue;
        currentLine = t.line;
        if (IsMark(program[k + 1], '('))
            Fail("unknown function '" + t.text + "'");
        ModuleOwnUnassigned(t);
        Fail("'" + t.text + "' is not a variable the script gives a value, nor a name cxhost knows");
    }
}

// One statement, or a label or a brace, from token k; returns where the
// next starts.
size_t CompileOne(size_t k)
{
    const Token& t = program[k];
    if (IsMark(t, '*') && IsLabel(program[k + 1])) {
        if (moduleJump >= 0)
            Fail("labels inside #module are not in the subset cxhost runs");
        int label = LabelIndex(program[k + 1].text);
        if (labels[(size_t)label] >= 0)
            Fail("the label *" + program[k + 1].text + " is defined twice");
        labels[(size_t)label] = Here();
        if (!AtStatementEnd(program[k + 2]))
            Fail("a label stands alone: *" + program[k + 1].text);
        return k + 2;
    }
    if (IsMark(t, '}'))
        return CloseBrace(k, t.line);
    if (IsMark(t, '{'))
        Fail("'{' opens a block only after if or else");
    if (t.cls != TK_NAME)
        Fail("a statement is expected, not '" + (t.cls == TK_MARK ? MarkText(t.value) : t.text) + "'");
    switch (t.kind) {
    case NAME_STATEMENT:
        return CompileStatement(k);
    case NAME_VARIABLE:
    case NAME_PARAMETER:
        return CompileAssignment(k);
    case NAME_USER_COMMAND:
        Emit(RunUserCommand, (int)k + 1, t.line, t.value);
        return StatementEnd(k + 1);
    case NAME_CNT:
    case NAME_SYSTEM:
        Fail(t.text + " is the runtime's and cannot be given a value");
    case NAME_USER_FUNCTION:
        Fail("'" + t.text + "' is a function (#defcfunc): use its value, v = " + t.text + "(...)");
    default:
        Fail("'" + t.text + "' is a function: use its value");
    }
}

}  // namespace

void Compile()
{
    ifs = {}, macroLoops = {}, repeats = {}, forInfos = {};
    labels = {}, labelNames = {}, labelIds = {}, labelUses = {};
    assigned.assign(variables.size(), false);
    moduleJump = -1, function = -1;
    PairParentheses();
    size_t k = 0, mark = 0;
    while (k < program.size()) {
        const Token& t = program[k];
        currentLine = t.line;
        if (t.cls == TK_END) {
            if (t.value == END_LINE)
                EndOfLine();
            if (mark < scopeMarks.size() && scopeMarks[mark].token == k)
                CompileMark(scopeMarks[mark++], k);
            k++;
            continue;
        }
        if (moduleJump >= 0 && function < 0)
            Fail("statements in #module before its first #deffunc or #defcfunc are not in the subset cxhost runs");
        try {
            k = CompileOne(k);
        } catch (HostError& e) {
            // A #const or #define that stands where a variable was meant.
            for (size_t j = k; j < k + 2 && j < program.size(); j++)
                if (program[j].macro >= 0) {
                    e.message += MacroNote(program[j]);
                    break;
                }
            throw;
        }
    }
    CheckClosed();
    for (auto [instr, label] : labelUses) {
        currentLine = code[(size_t)instr].line;
        if (labels[(size_t)label] < 0)
            Fail("the label *" + labelNames[(size_t)label] + " is not defined");
        code[(size_t)instr].target = labels[(size_t)label];
    }
    CheckNames();
    CheckParameterUses();
    groupEnd = {};
}
