// lexer.cpp: one script line into tokens. ":" and the line's end both end a
// statement; ";" and "//" start a comment that runs to the end of the line.
//
//   z(1) = cx_make(1.5, -2) : mes z   ->  z ( 1 ) = cx_make ( 1.5 , - 2 ) END mes z END
#include <ctype.h>
#include <stdlib.h>

#include "host.h"

static Token Mark(int value) { return Token{TK_MARK, value, 0.0, {}}; }

[[noreturn]] static void Fail(const std::string& what) { throw HostError{what}; }

// Two-character operators first, so "<=" is not read as "<" then "=".
static int TwoCharMark(char a, char b)
{
    static const struct {
        char first, second;
        int code;
    } marks[] = {{'=', '=', MARK_EQ}, {'!', '=', MARK_NE}, {'>', '=', MARK_GE},
                 {'<', '=', MARK_LE}, {'<', '<', MARK_SHL}, {'>', '>', MARK_SHR}};
    for (const auto& m : marks)
        if (m.first == a && m.second == b)
            return m.code;
    return 0;
}

static size_t Number(const std::string& s, size_t i, std::vector<Token>& out)
{
    size_t start = i;
    bool real = false;
    while (i < s.size() && isdigit((unsigned char)s[i]))
        i++;
    if (i < s.size() && s[i] == '.') {
        real = true;
        for (i++; i < s.size() && isdigit((unsigned char)s[i]); i++) {}
    }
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
        out.push_back(Token{TK_DOUBLE, 0, strtod(text.c_str(), nullptr), text});
    } else {
        unsigned long long v = strtoull(text.c_str(), nullptr, 10);
        out.push_back(Token{TK_INT, (int32_t)(uint32_t)v, 0.0, text});
    }
    return i;
}

static size_t String(const std::string& s, size_t i, std::vector<Token>& out)
{
    std::string text;
    for (i++; i < s.size() && s[i] != '"'; i++) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            c = s[++i];
            c = c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
        text += c;
    }
    if (i >= s.size())
        Fail("unterminated string");
    out.push_back(Token{TK_STRING, 0, 0.0, text});
    return i + 1;
}

std::vector<Token> Tokenize(const std::string& s)
{
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == ';' || (c == '/' && i + 1 < s.size() && s[i + 1] == '/'))
            break;
        if (isspace((unsigned char)c)) {
            i++;
        } else if (c == ':') {
            out.push_back(Token{TK_END, 0, 0.0, {}});
            i++;
        } else if (isdigit((unsigned char)c) || (c == '.' && i + 1 < s.size() && isdigit((unsigned char)s[i + 1]))) {
            i = Number(s, i, out);
        } else if (c == '$') {
            size_t j = i + 1;
            while (j < s.size() && isxdigit((unsigned char)s[j]))
                j++;
            if (j == i + 1)
                Fail("'$' without hexadecimal digits");
            std::string text = s.substr(i + 1, j - i - 1);
            out.push_back(Token{TK_INT, (int32_t)(uint32_t)strtoull(text.c_str(), nullptr, 16), 0.0, text});
            i = j;
        } else if (c == '"') {
            i = String(s, i, out);
        } else if (isalpha((unsigned char)c) || c == '_' || c == '#') {
            size_t j = i + 1;
            while (j < s.size() && (isalnum((unsigned char)s[j]) || s[j] == '_' || s[j] == '@'))
                j++;
            out.push_back(Token{TK_NAME, 0, 0.0, s.substr(i, j - i)});
            i = j;
        } else if (int code = i + 1 < s.size() ? TwoCharMark(c, s[i + 1]) : 0) {
            out.push_back(Mark(code));
            i += 2;
        } else if (std::string("()+-*/\\&|^=<>!,").find(c) != std::string::npos) {
            out.push_back(Mark(c));
            i++;
        } else {
            Fail(std::string("unexpected character '") + c + "'");
        }
    }
    out.push_back(Token{TK_END, 0, 0.0, {}});
    return out;
}
