// lexer.cpp: a file's text into tokens. ':' and each line's end end a
// statement; ';' and "//" start a comment to the end of the line, "/*"
// one to "*/" over any number of lines. Names are not case-sensitive in
// the runtime, so they come out in lower case.
//
//   Z(1) = cx_make(1.5, -2) : mes z   ->  z ( 1 ) = cx_make ( 1.5 , - 2 ) END mes z END
#include <ctype.h>
#include <stdlib.h>

#include "host.h"

namespace {

// Holds the text by reference, so the string must outlive the lexer. The functions below append
// tokens to out through Push, while Tokenize keeps the position in the text and passes it to them.
struct Lexer {
    const std::string& s;
    int file;
    int line;  // index in sourceLines
    std::vector<Token> out;

    // A token starts with no operator slot (-1) and level 0; Mark fills in both for the marks
    // found in operatorTable.
    void Push(int cls, int value, double number = 0.0, std::string text = {})
    {
        out.push_back(Token{cls, value, -1, 0, line, number, std::move(text)});
    }

    void NewLine()
    {
        // Pushed before line moves on, so the end token belongs to the line it closes.
        Push(TK_END, END_LINE);
        // The new number is one more than the current entry's, so line may only change after this.
        sourceLines.push_back(SourceLine{file, sourceLines[(size_t)line].number + 1});
        line = (int)sourceLines.size() - 1;
    }
};

// Two-character marks first, so "<=" is not read as "<" then "=".
int TwoCharMark(char a, char b)
{
    // Pairs only: "<<=" comes out as "<<" and then "=".
    static const struct {
        char first, second;
        int code;
    } marks[] = {{'=', '=', MARK_EQ},     {'!', '=', MARK_NE},       {'>', '=', MARK_GE},     {'<', '=', MARK_LE},
                 {'<', '<', MARK_SHL},    {'>', '>', MARK_SHR},      {'+', '=', MARK_ADD_TO}, {'-', '=', MARK_SUB_FROM},
                 {'*', '=', MARK_MUL_BY}, {'/', '=', MARK_DIV_BY},   {'+', '+', MARK_INC},    {'-', '-', MARK_DEC},
                 {'&', '&', MARK_AND_AND}, {'|', '|', MARK_OR_OR}};
    for (const auto& m : marks)
        if (m.first == a && m.second == b)
            return m.code;
    // Zero is no mark's code, and lets Tokenize go on to the one-character marks.
    return 0;
}

// Binary operators: slot in the plug-in's table and precedence. Comparisons
// take "=" and "!" as the runtime does.
const struct {
    int mark;
    int slot;
    int level;
} operatorTable[] = {
    {'*', OP_MUL, 4},      {'/', OP_DIV, 4},      {'\\', OP_MOD, 4}, {'+', OP_ADD, 3},     {'-', OP_SUB, 3},
    {MARK_SHL, OP_SHL, 2}, {MARK_SHR, OP_SHR, 2}, {'=', OP_EQ, 1},   {MARK_EQ, OP_EQ, 1}, {'!', OP_NE, 1},
    {MARK_NE, OP_NE, 1},   {'>', OP_GT, 1},       {'<', OP_LT, 1},   {MARK_GE, OP_GE, 1}, {MARK_LE, OP_LE, 1},
    {'&', OP_AND, 0},      {'|', OP_OR, 0},       {'^', OP_XOR, 0},
};

void Mark(Lexer& lx, int code)
{
    // The value keeps the spelling while the slot gives the meaning: "=" and "==" differ in value
    // but share OP_EQ. A "-" gets OP_SUB even where it is a sign, since nothing here looks at the
    // tokens around it.
    lx.Push(TK_MARK, code);
    for (const auto& op : operatorTable)
        if (op.mark == code) {
            lx.out.back().kind = op.slot;
            lx.out.back().level = op.level;
        }
}

// Expects i at a digit, or at a '.' with a digit after it, and returns the index just past the
// number. A sign is never part of it: "-2" is a mark and then 2.
size_t Number(Lexer& lx, size_t i)
{
    const std::string& s = lx.s;
    size_t start = i;
    bool real = false;
    while (i < s.size() && isdigit((unsigned char)s[i]))
        i++;
    if (i < s.size() && s[i] == '.') {
        real = true;
        for (i++; i < s.size() && isdigit((unsigned char)s[i]); i++) {}
    }
    // The exponent is tried with j first, so i moves only if a digit follows. "1e3" is the double
    // 1000, while "2e" is the integer 2 and then the name e.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            j++;
        if (j < s.size() && isdigit((unsigned char)s[j])) {
            real = true;
            for (i = j; i < s.size() && isdigit((unsigned char)s[i]); i++) {}
        }
    }
    std::string text = s.substr(start, i - start);
    if (real) {
        lx.Push(TK_DOUBLE, 0, strtod(text.c_str(), nullptr), text);
    } else {
        // Literals past the int range wrap, as the runtime's 32-bit reading does.
        unsigned long long v = strtoull(text.c_str(), nullptr, 10);
        // For example, 4294967295 becomes -1 and 4294967297 becomes 1.
        lx.Push(TK_INT, (int32_t)(uint32_t)v, 0.0, text);
    }
    return i;
}

// Expects i at the opening quote and returns the index after the closing one. The token's text has
// its escapes already replaced.
size_t String(Lexer& lx, size_t i)
{
    const std::string& s = lx.s;
    std::string text;
    for (i++; i < s.size() && s[i] != '"' && s[i] != '\n'; i++) {
        char c = s[i];
        // Stepping over the escaped character here keeps \" from ending the string. A backslash
        // right before the line's end is taken as it is, and the string then fails as
        // unterminated.
        if (c == '\\' && i + 1 < s.size() && s[i + 1] != '\n') {
            c = s[++i];
            if (c != 'n' && c != 't' && c != '"' && c != '\\')
                Fail(std::string("the escape \\") + c + " is not in the subset cxhost runs: \\n \\t \\\" \\\\");
            c = c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
        text += c;
    }
    if (i >= s.size() || s[i] != '"')
        Fail("unterminated string");
    lx.Push(TK_STRING, 0, 0.0, text);
    return i + 1;
}

}  // namespace

// Turns a mark's code back into its spelling. The table is indexed by code, so it must list the
// pairs in the order of the codes from MARK_EQ to MARK_OR_OR; any other mark is its own character.
std::string MarkText(int mark)
{
    static const char* const two[] = {"==", "!=", ">=", "<=", "<<", ">>", "+=", "-=", "*=", "/=", "++", "--", "&&", "||"};
    if (mark >= MARK_EQ && mark <= MARK_OR_OR)
        return two[mark - MARK_EQ];
    return std::string(1, (char)mark);
}

// Each round looks at one character and moves i past what it reads. The order of the tests
// matters: comments come before marks, or "//" would be two divisions, and pairs come before
// single characters.
std::vector<Token> Tokenize(const std::string& s, int file)
{
    // sourceLines is shared by all files, so this file's first line is appended and tokens refer
    // to it by index.
    sourceLines.push_back(SourceLine{file, 1});
    Lexer lx{s, file, (int)sourceLines.size() - 1, {}};
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        currentLine = lx.line;
        if (c == '\n') {
            lx.NewLine();
            i++;
        } else if (c == ';' || (c == '/' && i + 1 < s.size() && s[i + 1] == '/')) {
            // Stops at the line's end without taking it, so the next round still ends the
            // statement.
            while (i < s.size() && s[i] != '\n')
                i++;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            // A comment over several lines still ends each line's statement.
            for (i += 2; i < s.size() && !(s[i] == '*' && i + 1 < s.size() && s[i + 1] == '/'); i++)
                if (s[i] == '\n')
                    lx.NewLine();
            if (i >= s.size())
                Fail("'/*' without '*/'");
            i += 2;
        } else if (isspace((unsigned char)c)) {
            i++;
        } else if (c == ':') {
            lx.Push(TK_END, END_COLON);
            i++;
        } else if (isdigit((unsigned char)c) || (c == '.' && i + 1 < s.size() && isdigit((unsigned char)s[i + 1]))) {
            if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
                size_t j = i + 2;
                while (j < s.size() && isxdigit((unsigned char)s[j]))
                    j++;
                if (j == i + 2)
                    Fail("'0x' without hexadecimal digits");
                // The text leaves out the prefix: 0xFF gives the value 255 and the text "FF".
                std::string text = s.substr(i + 2, j - i - 2);
                lx.Push(TK_INT, (int32_t)(uint32_t)strtoull(text.c_str(), nullptr, 16), 0.0, text);
                i = j;
            } else {
                i = Number(lx, i);
            }
        } else if (c == '$') {
            size_t j = i + 1;
            while (j < s.size() && isxdigit((unsigned char)s[j]))
                j++;
            if (j == i + 1)
                Fail("'$' without hexadecimal digits");
            std::string text = s.substr(i + 1, j - i - 1);
            lx.Push(TK_INT, (int32_t)(uint32_t)strtoull(text.c_str(), nullptr, 16), 0.0, text);
            i = j;
        } else if (c == '"') {
            i = String(lx, i);
        } else if (c == '{' && i + 1 < s.size() && s[i + 1] == '"') {
            // Tested before the single marks, which would otherwise take the brace alone.
            Fail("a string over several lines ({\" ... \"}) is not in the subset cxhost runs");
        } else if (isalpha((unsigned char)c) || c == '_' || c == '#' || (unsigned char)c >= 0x80) {
            // '#' can only begin a name, so "#include" is one token and "a#b" is two; '@' can only
            // come later in one. Bytes from 0x80 up count as letters, which keeps multi-byte
            // characters whole.
            size_t j = i + 1;
            while (j < s.size() && (isalnum((unsigned char)s[j]) || s[j] == '_' || s[j] == '@' ||
                                    (unsigned char)s[j] >= 0x80))
                j++;
            std::string name = s.substr(i, j - i);
            for (char& ch : name)
                ch = (char)tolower((unsigned char)ch);
            lx.Push(TK_NAME, 0, 0.0, name);
            i = j;
        } else if (int two = i + 1 < s.size() ? TwoCharMark(c, s[i + 1]) : 0) {
            Mark(lx, two);
            i += 2;
        } else if (std::string("()+-*/\\&|^=<>!,{}").find(c) != std::string::npos) {
            // A single mark's code is the character itself, which MarkText relies on.
            Mark(lx, c);
            i++;
        } else if (c == '\r') {
            i++;
        } else {
            Fail(std::string("unexpected character '") + c + "'");
        }
    }
    // Ends a last statement that has no line break after it; an empty text gives just this token.
    lx.Push(TK_END, END_LINE);
    return lx.out;
}
