// values.cpp: the runtime's values: conversions between its types, their
// text, and the operators. The left operand's type decides an operation;
// the right operand is converted to it first, by the plug-in when either
// is of a plug-in type.
//
//   Operate(OP_ADD, IntValue(1), DoubleValue(0.5))    // the int 1
//   TextOf(DoubleValue(1.0 / 3))                        // "0.333333", as C's "%f"
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host.h"

// The bytes of raw count only for a plug-in type's value.
Value IntValue(int32_t i)
{
    Value v;
    v.type = HSPVAR_INT, v.i = i, v.d = 0.0;
    return v;
}

Value DoubleValue(double d)
{
    Value v;
    v.type = HSPVAR_DOUBLE, v.i = 0, v.d = d;
    return v;
}

Value StringValue(std::string s)
{
    Value v;
    v.type = HSPVAR_STR, v.i = 0, v.d = 0.0;
    v.s = std::move(s);
    return v;
}

void NoSuchType(int type) { Fail("no value type has the number " + std::to_string(type)); }

const char* TypeName(int type)
{
    switch (type) {
    case HSPVAR_INT: return "int";
    case HSPVAR_DOUBLE: return "double";
    case HSPVAR_STR: return "str";
    default: return FindPluginType(type) ? FindPluginType(type)->name.c_str() : "value of no known type";
    }
}

// A value in the form the runtime's records hold it.
const void* DataOf(const Value& v)
{
    switch (v.type) {
    case HSPVAR_INT: return &v.i;
    case HSPVAR_DOUBLE: return &v.d;
    case HSPVAR_STR: return v.s.c_str();
    default: return v.raw;
    }
}

int DataSize(const Value& v)
{
    switch (v.type) {
    case HSPVAR_INT: return 4;
    case HSPVAR_DOUBLE: return 8;
    case HSPVAR_STR: return (int)v.s.size() + 1;
    default: return PluginTypeOf(v.type).valueSize;
    }
}

// A value the plug-in handed back by pointer, with its type number.
Value FromPointer(int type, const void* p)
{
    if (p == nullptr)
        PluginFault("the plug-in returned no value");
    if (type == HSPVAR_STR)
        return StringValue((const char*)p);
    if (type == HSPVAR_DOUBLE) {
        double d;
        memcpy(&d, p, sizeof d);
        return DoubleValue(d);
    }
    if (type == HSPVAR_INT) {
        int32_t i;
        memcpy(&i, p, sizeof i);
        return IntValue(i);
    }
    Value v;
    v.type = type, v.i = 0, v.d = 0.0;
    size_t size = (size_t)PluginTypeOf(type).valueSize;
    if (size == 16)  // a complex value: copied inline
        memcpy(v.raw, p, 16);
    else
        memcpy(v.raw, p, size);
    return v;
}

static Value ConvertPluginValue(const Value& v, int type)
{
    const void* p = PluginTypeOf(v.type).table->ConvertOut(v.raw, type);
    return FromPointer(type, p);
}

// C's "%f". What an infinity or a NaN prints as depends on the runtime's C
// library, so cxhost does not make one up.
std::string DoubleText(double d)
{
    if (!isfinite(d))
        Fail(std::string("a double ") + (isnan(d) ? "NaN" : "infinity") +
             " made into text: its text depends on the runtime's C library, which cxhost does not imitate");
    char buffer[400];
    snprintf(buffer, sizeof buffer, "%f", d);
    return buffer;
}

std::string TextOf(const Value& v)
{
    switch (v.type) {
    case HSPVAR_STR: return v.s;
    case HSPVAR_INT: return std::to_string(v.i);
    case HSPVAR_DOUBLE: return DoubleText(v.d);
    default: return ConvertPluginValue(v, HSPVAR_STR).s;
    }
}

// Truncation toward zero, -2147483648 outside the int range, as x86 does.
int32_t TruncateDouble(double d)
{
    return d > -2147483649.0 && d < 2147483648.0 ? (int32_t)d : INT32_MIN;
}

void CheckStringSize(int64_t bytes, const char* what)
{
    if (bytes > maxStringBytes)
        Fail(std::string(what) + ": a string of " + std::to_string(bytes) + " bytes, past cxhost's limit of " +
             std::to_string(maxStringBytes) + " bytes for one string");
}

// A text's number as an int, read as C's atoi reads it. What the runtime
// gives for a number outside the int range is not known here (C leaves it
// undefined; the C libraries differ), so cxhost refuses it.
static int32_t TextToInt(const std::string& s)
{
    errno = 0;
    long long n = strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE || n < INT32_MIN || n > INT32_MAX)
        Fail("the text \"" + s.substr(0, 40) + (s.size() > 40 ? "..." : "") +
             "\" as an int: its number is outside the int range, and what the runtime makes of it is not known");
    return (int32_t)n;
}

// The value as one of the runtime's types: a string reads as C's atoi and
// atof read it; a plug-in value goes through the plug-in's ConvertOut.
Value Coerce(const Value& v, int type)
{
    if (v.type == type)
        return v;
    if (FindPluginType(v.type))
        return ConvertPluginValue(v, type);
    switch (type) {
    case HSPVAR_STR: return StringValue(TextOf(v));
    case HSPVAR_DOUBLE:
        if (v.type == HSPVAR_INT)
            return DoubleValue(v.i);
        return DoubleValue(strtod(v.s.c_str(), nullptr));
    case HSPVAR_INT:
        if (v.type == HSPVAR_DOUBLE)
            return IntValue(TruncateDouble(v.d));
        return IntValue(TextToInt(v.s));
    }
    Fail(std::string("cannot convert a ") + TypeName(v.type) + " to a " + TypeName(type));
}

static const char* const operatorNames[16] = {"+", "-", "*", "/", "\\", "&", "|", "^",
                                              "==", "!=", ">", "<", ">=", "<=", ">>", "<<"};

[[noreturn]] static void Unsupported(int slot, int type)
{
    RuntimeError(4, std::string("operator ") + operatorNames[slot] + " on a " + TypeName(type));
}

// The right operand of a plug-in operator, in the left operand's type: the
// plug-in's ConvertIn gives it when the types differ; copied, since the
// handler reads its operand while it writes the left one.
void PluginOperand(TypeHandlerTable* table, int type, const Value& right, unsigned char* operand)
{
    const void* converted = right.raw;
    if (right.type != type)
        converted = table->ConvertIn(DataOf(right), right.type);
    memcpy(operand, converted, (size_t)table->valueSize);
}

// The plug-in computes in place over a copy of the left operand; the type
// it leaves in resultType says what the bytes now hold.
static Value PluginOperate(int slot, const Value& left, const Value& right)
{
    TypeHandlerTable* table = PluginTypeOf(left.type).table;
    alignas(8) unsigned char operand[64];
    PluginOperand(table, left.type, right, operand);
    Value result = left;
    table->resultType = -1;
    table->operators[slot](result.raw, operand);
    int type = table->resultType;
    if (type == HSPVAR_INT) {
        memcpy(&result.i, result.raw, sizeof result.i);
        result.type = HSPVAR_INT;
    } else if (FindPluginType(type)) {
        result.type = type;
    } else {
        PluginFault(std::string("operator ") + operatorNames[slot] + " left no valid result type (" +
                    std::to_string(type) + ")");
    }
    return result;
}

static int32_t IntOperate(int slot, int32_t a, int32_t b)
{
    uint32_t ua = (uint32_t)a, ub = (uint32_t)b;
    switch (slot) {
    case OP_ADD: return (int32_t)(ua + ub);
    case OP_SUB: return (int32_t)(ua - ub);
    case OP_MUL: return (int32_t)(ua * ub);
    case OP_DIV:
    case OP_MOD:
        if (b == 0)
            RuntimeError(19, std::to_string(a) + (slot == OP_DIV ? " / 0" : " \\ 0"));
        if (a == INT32_MIN && b == -1)
            return slot == OP_DIV ? INT32_MIN : 0;
        return slot == OP_DIV ? a / b : a % b;
    case OP_AND: return a & b;
    case OP_OR: return a | b;
    case OP_XOR: return a ^ b;
    case OP_EQ: return a == b;
    case OP_NE: return a != b;
    case OP_GT: return a > b;
    case OP_LT: return a < b;
    case OP_GE: return a >= b;
    case OP_LE: return a <= b;
    case OP_SHR: return a >> (ub & 31);  // arithmetic, as the runtime's C compiler shifts an int
    default: return (int32_t)(ua << (ub & 31));
    }
}

static Value DoubleOperate(int slot, double a, double b)
{
    switch (slot) {
    case OP_ADD: return DoubleValue(a + b);
    case OP_SUB: return DoubleValue(a - b);
    case OP_MUL: return DoubleValue(a * b);
    case OP_DIV:
    case OP_MOD:
        if (b == 0.0)
            RuntimeError(19, slot == OP_DIV ? "a double divided by 0.0" : "a double's remainder by 0.0");
        return DoubleValue(slot == OP_DIV ? a / b : fmod(a, b));
    case OP_EQ: return IntValue(a == b);
    case OP_NE: return IntValue(a != b);
    case OP_GT: return IntValue(a > b);
    case OP_LT: return IntValue(a < b);
    case OP_GE: return IntValue(a >= b);
    case OP_LE: return IntValue(a <= b);
    }
    Unsupported(slot, HSPVAR_DOUBLE);
}

static Value StringOperate(int slot, const std::string& a, const std::string& b)
{
    switch (slot) {
    case OP_ADD:
        CheckStringSize((int64_t)a.size() + (int64_t)b.size(), "+");
        return StringValue(a + b);
    case OP_EQ: return IntValue(a == b);
    case OP_NE: return IntValue(a != b);
    }
    Unsupported(slot, HSPVAR_STR);
}

// A plug-in value on the right that the plug-in refuses to make the left
// operand's type (an int from a complex whose imaginary part is not 0):
// the script author's to put the other way round.
[[noreturn, gnu::noinline]] static void RightOperandRefused(HSPERROR error, int slot, const Value& left,
                                                           const Value& right)
{
    std::string l = TypeName(left.type), r = TypeName(right.type), op = operatorNames[slot];
    bool commutes = slot == OP_ADD || slot == OP_MUL || slot == OP_EQ || slot == OP_NE;
    throw ScriptError{(int)error, "thrown HSPERROR",
                      l + " " + op + " " + r + ": the left operand's type decides, so the " + r + " is made " +
                          (left.type == HSPVAR_INT ? "an " : "a ") + l + " first" +
                          (commutes ? "; put the " + r + " on the left (z " + op + " 2, not 2 " + op + " z)"
                                    : "; make the left operand a " + r + " (cx_make(2, 0) " + op + " z)")};
}

// s += x on a string: the text of x appended in place, as the runtime
// appends, so that n appends take time in proportion to n.
void AppendString(std::string& s, const Value& right)
{
    Value text;
    try {
        text = Coerce(right, HSPVAR_STR);
    } catch (HSPERROR error) {
        RightOperandRefused(error, OP_ADD, StringValue(""), right);
    }
    CheckStringSize((int64_t)s.size() + (int64_t)text.s.size(), "+");
    s += text.s;
}

Value Operate(int slot, const Value& left, const Value& right)
{
    if (left.type == HSPVAR_INT && right.type == HSPVAR_INT)
        return IntValue(IntOperate(slot, left.i, right.i));
    if (left.type == HSPVAR_DOUBLE && right.type == HSPVAR_DOUBLE)
        return DoubleOperate(slot, left.d, right.d);
    if (FindPluginType(left.type))
        return PluginOperate(slot, left, right);
    try {
        Value r = Coerce(right, left.type);
        switch (left.type) {
        case HSPVAR_INT: return IntValue(IntOperate(slot, left.i, r.i));
        case HSPVAR_DOUBLE: return DoubleOperate(slot, left.d, r.d);
        default: return StringOperate(slot, left.s, r.s);
        }
    } catch (HSPERROR error) {  // only the plug-in's conversion throws it
        RightOperandRefused(error, slot, left, right);
    }
}
