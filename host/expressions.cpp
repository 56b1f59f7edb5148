// expressions.cpp: expressions, evaluated straight from the tokens as the
// runtime does, so that a call of a plug-in function hands the plug-in the
// current token and the plug-in reads its own arguments back through the
// services here. Also the parameters of statements and functions.
//
//   mes "z = " + cx_make(3, -4)   ; string + complex: the complex becomes text
//   if (1 = 1) + 1 = 2 : mes "="  ; "=" compares inside an expression
#include <string.h>

#include "host.h"

namespace {

// The levels open now: each Expression, and each minus sign before a
// value, reads the next level by recursion; bodyBase is where the
// innermost function body's own levels begin. The stack all the open
// levels and calls take is checked here, where they nest.
int depth, bodyBase;

struct Level {
    Level()
    {
        if (depth - bodyBase >= maxExpressionDepth)
            Fail("the expression nests deeper than " + std::to_string(maxExpressionDepth) + " levels, cxhost's limit");
        CheckStack();
        depth++;
    }
    ~Level() { depth--; }
};

std::string Shown(const Token& t)
{
    if (t.cls == TK_END)
        return "the end of the statement";
    if (t.cls == TK_MARK)
        return "'" + MarkText(t.value) + "'";
    if (t.cls == TK_STRING)
        return "\"" + t.text + "\"";
    return "'" + t.text + "'";
}

Value Primary()
{
    const Token& t = *tok;
    switch (t.cls) {
    case TK_INT:
        Advance();
        return IntValue(t.value);
    case TK_DOUBLE:
        Advance();
        return DoubleValue(t.number);
    case TK_STRING:
        Advance();
        return StringValue(t.text);
    case TK_NAME:
        switch (t.kind) {
        case NAME_VARIABLE: {
            Variable& var = variables[(size_t)t.value];
            Advance();
            Index index{};
            if (IsMark(*tok, '('))
                index = IndexList(var);
            return ReadElement(var, index);
        }
        case NAME_PARAMETER: {
            Variable* var = ParameterVariable(t.value);
            Advance();
            if (var == nullptr)
                return ParameterValue(t.value);
            Index index{};
            if (IsMark(*tok, '('))
                index = IndexList(*var);
            return ReadElement(*var, index);
        }
        case NAME_FUNCTION:
            return CallBuiltin(t.value);
        case NAME_COMMAND:
            return CallCommand(commands[(size_t)t.value]);
        case NAME_USER_FUNCTION:
            return CallUserFunction(t.value);
        case NAME_SYSTEM:
            Advance();
            return SystemValue(t.value);
        case NAME_USER_COMMAND:
            Fail("'" + t.text + "' is a command (#deffunc): call it as a statement, " + t.text + " arguments");
        case NAME_CNT:
            Advance();
            return IntValue(Cnt());
        case NAME_LABEL:
            Fail("a label as a value is not in the subset cxhost runs");
        default:
            Fail("'" + t.text + "' is a statement, not a value");
        }
    case TK_MARK:
        if (t.value == '(') {
            Advance();
            Value v = Expression();
            Expect(')', 0);
            return v;
        }
        if (t.value == '-') {
            const Token& n = tok[1];
            if (n.cls == TK_INT) {  // a negative literal
                Advance(), Advance();
                return IntValue((int32_t)(0u - (uint32_t)n.value));
            }
            if (n.cls == TK_DOUBLE) {  // -0.0 included
                Advance(), Advance();
                return DoubleValue(-n.number);
            }
            // The runtime's compiler makes -x of x * -1: x's type decides,
            // and a plug-in type multiplies through its handler.
            Level level;
            Advance();
            return Operate(OP_MUL, Primary(), IntValue(-1));
        }
        if (t.value == '!')
            Fail("'!' before a value is not in the subset cxhost runs: '!' compares two values");
        break;
    default:
        break;
    }
    Fail("a value is expected, not " + Shown(t));
}

// Precedence climbing: an operator binds its right operand at one level
// tighter, so operators of one level go left to right.
Value Binary(int minLevel)
{
    Value left = Primary();
    for (;;) {
        const Token& t = *tok;
        if (t.cls != TK_MARK || t.kind < 0 || t.level < minLevel) {
            if (t.cls == TK_MARK && (t.value == MARK_AND_AND || t.value == MARK_OR_OR))
                Fail(MarkText(t.value) + " is not in the subset cxhost runs: use " + (t.value == MARK_AND_AND ? "&" : "|"));
            return left;
        }
        int slot = t.kind, level = t.level;
        Advance();
        Value right = Binary(level + 1);
        left = Operate(slot, left, right);
    }
}

}  // namespace

NestedBody::NestedBody() : saved(bodyBase) { bodyBase = depth; }
NestedBody::~NestedBody() { bodyBase = saved; }

Value Expression()
{
    Level level;
    return Binary(0);
}

void Expect(int mark, int error)
{
    if (!IsMark(*tok, mark)) {
        std::string what = "'" + MarkText(mark) + "' expected, not " + Shown(*tok);
        if (error)
            RuntimeError(error, what);
        Fail(what);
    }
    Advance();
}

int32_t IntOf(const Value& v)
{
    if (v.type == HSPVAR_INT)
        return v.i;
    if (v.type == HSPVAR_DOUBLE)
        return TruncateDouble(v.d);
    RuntimeError(6, std::string("an int is expected, not a ") + TypeName(v.type));
}

double DoubleOf(const Value& v)
{
    if (v.type == HSPVAR_DOUBLE)
        return v.d;
    if (v.type == HSPVAR_INT)
        return v.i;
    RuntimeError(6, std::string("a double is expected, not a ") + TypeName(v.type));
}

bool TakeParameter(Value* out)
{
    if (IsMark(*tok, ')') || AtStatementEnd(*tok))
        return false;
    if (IsMark(*tok, ',')) {
        Advance();
        return false;
    }
    *out = Expression();
    if (IsMark(*tok, ','))
        Advance();
    return true;
}

static Value Required()
{
    Value v;
    if (!TakeParameter(&v))
        RuntimeError(5, "a parameter that cannot be omitted is missing");
    return v;
}

int32_t IntParameter() { return IntOf(Required()); }

int32_t IntParameter(int32_t byDefault)
{
    Value v;
    return TakeParameter(&v) ? IntOf(v) : byDefault;
}

double DoubleParameter() { return DoubleOf(Required()); }

double DoubleParameter(double byDefault)
{
    Value v;
    return TakeParameter(&v) ? DoubleOf(v) : byDefault;
}

std::string StringParameter()
{
    Value v = Required();
    if (v.type != HSPVAR_STR)
        RuntimeError(6, std::string("a string is expected, not a ") + TypeName(v.type) +
                            (FindPluginType(v.type) ? ": str(...) makes its text" : ""));
    return v.s;
}

Value AnyParameter() { return Required(); }

void EndFunction() { Expect(')', 32); }

void EndStatement(const char* name)
{
    if (!AtStatementEnd(*tok))
        Fail(std::string("unexpected ") + Shown(*tok) + " after the parameters of " + name);
}

Index IndexList(const Variable& var)
{
    Index index{};
    Advance();  // '('
    for (;;) {
        if (index.count == 4)
            Fail("an index of " + var.name + " has more than four parts");
        index.at[index.count++] = IntOf(Expression());
        if (!IsMark(*tok, ','))
            break;
        Advance();
    }
    Expect(')', 0);
    return index;
}

// Argument services: the plug-in's view of the argument list.

void NextTokenService()
{
    Advance();
    SetCurrentToken(*tok);
}

// -1: a value, the last; 0: a value, more follow; 1: an omitted argument;
// 2: no argument left.
int ReadArgument(VarRecord** cell)
{
    static VarRecord record;
    static Value value;
    int status;
    if (tok->cls == TK_END || IsMark(*tok, ')')) {
        status = 2;
    } else if (IsMark(*tok, ',')) {
        Advance();
        status = 1;
    } else {
        Value v = Expression();
        memset(value.raw, 0xEE, sizeof value.raw);  // an earlier argument's bytes do not survive
        value = v;
        memset(&record, 0, sizeof record);
        record.varType = (int16_t)value.type;
        record.storageMode = 0;
        record.dimLength1 = 1;
        record.byteSize = DataSize(value);
        record.data = const_cast<void*>(DataOf(value));
        *cell = &record;
        status = -1;
        if (IsMark(*tok, ',')) {
            Advance();
            status = 0;
        }
    }
    SetCurrentToken(*tok);
    return status;
}

// The runtime's double parameter: a double, or an int made one.
double ReadDoubleArgument(double defaultValue)
{
    Value v;
    double d = TakeParameter(&v) ? DoubleOf(v) : defaultValue;
    SetCurrentToken(*tok);
    return d;
}
