// reader.cpp: the script and the files it includes, line by line, into
// program. Directives are carried out as they come: #include reads a file
// in place, #regcmd loads the plug-in, #cmd names its functions, #define
// and #const name a replacement, #ifdef/#ifndef/#else/#endif skip lines.
// Last, every name is resolved once, so running looks nothing up by text.
//
//   #const SIZE 16          ; size below reads as the int 16
//   #define TIMES *         ; a name that stands for tokens
//   dim a, SIZE : a(1) = 2 TIMES 3
//
// What the text may make is bounded (limits.h): the bytes of all the files
// read, the nesting of includes, the tokens of the program and of one
// line's expansion, and macros inside macros.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <map>
#include <unordered_map>

#include "host.h"

namespace {

// Names #define and #const have set, across every file the script
// includes: each stands for its tokens. A token a macro put in program
// remembers which, for the errors that a name meant as a variable meets.
struct Macro {
    std::vector<Token> tokens;
    int origin;
    bool open;  // being replaced now
};
struct MacroOrigin {
    std::string name;
    std::string directive;  // "#define", "#const"; empty: the standard header's
    int line;
};
std::map<std::string, Macro> macros;
std::vector<MacroOrigin> origins;  // by the index tokens remember
std::unordered_map<std::string, int> variableIds;
std::string pluginPath;

void SetMacro(const std::string& name, std::vector<Token> tokens, const std::string& directive, int line)
{
    macros[name] = Macro{std::move(tokens), (int)origins.size(), false};
    origins.push_back(MacroOrigin{name, directive, line});
}


// The files being read, the outermost first: identity and path; and the
// bytes read so far.
std::vector<std::pair<std::string, std::string>> reading;
int64_t bytesRead;

bool ReadFromDisk(const std::string& path, bool included, size_t limit, SourceFile* out)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    struct stat st;
    // A directory opens but has no text; a device or a pipe in an include
    // could give text without end.
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode) || (included && !S_ISREG(st.st_mode))) {
        fclose(f);
        Fail(path + " is not a file to read");
    }
    char resolved[PATH_MAX];
    out->identity = realpath(path.c_str(), resolved) ? resolved : path;
    out->text.clear();
    out->tooLong = false;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (out->text.size() + n > limit) {
            out->tooLong = true;
            break;
        }
        out->text.append(buffer, n);
    }
    fclose(f);
    return true;
}

}  // namespace

SourceReader readSource = ReadFromDisk;

namespace {

// One entry an open #ifdef or #ifndef: whether its lines are skipped, the
// enclosing conditions' skipping included, and whether its #else is seen.
struct Condition {
    bool skipping;
    bool outerSkipping;
    bool seenElse;
};

std::string Directory(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The tokens of a line with every macro replaced, its own replacement
// included. A macro met inside its own replacement stands for itself,
// which cxhost refuses; what one line's macros make (their tokens and
// replacements, since a macro may stand for nothing), and the program,
// are bounded before each is added.
struct Expansion {
    std::vector<Token>& out;
    size_t expanded;                       // tokens and replacements the line's macros made so far
    size_t open;                           // macros being replaced, one inside another
};

void Expanded(Expansion& e)
{
    if (e.expanded++ >= maxExpansionTokens)
        Fail("the line's macros expand to more than " + std::to_string(maxExpansionTokens) +
             " tokens, cxhost's limit for one line");
}

void Expand(const Token& t, int line, Expansion& e)
{
    auto macro = t.cls == TK_NAME ? macros.find(t.text) : macros.end();
    if (macro == macros.end()) {
        if (e.open)
            Expanded(e);
        if (e.out.size() >= maxProgramTokens)
            Fail("the program has more than " + std::to_string(maxProgramTokens) + " tokens, cxhost's limit");
        e.out.push_back(t);
        e.out.back().line = line;
        return;
    }
    if (macro->second.open)
        Fail("#define " + t.text + " stands for itself");
    if (e.open >= (size_t)maxMacroDepth)
        Fail("#define " + t.text + ": macros inside macros nest deeper than " + std::to_string(maxMacroDepth) +
             " levels, cxhost's limit");
    Expanded(e);
    size_t first = e.out.size();
    macro->second.open = true, e.open++;
    for (const Token& r : macro->second.tokens)
        Expand(r, line, e);
    macro->second.open = false, e.open--;
    if (e.open == 0)  // the outermost name is the one the script wrote
        for (size_t k = first; k < e.out.size(); k++)
            e.out[k].macro = macro->second.origin;
}

void ExpandLine(const std::vector<Token>& tokens, int line, std::vector<Token>& out)
{
    Expansion e{out, 0, 0};
    for (const Token& t : tokens)
        Expand(t, line < 0 ? t.line : line, e);
}

// #const NAME expression: numbers and constants with the runtime's operators.
Token Constant(const std::string& name, const std::vector<Token>& body, int line)
{
    std::vector<Token> expression;
    ExpandLine(body, line, expression);
    bool ints = false, doubles = false;
    for (const Token& t : expression) {
        if (t.cls == TK_NAME || t.cls == TK_STRING)
            Fail("#const " + name + ": only numbers and constants make a constant");
        ints |= t.cls == TK_INT;
        doubles |= t.cls == TK_DOUBLE;
    }
    // The preprocessor computes constants itself; how it types a mix of
    // ints and doubles is not known here.
    if (ints && doubles)
        Fail("#const " + name + " mixes ints and doubles, whose result type cxhost does not know");
    if (expression.empty())
        Fail("#const " + name + " has no value");
    expression.push_back(Token{TK_END, END_LINE, -1, 0, line, 0.0, {}});
    const Token* saved = tok;
    tok = expression.data();
    Value v = Expression();
    if (tok->cls != TK_END)
        Fail("#const " + name + ": the value does not end where the line does");
    tok = saved;
    if (v.type == HSPVAR_INT)
        return Token{TK_INT, v.i, -1, 0, line, 0.0, std::to_string(v.i)};
    char text[32];
    snprintf(text, sizeof text, "%.15g", v.d);  // for the messages that show it
    return Token{TK_DOUBLE, 0, -1, 0, line, v.d, text};
}

bool ReadFile(const std::string& path, int depth, bool included);

void Directive(const std::vector<Token>& l, const std::string& file, std::vector<Condition>& conditions, int depth)
{
    const std::string& name = l[0].text;
    bool skipping = !conditions.empty() && conditions.back().skipping;
    auto word = [&](size_t k, TokenClass cls) -> const Token& {
        if (k >= l.size() || l[k].cls != cls)
            Fail(name + ": malformed directive");
        return l[k];
    };
    auto ends = [&](size_t k) {
        if (k < l.size() && l[k].cls != TK_END)
            Fail(name + ": unexpected text after the directive");
    };
    bool conditional = name == "#ifndef" || name == "#ifdef" || name == "#else" || name == "#endif";
    if (skipping && !conditional)
        return;
    static const char* const others[] = {"#define", "#const", "#include", "#regcmd", "#cmd"};
    bool known = conditional || IsModuleDirective(name);
    for (const char* other : others)
        known |= name == other;
    if (!known)
        Fail("the directive " + name + " is not in the subset cxhost runs");
    // A directive has its line to itself, but for #define's replacement,
    // which may hold ':'.
    for (const Token& t : l)
        if (t.cls == TK_END && t.value == END_COLON && name != "#define")
            Fail(name + ": statements after ':' on a directive's line are not in the subset cxhost runs; they go on "
                        "a line of their own");
    if (name == "#ifndef" || name == "#ifdef") {
        bool set = macros.count(word(1, TK_NAME).text) > 0;
        ends(2);
        conditions.push_back(Condition{skipping || set == (name == "#ifndef"), skipping, false});
    } else if (name == "#else") {
        ends(1);
        if (conditions.empty() || conditions.back().seenElse)
            Fail("#else without #ifdef or #ifndef");
        Condition& c = conditions.back();
        c.skipping = c.outerSkipping || !c.skipping;
        c.seenElse = true;
    } else if (name == "#endif") {
        ends(1);
        if (conditions.empty())
            Fail("#endif without #ifdef or #ifndef");
        conditions.pop_back();
    } else if (name == "#define" || name == "#const") {
        const std::string& defined = word(1, TK_NAME).text;
        if (defined == "global" || defined == "ctype" || defined == "local")
            Fail(name + " " + defined + " is not in the subset cxhost runs: it takes " + name + " NAME VALUE");
        if (defined[0] == '#')
            Fail(name + ": a directive's name cannot be defined");
        std::string user = UserNameOf(defined);
        if (!user.empty())
            Fail(name + " " + defined + ": " + defined + " is " + user +
                 " (names ignore case): which of the two the runtime takes it for is not known to cxhost");
        std::vector<Token> body(l.begin() + 2, l.end());
        while (!body.empty() && body.back().cls == TK_END)
            body.pop_back();
        if (name == "#const")
            SetMacro(defined, {Constant(defined, body, l[0].line)}, name, l[0].line);
        else
            SetMacro(defined, body, name, l[0].line);
    } else if (name == "#include") {
        std::string included = word(1, TK_STRING).text;
        ends(2);
        if (depth + 1 > maxIncludeDepth)
            Fail("#include \"" + included + "\": includes nest deeper than " + std::to_string(maxIncludeDepth) +
                 " files, cxhost's limit");
        // Beside the including file, then beside this program.
        std::string beside = Directory(file) + "/" + included;
        if (!ReadFile(beside, depth + 1, true) && !ReadFile(ExecutableDirectory() + "/" + included, depth + 1, true))
            Fail("cannot open " + included + ", looked for as " + beside + " and beside cxhost");
    } else if (name == "#regcmd") {
        std::string entry = word(1, TK_STRING).text;
        if (!IsMark(word(2, TK_MARK), ','))
            Fail(name + ": malformed directive");
        std::string dll = word(3, TK_STRING).text;
        if (!IsMark(word(4, TK_MARK), ','))
            Fail(name + ": malformed directive");
        int types = word(5, TK_INT).value;
        ends(6);
        LoadPlugin(entry, dll, types, pluginPath);
    } else if (name == "#cmd") {
        AddCommand(word(1, TK_NAME).text, word(2, TK_INT).value);
        ends(3);
    } else {
        ModuleDirective(l);
    }
}

// false: there is no such file.
bool ReadFile(const std::string& path, int depth, bool included)
{
    SourceFile source;
    if (!readSource(path, included, (size_t)(maxSourceBytes - bytesRead), &source))
        return false;
    if (source.tooLong)
        Fail(path + ": the script and the files it includes are longer than " + std::to_string(maxSourceBytes) +
             " bytes, cxhost's limit");
    for (const auto& open : reading)
        if (open.first == source.identity)
            Fail(path + " includes itself" + (&open == &reading.back() ? "" : " through " + reading.back().second));
    bytesRead += (int64_t)source.text.size();
    reading.push_back({source.identity, path});
    sourceFiles.push_back(path);
    std::vector<Token> tokens = Tokenize(source.text, (int)sourceFiles.size() - 1);
    std::vector<Condition> conditions;
    size_t start = 0;
    for (size_t k = 0; k < tokens.size(); k++) {
        if (tokens[k].cls != TK_END || tokens[k].value != END_LINE)
            continue;
        std::vector<Token> l(tokens.begin() + (long)start, tokens.begin() + (long)k + 1);
        start = k + 1;
        currentLine = l[0].line;
        if (l[0].cls == TK_NAME && l[0].text[0] == '#') {
            Directive(l, path, conditions, depth);
            // The directive's line stays a line, so line numbers hold.
            program.push_back(l.back());
        } else if (conditions.empty() || !conditions.back().skipping) {
            ExpandLine(l, -1, program);
        } else {
            program.push_back(l.back());
        }
    }
    if (!conditions.empty())
        Fail("#endif missing in " + path);
    reading.pop_back();
    return true;
}

// A name at the start of a statement or after goto and gosub that follows
// a '*' is a label.
bool LabelPosition(size_t k)
{
    if (k < 1 || !IsMark(program[k - 1], '*'))
        return false;
    if (k < 2)
        return true;
    const Token& before = program[k - 2];
    if (AtStatementEnd(before))
        return true;
    int index;
    return before.cls == TK_NAME && FindStatement(before.text, &index) != nullptr &&
           (StatementAt(index).form == FORM_GOTO || StatementAt(index).form == FORM_GOSUB);
}

// Each name in the scope it stands in: a function's parameters inside its
// body, a module's variables inside the module. x@ names the global x
// from anywhere.
void Resolve()
{
    Scope inside{-1, -1};
    size_t mark = 0;
    for (size_t k = 0; k < program.size(); k++) {
        Token& t = program[k];
        for (; mark < scopeMarks.size() && scopeMarks[mark].token <= k; mark++)
            inside = ScopeAfter(scopeMarks[mark]);
        if (t.cls != TK_NAME)
            continue;
        int index;
        currentLine = t.line;
        Scope scope = inside;
        size_t at = t.text.find('@');
        if (at != std::string::npos && !LabelPosition(k)) {
            if (at + 1 != t.text.size() || at == 0)
                Fail(t.text + ": a name of another module's (x@name) is not in the subset cxhost runs; x@ names the "
                              "global x");
            t.text.pop_back();
            scope = Scope{-1, -1};
        }
        if (LabelPosition(k)) {
            t.kind = NAME_LABEL;
        } else if (t.text[0] == '#') {
            Fail("a directive " + t.text + " must begin its line");
        } else if (FindStatement(t.text, &index)) {
            t.kind = NAME_STATEMENT, t.value = index;
        } else if (FindBuiltin(t.text, &index)) {
            t.kind = NAME_FUNCTION, t.value = index;
        } else if ((index = CommandIndex(t.text)) >= 0) {
            t.kind = NAME_COMMAND, t.value = index;
        } else if (ResolveUserName(t, scope)) {
        } else if (t.text == "cnt") {
            t.kind = NAME_CNT;
        } else {
            t.kind = NAME_VARIABLE, t.value = ScopedVariableId(t.text, scope.module);
        }
    }
}

// "the #const N of file:line", or the standard header's constant.
std::string OriginText(const MacroOrigin& m)
{
    if (m.directive.empty())
        return "the standard header's constant M_PI";
    return "the " + m.directive + " " + m.name + " of " + Where(m.line);
}

}  // namespace

int VariableId(const std::string& key, const std::string& shown, int module)
{
    auto it = variableIds.find(key);
    if (it != variableIds.end())
        return it->second;
    int id = (int)variables.size();
    variableIds[key] = id;
    variables.push_back(Variable{});
    variables.back().name = shown;
    variables.back().module = module;
    return id;
}

int FindVariableId(const std::string& key)
{
    auto it = variableIds.find(key);
    return it == variableIds.end() ? -1 : it->second;
}

std::string MacroNamed(const std::string& name)
{
    auto macro = macros.find(name);
    if (macro == macros.end())
        return "";
    return OriginText(origins[(size_t)macro->second.origin]);
}

// Names ignore case, so a variable meant to differ from a constant only
// in case is the constant.
std::string MacroNote(const Token& t)
{
    const MacroOrigin& m = origins[(size_t)t.macro];
    return " (" + m.name + " here is " + OriginText(m) +
           (m.directive.empty() ? ", 3.14159265358979: names ignore case)"
                                : ": names ignore case, so a variable cannot differ from it only in case)");
}

void ReadScript(const std::string& path, const std::string& plugin)
{
    pluginPath = plugin;
    macros = {};
    origins = {};
    variableIds = {};
    reading = {};
    bytesRead = 0;
    // The runtime's standard header, which every script has.
    SetMacro("m_pi", {Token{TK_DOUBLE, 0, -1, 0, 0, 3.14159265358979, "3.14159265358979"}}, "", -1);
    if (!ReadFile(path, 0, false))
        Fail("cannot open " + path);
    EndOfReading();
    Resolve();
}
