// modules.cpp: #module, #global, #deffunc and #defcfunc as the script is
// read. #module and #global mark a module, whose variables are its own;
// #deffunc defines a command, used as a statement, and #defcfunc a
// function, used in an expression (calls.cpp runs them):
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
// Each directive leaves a mark at its place in program, where the scope of
// the names after it changes; names are resolved in the scope they stand
// in (a module's variables are named x@module inside, and x@ is the global
// x). A name is one thing: a command, a parameter or a module named like a
// #define or #const is refused, whichever comes first, since which of the
// two the runtime would take it for is not known here.
#include <unordered_map>

#include "host.h"

std::vector<UserCommand> userCommands;
std::vector<Module> modules;
std::vector<ScopeMark> scopeMarks;

namespace {

std::unordered_map<std::string, int> commandIds, moduleIds;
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
const char* const systemNames[] = {"stat", "refdval", "refstr"};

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

// A name the directive defines, refused where it is a macro's; what
// refuses it follows "directive name: ".
void CheckNotMacro(const std::string& what, const std::string& name)
{
    std::string macro = MacroNamed(name);
    if (!macro.empty())
        Fail(what + name + " is the name of " + macro + " (names ignore case): which of the two the runtime takes it "
                                                        "for is not known to cxhost");
}

// The same, refused also where it is the runtime's own.
void CheckDefinedName(const std::string& what, const std::string& name)
{
    if (Reserved(name))
        Fail(what + name + " is the runtime's own name");
    CheckNotMacro(what, name);
}

// One parameter from l[k]: a kind and a name.
Parameter ReadParameter(const std::vector<Token>& l, size_t k, const std::string& what)
{
    int kind = -1;
    for (const auto& each : kinds)
        if (l[k].cls == TK_NAME && l[k].text == each.name)
            kind = each.kind;
    if (kind < 0) {
        std::string written = l[k].cls == TK_MARK ? MarkText(l[k].value) : l[k].text;
        Fail(what + "the parameter kind '" + written +
             "' is not in the subset cxhost runs (int, double, str, var, array, local)");
    }
    if (l[k + 1].cls != TK_NAME)
        Fail(what + "each parameter takes a name, as in " + kinds[kind].name + " x");
    Parameter p{kind, l[k + 1].text};
    if (p.name.find('@') != std::string::npos)
        Fail(what + "the parameter " + ParameterText(p) + ": " + p.name + " has an '@'");
    CheckDefinedName(what + "the parameter " + ParameterText(p) + ": ", p.name);
    return p;
}

void DefineCommand(const std::vector<Token>& l, size_t at)
{
    const std::string& directive = l[0].text;
    if (openModule < 0)
        Fail(directive + " outside #module: cxhost runs commands and functions defined between #module and #global");
    if (l.size() < 2 || l[1].cls != TK_NAME)
        Fail(directive + " takes a name: " + directive + " name int n, var v, ...");
    UserCommand c{l[1].text, directive == "#defcfunc", openModule, l[0].line, {}, {}, -1};
    std::string what = directive + " " + c.name + ": ";
    if ((c.name == "local" || c.name == "global") && l[2].cls == TK_NAME)
        Fail(directive + " " + c.name + " is not in the subset cxhost runs: " + directive + " name parameters");
    if (c.name.find('@') != std::string::npos)
        Fail(what + c.name + ": a command's name has no '@'");
    CheckDefinedName(what, c.name);
    auto first = commandIds.find(c.name);
    if (first != commandIds.end())
        Fail(what + c.name + " is defined twice, first at " + Where(userCommands[(size_t)first->second].line));
    for (size_t k = 2; l[k].cls != TK_END;) {
        Parameter p = ReadParameter(l, k, what);
        if (!c.parameterIds.emplace(p.name, (int)c.parameters.size()).second)
            Fail(what + "two parameters are named " + p.name);
        c.parameters.push_back(p);
        k += 2;
        if (IsMark(l[k], ',')) {
            if (l[++k].cls == TK_END)
                Fail(what + "a parameter is expected after ','");
        } else if (l[k].cls != TK_END) {
            Fail(what + "',' expected between the parameters");
        }
    }
    commandIds[c.name] = (int)userCommands.size();
    userCommands.push_back(std::move(c));
    scopeMarks.push_back(ScopeMark{at, SCOPE_FUNCTION, openModule, (int)userCommands.size() - 1});
}

void OpenModule(const std::vector<Token>& l, size_t at)
{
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
    if (!m.name.empty()) {
        auto first = moduleIds.find(m.name);
        if (first != moduleIds.end())
            Fail("#module " + m.name + " is opened a second time; the first is at " +
                 Where(modules[(size_t)first->second].line));
        if (m.name.find('@') != std::string::npos)
            Fail("#module " + m.name + ": a module's name has no '@'");
        CheckNotMacro("#module " + m.name + ": ", m.name);
        moduleIds[m.name] = (int)modules.size();
    }
    modules.push_back(m);
    openModule = (int)modules.size() - 1;
    scopeMarks.push_back(ScopeMark{at, SCOPE_MODULE, openModule, -1});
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
        OpenModule(l, at);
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

// What a macro's name would stand for besides: a command or function, a
// module, or a parameter of the function whose body is being read.
std::string UserNameOf(const std::string& name)
{
    auto c = commandIds.find(name);
    if (c != commandIds.end()) {
        const UserCommand& u = userCommands[(size_t)c->second];
        return (u.function ? "the #defcfunc " : "the #deffunc ") + name + " of " + Where(u.line);
    }
    auto m = moduleIds.find(name);
    if (m != moduleIds.end())
        return "the #module " + name + " of " + Where(modules[(size_t)m->second].line);
    if (openModule >= 0 && !scopeMarks.empty() && scopeMarks.back().kind == SCOPE_FUNCTION) {
        const UserCommand& u = userCommands[(size_t)scopeMarks.back().function];
        auto p = u.parameterIds.find(name);
        if (p != u.parameterIds.end())
            return "the parameter " + ParameterText(u.parameters[(size_t)p->second]) + " of " + u.name +
                   ", whose body this is";
    }
    return "";
}

void EndOfReading()
{
    if (openModule >= 0) {
        currentLine = modules[(size_t)openModule].line;
        Fail("#module without #global");
    }
    for (const UserCommand& c : userCommands)
        if (CommandIndex(c.name) >= 0) {
            currentLine = c.line;
            Fail(std::string(c.function ? "#defcfunc " : "#deffunc ") + c.name + ": " + c.name +
                 " is a function of the plug-in (#cmd)");
        }
}

Scope ScopeAfter(const ScopeMark& m)
{
    return m.kind == SCOPE_GLOBAL ? Scope{-1, -1} : Scope{m.module, m.function};
}

bool ResolveUserName(Token& t, const Scope& scope)
{
    if (scope.function >= 0) {
        const UserCommand& f = userCommands[(size_t)scope.function];
        auto p = f.parameterIds.find(t.text);
        if (p != f.parameterIds.end()) {
            t.kind = NAME_PARAMETER, t.value = p->second, t.level = f.parameters[(size_t)p->second].kind;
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
        return VariableId(name, name, -1);
    const Module& m = modules[(size_t)module];
    if (m.name.empty())
        return VariableId(name + "@#" + std::to_string(module), name, module);
    return VariableId(name + "@" + m.name, name + "@" + m.name, module);
}

// "#module m", or the unnamed one's place.
std::string ModuleText(int module)
{
    const Module& m = modules[(size_t)module];
    return m.name.empty() ? "the #module of " + Where(m.line) : "#module " + m.name;
}

std::string ParameterKindName(int kind) { return kinds[kind].name; }

int ParameterType(int kind) { return kinds[kind].type; }

std::string ParameterText(const Parameter& p) { return std::string(kinds[p.kind].name) + " " + p.name; }

const char* SystemName(int which) { return systemNames[which]; }

void ReleaseModules()
{
    userCommands.clear();
    modules.clear();
    scopeMarks.clear();
    commandIds.clear();
    moduleIds.clear();
    openModule = -1;
}
