// builtins.cpp: the runtime's own functions, a table of names and calls.
// A call reads its parameters as the runtime's functions do: "(", the
// parameters, ")"; a missing "(" or a surplus parameter is error 32.
//
//   mes strf("%.3f|%d|%s", M_PI, 42, "x")    ; 3.142|42|x
//   mes limit(rnd(10), 2, 5)                 ; between 2 and 5
#include <ctype.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "host.h"

namespace {

Value Int() { return Coerce(AnyParameter(), HSPVAR_INT); }
Value Double() { return Coerce(AnyParameter(), HSPVAR_DOUBLE); }
Value Str() { return Coerce(AnyParameter(), HSPVAR_STR); }
Value Strlen() { return IntValue((int32_t)StringParameter().size()); }

Value Sqrt() { return DoubleValue(sqrt(DoubleParameter())); }
Value Sin() { return DoubleValue(sin(DoubleParameter())); }
Value Cos() { return DoubleValue(cos(DoubleParameter())); }
Value Tan() { return DoubleValue(tan(DoubleParameter())); }
Value Expf() { return DoubleValue(exp(DoubleParameter())); }
Value Logf() { return DoubleValue(log(DoubleParameter())); }
Value Absf() { return DoubleValue(fabs(DoubleParameter())); }

// atan(y, x): the angle of (x, y); x is 1 when omitted.
Value Atan()
{
    double y = DoubleParameter();
    return DoubleValue(atan2(y, DoubleParameter(1.0)));
}

Value Powf()
{
    double x = DoubleParameter();
    return DoubleValue(pow(x, DoubleParameter()));
}

// The int -2147483648 has no positive counterpart and stays itself.
Value Abs()
{
    int32_t v = IntParameter();
    return IntValue(v < 0 ? (int32_t)(0u - (uint32_t)v) : v);
}

// limit(v, low, high): the low bound first, then the high one. What the
// runtime takes for an omitted bound is not cxhost's to guess.
Value Bound(const char* name)
{
    Value v;
    if (!TakeParameter(&v))
        Fail(std::string(name) + ": cxhost takes all three parameters, " + name + "(value, low, high)");
    return v;
}

Value Limit()
{
    int32_t v = IntOf(Bound("limit"));
    int32_t low = IntOf(Bound("limit")), high = IntOf(Bound("limit"));
    v = v < low ? low : v;
    return IntValue(v > high ? high : v);
}

Value Limitf()
{
    double v = DoubleOf(Bound("limitf"));
    double low = DoubleOf(Bound("limitf")), high = DoubleOf(Bound("limitf"));
    v = v < low ? low : v;
    return DoubleValue(v > high ? high : v);
}

// The Windows C library's rand(), which the runtime's rnd draws from.
const uint32_t firstRandomState = 1;
uint32_t randomState = firstRandomState;

int32_t Rand()
{
    randomState = randomState * 214013u + 2531011u;
    return (int32_t)((randomState >> 16) & 0x7fff);
}

// rnd(n) for n of 1 to 32768, the range the runtime gives it; rand()
// gives at most 32767.
Value Rnd()
{
    int32_t n = IntParameter();
    if (n < 1)
        Fail("rnd(" + std::to_string(n) + "): cxhost takes rnd(n) for n from 1 to 32768");
    return IntValue(Rand() % n);
}

// length(v): the first dimension's length; v must be a variable's name.
Value Length()
{
    Variable* var = tok->cls == TK_NAME ? VariableAt(*tok) : nullptr;
    if (var == nullptr || !IsMark(tok[1], ')'))
        Fail("length takes a variable's name: length(a)");
    Advance();
    return IntValue(LengthOf(*var));
}

// vartype("name") gives a type's number, vartype(v) the type of v.
Value Vartype()
{
    if (tok->cls == TK_STRING) {
        std::string name = StringParameter();
        int type = TypeByName(name);
        if (type == 0)
            Fail("no value type is named \"" + name + "\"");
        return IntValue(type);
    }
    Variable* var = tok->cls == TK_NAME ? VariableAt(*tok) : nullptr;
    if (var == nullptr)
        Fail("vartype takes a variable or a type's name in quotes");
    Advance();
    if (IsMark(*tok, '('))
        IndexList(*var);
    return IntValue(TypeOf(*var));
}

std::string Format(const char* pattern, ...)
{
    va_list args, again;
    va_start(args, pattern);
    va_copy(again, args);
    int n = vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string out((size_t)(n < 0 ? 0 : n) + 1, '\0');
    vsnprintf(&out[0], out.size(), pattern, again);
    va_end(again);
    out.pop_back();
    return out;
}

// A character of the set; strchr alone would find the NUL that ends it.
bool OneOf(const char* set, char c) { return c != '\0' && strchr(set, c) != nullptr; }

// The digits of a width or a precision from j on; past maxStringBytes, a
// conversion asks for more than a string holds.
int64_t Digits(const std::string& format, size_t& j)
{
    int64_t n = 0;
    for (; j < format.size() && isdigit((unsigned char)format[j]); j++)
        n = n > maxStringBytes ? n : n * 10 + (format[j] - '0');
    return n;
}

// strf(format, values...): C's sprintf, each conversion taking the next
// parameter as an int, a double or a string. An exponent's digits and the
// text of an infinity or a NaN depend on the runtime's C library, so
// cxhost refuses to make them up. Widths and precisions are bounded before
// anything is formatted, the text as it grows.
Value Strf()
{
    std::string format = StringParameter();
    std::string out;
    for (size_t i = 0; i < format.size(); i++) {
        CheckStringSize((int64_t)out.size() + 1, "strf");
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        size_t j = i + 1;
        while (j < format.size() && OneOf("-+ #0", format[j]))
            j++;
        int64_t width = Digits(format, j), precision = 0;
        if (j < format.size() && format[j] == '.')
            precision = Digits(format, ++j);
        if (j >= format.size())
            Fail("strf: the format ends inside a conversion");
        std::string piece = format.substr(i, j - i + 1);
        if (width > maxStringBytes || precision > maxStringBytes)
            Fail("strf: " + piece + " asks for more than " + std::to_string(maxStringBytes) +
                 " characters, cxhost's limit for one string");
        CheckStringSize((int64_t)out.size() + (width > precision ? width : precision), "strf");
        char conversion = format[j];
        i = j;
        std::string text;
        if (conversion == '%' && piece == "%%") {
            text = "%";
        } else if (OneOf("dixXouc", conversion)) {
            text = Format(piece.c_str(), (int)IntParameter());
        } else if (OneOf("feEgG", conversion)) {
            double d = DoubleParameter();
            if (!isfinite(d))
                DoubleText(d);  // refuses
            text = Format(piece.c_str(), d);
            if (text.find_first_of("eE") != std::string::npos)
                Fail("strf: " + piece + " wrote an exponent, whose digits depend on the runtime's C library");
        } else if (conversion == 's') {
            text = Format(piece.c_str(), StringParameter().c_str());
        } else {
            Fail("strf: " + piece + " is not a conversion cxhost formats");
        }
        CheckStringSize((int64_t)(out.size() + text.size()), "strf");
        out += text;
    }
    return StringValue(out);
}

const Builtin builtins[] = {
    {"int", Int},       {"double", Double}, {"str", Str},       {"strlen", Strlen}, {"strf", Strf},
    {"sqrt", Sqrt},     {"sin", Sin},       {"cos", Cos},       {"tan", Tan},       {"atan", Atan},
    {"expf", Expf},     {"logf", Logf},     {"absf", Absf},     {"abs", Abs},       {"powf", Powf},
    {"limit", Limit},   {"limitf", Limitf}, {"rnd", Rnd},       {"length", Length}, {"vartype", Vartype},
};

}  // namespace

const Builtin* FindBuiltin(const std::string& name, int* index)
{
    *index = IndexByName(builtins, name);
    return *index < 0 ? nullptr : &builtins[*index];
}

Value CallBuiltin(int index)
{
    Advance();
    Expect('(', 32);
    Value v = builtins[index].call();
    EndFunction();
    return v;
}

// randomize seed: the same seed gives the same rnd values again; without
// one, the seed comes from the clock.
void Randomize(const Instr&)
{
    int32_t seed = IntParameter((int32_t)(time(nullptr) ^ getpid()));
    EndStatement("randomize");
    randomState = (uint32_t)seed;
}

void ResetRandom() { randomState = firstRandomState; }
