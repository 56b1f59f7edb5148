// interpreter.cpp: reads a script and runs it statement by statement.
//
// Expressions are evaluated straight from the token stream, as the runtime
// does: a call of a plug-in function hands the plug-in the current token,
// and the plug-in reads its own arguments back through the services.
//
//   mes "z = " + cx_make(3, -4)   ; string + complex: the complex becomes text
//   w = z * 2                     ; complex * int: the int goes through ConvertIn
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>

#include "host.h"

// Reading comes first: ReadFile turns the script and its includes into token lines, carries out
// directives as it meets them and keeps the other lines. RunScript then hands the kept lines to
// Statement one after another. Statements, expressions and the plug-in's argument services move
// one shared cursor, line and position, so each has to leave it just past what it consumed.
// Operators and storage of the runtime's own types are handled here, while those of a plug-in type
// go through the handlers in its table and a VarRecord. Failures travel as exceptions up to
// RunScript, which makes them a message and an exit status.
static std::vector<Line> lines;
static std::string where;  // file and line of the statement being read or run
// With position this is the cursor: line->tokens[position] is the current token. It points into
// lines while statements run, so lines must not grow then; while a directive runs it points to a
// local of ReadFile.
static const Line* line;
static size_t position;
static std::map<std::string, Variable> variables;
// Primary searches these before the variables, so a name given by #cmd cannot be read as a
// variable, and Statement refuses to assign to it.
static std::map<std::string, Command> commands;
static std::vector<TerminateHandler> terminateHandlers;
// The function handler of the plug-in loaded last. Each #cmd copies it, so a command belongs to
// the nearest #regcmd before it; null until one has run.
static FunctionHandler lastHandler;
static Options options;

// Thrown by the end statement to leave any depth of calls at once. RunScript catches it and does
// nothing more, so the status stays 0 and the release steps still run.
struct EndOfScript {};

static const Token& Current() { return line->tokens[position]; }

// At the last token the cursor stays put, so advancing past a line's end just shows the end token
// again. The token is published each time because the plug-in looks at the current token itself
// while it reads arguments.
void AdvanceToken()
{
    if (position + 1 < line->tokens.size())
        position++;
    SetCurrentToken(Current());
}

static bool IsMark(const Token& t, int mark) { return t.cls == TK_MARK && t.value == mark; }

// RunScript reports this kind of failure with the text in where and exit status 2; errors with a
// runtime number give status 1.
[[noreturn]] static void Fail(const std::string& what) { throw HostError{what}; }

static void Expect(int mark)
{
    // The cast to char limits this to one-character marks; the MARK_ codes start at 256 and would
    // be cut in the message.
    if (!IsMark(Current(), mark))
        Fail(std::string("'") + (char)mark + "' expected");
    AdvanceToken();
}

// Values in the runtime's own types.

static Value IntValue(int32_t i)
{
    Value v{};
    v.type = HSPVAR_INT;
    v.i = i;
    return v;
}

static Value DoubleValue(double d)
{
    Value v{};
    v.type = HSPVAR_DOUBLE;
    v.d = d;
    return v;
}

static Value StringValue(std::string s)
{
    Value v{};
    v.type = HSPVAR_STR;
    v.s = std::move(s);
    return v;
}

// Turns an unregistered number into a failure, so callers can use the result without a null check.
static const PluginType& PluginTypeOf(int type)
{
    const PluginType* t = FindPluginType(type);
    if (t == nullptr)
        Fail("no value type has the number " + std::to_string(type));
    return *t;
}

// A value in the form the runtime's records hold it.
static const void* DataOf(const Value& v)
{
    // The pointer leads into v itself, so it holds only while v lives unchanged.
    switch (v.type) {
    case HSPVAR_INT:
        return &v.i;
    case HSPVAR_DOUBLE:
        return &v.d;
    case HSPVAR_STR:
        return v.s.c_str();
    default:
        return v.raw;
    }
}

// A string counts its terminating zero: "abc" has size 4.
static int DataSize(const Value& v)
{
    switch (v.type) {
    case HSPVAR_INT:
        return 4;
    case HSPVAR_DOUBLE:
        return 8;
    case HSPVAR_STR:
        return (int)v.s.size() + 1;
    default:
        return PluginTypeOf(v.type).valueSize;
    }
}

// A value the plug-in handed back by pointer, with its type number.
static Value FromPointer(int type, const void* p)
{
    // The bytes are copied before anything else runs, so the result does not depend on how long
    // the plug-in keeps its buffer. memcpy also spares p from having to be aligned.
    if (p == nullptr)
        Fail("the plug-in returned no value");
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
    Value v{};
    v.type = type;
    // An unregistered type number fails here in PluginTypeOf. The copy relies on valueSize being
    // at most 16, the size of raw.
    memcpy(v.raw, p, (size_t)PluginTypeOf(type).valueSize);
    return v;
}

// Calls into the plug-in: the records are checked around every one.
struct PluginCall {
    PluginCall() { SnapshotRecords(); }
    // Destructors are noexcept by default, and an exception from CheckRecords would then end the
    // process; noexcept(false) lets it reach RunScript.
    ~PluginCall() noexcept(false)
    {
        // When the plug-in itself threw, this destructor runs during unwinding. A second exception
        // here would call std::terminate, so the check is left out and the first error is the one
        // reported.
        if (!std::uncaught_exceptions())
            CheckRecords();
    }
};

static Value ConvertPluginValue(const Value& v, int type)
{
    // The inner block ends the PluginCall, and with it the record check, before the returned
    // pointer is read. The type asked for is taken as the type of what comes back.
    const void* p;
    {
        PluginCall call;
        p = PluginTypeOf(v.type).table->ConvertOut(v.raw, type);
    }
    return FromPointer(type, p);
}

// The shortest text that reads back as the same double.
static std::string DoubleText(double d)
{
    if (isnan(d))
        return "nan";
    if (isinf(d))
        return d < 0 ? "-inf" : "inf";
    char buffer[40];
    // Seventeen significant digits are enough to tell any two doubles apart, so the loop ends with
    // a text that reads back exactly. For 0.25 one digit gives 0.2, which differs, and two digits
    // give 0.25. A whole number such as 2.0 comes out as "2".
    for (int precision = 1; precision <= 17; precision++) {
        snprintf(buffer, sizeof buffer, "%.*g", precision, d);
        if (strtod(buffer, nullptr) == d)
            break;
    }
    return buffer;
}

static std::string TextOf(const Value& v)
{
    switch (v.type) {
    case HSPVAR_STR:
        return v.s;
    case HSPVAR_INT:
        return std::to_string(v.i);
    case HSPVAR_DOUBLE:
        return DoubleText(v.d);
    default:
        return ConvertPluginValue(v, HSPVAR_STR).s;
    }
}

// Truncation toward zero, -2147483648 outside the int range, as x86 does.
static int32_t TruncateDouble(double d)
{
    // Casting an out-of-range double to int is undefined, so the range is tested first. The bounds
    // are exclusive and one wider below: -2147483648.5 still truncates to -2147483648. A NaN fails
    // both comparisons and also gives INT32_MIN.
    return d > -2147483649.0 && d < 2147483648.0 ? (int32_t)d : INT32_MIN;
}

// The value as one of the runtime's own types, as the runtime converts
// when an operator's left operand or a parameter fixes the type.
static Value Coerce(const Value& v, int type)
{
    if (v.type == type)
        return v;
    // A plug-in value is converted by its own plug-in, whatever the target type is, so the cases
    // below deal with the runtime's own types.
    if (FindPluginType(v.type))
        return ConvertPluginValue(v, type);
    switch (type) {
    case HSPVAR_STR:
        return StringValue(TextOf(v));
    case HSPVAR_DOUBLE:
        if (v.type == HSPVAR_INT)
            return DoubleValue(v.i);
        // strtod takes the number a string begins with and gives 0 if there is none: "1.5x"
        // becomes 1.5 and "x" becomes 0.
        return DoubleValue(strtod(v.s.c_str(), nullptr));
    case HSPVAR_INT:
        if (v.type == HSPVAR_DOUBLE)
            return IntValue(TruncateDouble(v.d));
        return IntValue((int32_t)strtol(v.s.c_str(), nullptr, 10));
    }
    Fail("cannot convert to type " + std::to_string(type));
}

// Operators, slot k as the plug-in's table numbers them.
enum { OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD, OP_AND, OP_OR, OP_XOR,
       OP_EQ, OP_NE, OP_GT, OP_LT, OP_GE, OP_LE, OP_SHR, OP_SHL };

// Binary picks the operators of one level at a time from this table. The bit operators sit at
// level 0, below the comparisons, so a & b == c means a & (b == c).
static const struct {
    int mark;
    int slot;
    int level;  // 4 binds tightest
} operatorTable[] = {
    {'*', OP_MUL, 4},     {'/', OP_DIV, 4},     {'\\', OP_MOD, 4}, {'+', OP_ADD, 3},     {'-', OP_SUB, 3},
    {MARK_SHL, OP_SHL, 2}, {MARK_SHR, OP_SHR, 2}, {MARK_EQ, OP_EQ, 1}, {MARK_NE, OP_NE, 1}, {'>', OP_GT, 1},
    {'<', OP_LT, 1},      {MARK_GE, OP_GE, 1},  {MARK_LE, OP_LE, 1}, {'&', OP_AND, 0},    {'|', OP_OR, 0},
    {'^', OP_XOR, 0},
};

// Indexed by operator slot, so its order must stay that of the OP_ enumerators.
static const char* const operatorNames[16] = {"+", "-", "*", "/", "\\", "&", "|", "^",
                                              "==", "!=", ">", "<", ">=", "<=", ">>", "<<"};

// The plug-in computes in place over a copy of the left operand; the type
// it leaves in resultType says what the bytes now hold.
static Value PluginOperate(int slot, const Value& left, const Value& right)
{
    // With equal types the right operand's bytes are used as they are; otherwise the left type's
    // ConvertIn makes them from the right value and its type number.
    TypeHandlerTable* table = PluginTypeOf(left.type).table;
    alignas(8) unsigned char operand[64];
    const void* converted;
    if (right.type == left.type) {
        converted = right.raw;
    } else {
        PluginCall call;
        converted = table->ConvertIn(DataOf(right), right.type);
    }
    // The operator gets a copy of its own, so right stays unchanged whatever the handler does with
    // its operand. The type's valueSize must fit the 64 bytes of operand.
    memcpy(operand, converted, (size_t)table->valueSize);
    Value result = left;
    // Cleared to a number that is no type, so a handler that sets no result type is caught below
    // instead of passing with the type of an earlier operation.
    table->resultType = -1;
    {
        PluginCall call;
        table->operators[slot](result.raw, operand);
    }
    int type = table->resultType;
    // An int result, such as that of a comparison, lies in the first four bytes of raw and has to
    // be moved to i, where the rest of the code reads ints. Another plug-in type is accepted too;
    // a double or string result is refused.
    if (type == HSPVAR_INT) {
        memcpy(&result.i, result.raw, sizeof result.i);
        result.type = HSPVAR_INT;
    } else if (FindPluginType(type)) {
        result.type = type;
    } else {
        Fail(std::string("operator ") + operatorNames[slot] + " left no valid result type (" + std::to_string(type) + ")");
    }
    return result;
}

static int32_t IntOperate(int slot, int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++, so sums, differences and products are formed unsigned
    // and wrap: 2147483647 + 1 gives -2147483648.
    uint32_t ua = (uint32_t)a, ub = (uint32_t)b;
    switch (slot) {
    case OP_ADD: return (int32_t)(ua + ub);
    case OP_SUB: return (int32_t)(ua - ub);
    case OP_MUL: return (int32_t)(ua * ub);
    case OP_DIV:
    case OP_MOD:
        if (b == 0)
            Fail("division by zero");
        // This quotient does not fit an int, and the division instruction traps on x86. The
        // wrapped quotient and the remainder 0 are given without dividing.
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
    // The shift is on the unsigned value, so zeros come in from the left: -1 >> 1 is 2147483647.
    // The count is taken modulo 32, because C++ leaves larger shifts undefined; a count of 33
    // shifts by 1.
    case OP_SHR: return (int32_t)(ua >> (ub & 31));
    default: return (int32_t)(ua << (ub & 31));
    }
}

static Value DoubleOperate(int slot, double a, double b)
{
    switch (slot) {
    case OP_ADD: return DoubleValue(a + b);
    case OP_SUB: return DoubleValue(a - b);
    case OP_MUL: return DoubleValue(a * b);
    case OP_DIV: return DoubleValue(a / b);
    case OP_MOD: return DoubleValue(fmod(a, b));
    case OP_EQ: return IntValue(a == b);
    case OP_NE: return IntValue(a != b);
    case OP_GT: return IntValue(a > b);
    case OP_LT: return IntValue(a < b);
    case OP_GE: return IntValue(a >= b);
    case OP_LE: return IntValue(a <= b);
    }
    Fail(std::string("operator ") + operatorNames[slot] + " is not defined for doubles");
}

static Value StringOperate(int slot, const std::string& a, const std::string& b)
{
    switch (slot) {
    case OP_ADD: return StringValue(a + b);
    case OP_EQ: return IntValue(a == b);
    case OP_NE: return IntValue(a != b);
    }
    Fail(std::string("operator ") + operatorNames[slot] + " is not defined for strings");
}

// The left operand's type decides; the right one is converted to it.
static Value Operate(int slot, const Value& left, const Value& right)
{
    if (FindPluginType(left.type))
        return PluginOperate(slot, left, right);
    // The order of operands therefore matters: 1 + 2.5 truncates the right side and gives 3, while
    // 2.5 + 1 gives 3.5. A string on the left turns the right side into text.
    Value r = Coerce(right, left.type);
    switch (left.type) {
    case HSPVAR_INT: return IntValue(IntOperate(slot, left.i, r.i));
    case HSPVAR_DOUBLE: return DoubleOperate(slot, left.d, r.d);
    default: return StringOperate(slot, left.s, r.s);
    }
}

// Variables.

static Variable& Lookup(const std::string& name)
{
    // find is used rather than operator[], which would create the variable that is merely being
    // read.
    auto it = variables.find(name);
    if (it == variables.end())
        Fail("variable " + name + " is used before it is given a value");
    return it->second;
}

static void Release(Variable& var)
{
    // Variables of the runtime's own types have no record and need nothing. Clearing the pointer
    // at the end makes a second call harmless.
    if (var.record == nullptr)
        return;
    {
        PluginCall call;
        // The plug-in frees its storage while the record still exists, and the block ends the
        // record check before the record is deleted.
        PluginTypeOf(var.type).table->FreeStorage(var.record);
    }
    DeleteVarRecord(var.record);
    var.record = nullptr;
}

static int64_t ElementCount(const int32_t dims[4])
{
    // A length of 0 means the dimension is absent and is passed over: {3, 4, 0, 0} counts 12
    // elements.
    int64_t count = 1;
    for (int k = 0; k < 4; k++)
        if (dims[k] != 0)
            count *= dims[k];
    return count;
}

static Value Zero(int type)
{
    return type == HSPVAR_INT ? IntValue(0) : type == HSPVAR_DOUBLE ? DoubleValue(0) : StringValue("");
}

// A fresh variable of the type, storage by the type's own handler.
static void Create(Variable& var, int type, const int32_t dims[4])
{
    // This must come before the type is changed, since Release finds the FreeStorage handler
    // through the old type.
    Release(var);
    var.type = type;
    var.values.clear();
    memcpy(var.dims, dims, sizeof var.dims);
    if (FindPluginType(type) == nullptr) {
        if (type != HSPVAR_INT && type != HSPVAR_DOUBLE && type != HSPVAR_STR)
            Fail("no value type has the number " + std::to_string(type));
        // The first length is raised to at least 1, so an array dimensioned with 0 still has
        // element 0.
        if (var.dims[0] < 1)
            var.dims[0] = 1;
        int64_t count = ElementCount(var.dims);
        if (count < 1 || count > (1 << 24))
            Fail("array size out of range");
        var.values.assign((size_t)count, Zero(type));
        return;
    }
    VarRecord* record = NewVarRecord();
    // AllocStorage receives just the record, so type and lengths have to be in place before the
    // call.
    record->varType = (int16_t)type;
    record->storageMode = STORAGE_NONE;
    record->dimLength1 = dims[0];
    record->dimLength2 = dims[1];
    record->dimLength3 = dims[2];
    record->dimLength4 = dims[3];
    // Stored before the plug-in is called, so that if AllocStorage throws, ReleaseAll still finds
    // the record and disposes of it.
    var.record = record;
    PluginCall call;
    // The null second argument asks for new storage; Store passes the record itself there when it
    // grows a variable whose elements are to be kept.
    PluginTypeOf(type).table->AllocStorage(record, nullptr);
}

static void Dimensions(const Variable& var, int32_t dims[4])
{
    // For a plug-in variable the record holds the valid lengths: Store grows dimLength1 there and
    // leaves var.dims as it was.
    if (var.record == nullptr) {
        memcpy(dims, var.dims, 4 * sizeof dims[0]);
        return;
    }
    dims[0] = var.record->dimLength1;
    dims[1] = var.record->dimLength2;
    dims[2] = var.record->dimLength3;
    dims[3] = var.record->dimLength4;
}

// Element position of an index list. Dimensions are the non-zero lengths,
// as the storage handler counts them. An index past the end of a
// one-dimensional variable sets *beyond (an assignment grows it there).
static int64_t Flatten(const Variable& var, const std::vector<int32_t>& index, bool* beyond)
{
    int32_t all[4], dims[4];
    Dimensions(var, all);
    // Packs the lengths that are present to the front of dims. The first one stays even when it is
    // 0, and then counts as 1, so a variable has at least one dimension.
    int used = 0;
    for (int k = 0; k < 4; k++)
        if (all[k] != 0 || k == 0)
            dims[used++] = all[k] < 1 && k == 0 ? 1 : all[k];
    *beyond = false;
    // Fewer indexes than dimensions are allowed, the missing ones counting as 0; an empty list
    // means element 0.
    if ((int)index.size() > used)
        Fail("variable " + var.name + " has " + std::to_string(used) + " dimension(s)");
    // The first index varies fastest. With lengths 3 and 4, index (2, 1) gives 2 + 1 * 3 = 5.
    int64_t flat = 0, stride = 1;
    for (size_t k = 0; k < index.size(); k++) {
        if (index[k] < 0)
            Fail("negative index into " + var.name);
        if (index[k] >= dims[k]) {
            // With a single dimension, growth leaves the positions of existing elements alone.
            // With more, a longer first dimension would change the stride and move them, so this
            // is an error.
            if (k == 0 && used == 1)
                *beyond = true;
            else
                Fail("index out of range for " + var.name);
        }
        flat += index[k] * stride;
        stride *= dims[k];
    }
    return flat;
}

static void* ElementOf(Variable& var, int64_t flat)
{
    // The handler is given only the record and learns the element from this field. It is written
    // before PluginCall starts, so the record check does not take the host's own write for the
    // plug-in's.
    var.record->elementIndex = (int32_t)flat;
    PluginCall call;
    return PluginTypeOf(var.type).table->ElementPtr(var.record);
}

static Value Read(const std::string& name, const std::vector<int32_t>& index)
{
    Variable& var = Lookup(name);
    bool beyond;
    int64_t flat = Flatten(var, index, &beyond);
    // Unlike an assignment, a read does not grow the variable.
    if (beyond)
        Fail("index out of range for " + name);
    if (var.record == nullptr)
        return var.values[(size_t)flat];
    return FromPointer(var.type, ElementOf(var, flat));
}

// The runtime's assignment: a value of another type re-creates the
// variable when it lands in element 0, and is refused anywhere else; an
// index past the end of a one-dimensional variable grows it, keeping what
// it holds.
static void Store(const std::string& name, const std::vector<int32_t>& index, const Value& v)
{
    Variable& var = variables[name];
    var.name = name;
    bool beyond = false;
    // A variable that operator[] has just created is zeroed, and type 0 marks it as never given a
    // value. It has no storage yet, so Flatten must wait until Create has run.
    bool fresh = var.type == 0;
    int64_t flat = fresh ? 0 : Flatten(var, index, &beyond);
    // With a holding ten ints, a = 1.5 makes it a double variable of one element and the other
    // nine are lost; a(3) = 1.5 fails instead.
    if (fresh || (var.type != v.type && flat == 0 && !beyond)) {
        const int32_t one[4] = {1, 0, 0, 0};
        Create(var, v.type, one);
        // The position is worked out again for the new variable. A first assignment a(4) = 7
        // creates one element, finds 4 beyond it and grows the variable to five below.
        flat = Flatten(var, index, &beyond);
    } else if (var.type != v.type) {
        Fail("type mismatch: " + name + " holds another type");
    }
    if (beyond) {
        if (var.record == nullptr) {
            var.dims[0] = index[0] + 1;
            // The elements between the old end and the new one become 0 or the empty string.
            var.values.resize((size_t)var.dims[0], Zero(var.type));
        } else {
            var.record->dimLength1 = index[0] + 1;
            PluginCall call;
            PluginTypeOf(var.type).table->AllocStorage(var.record, var.record);
        }
    }
    if (var.record == nullptr) {
        var.values[(size_t)flat] = v;
        return;
    }
    // The address is fetched after any growth, since AllocStorage may have moved the elements.
    void* destination = ElementOf(var, flat);
    PluginCall call;
    PluginTypeOf(var.type).table->Assign(var.record, destination, v.raw);
}

// Expressions.

static Value Expression();

static std::vector<int32_t> IndexList()
{
    std::vector<int32_t> index;
    Expect('(');
    for (;;) {
        // Indexes go through the int conversion, so a(2.9) is a(2). At least one is required: with
        // a() the expression itself fails.
        index.push_back(Coerce(Expression(), HSPVAR_INT).i);
        if (!IsMark(Current(), ','))
            break;
        AdvanceToken();
    }
    Expect(')');
    return index;
}

static Value CallPlugin(const Command& command)
{
    AdvanceToken();  // the plug-in starts on the token after the name
    // A number that is no type. A handler that returns a value without setting its type is then
    // stopped in FromPointer.
    int type = -12345;
    const void* p;
    {
        PluginCall call;
        // The handler moves the cursor itself through the argument services, so parsing goes on
        // from wherever it stopped.
        p = command.handler(&type, command.id);
    }
    return FromPointer(type, p);
}

static Value Builtin(const std::string& name)
{
    AdvanceToken();
    Expect('(');
    Value result;
    // A bare variable name is answered from the variable's type without reading its value.
    // Otherwise a string variable would be taken for a type name by the branch below. The look one
    // token ahead stays in range because a name is not the last token of a line.
    if (name == "vartype" && Current().cls == TK_NAME && IsMark(line->tokens[position + 1], ')') &&
        variables.count(Current().text)) {
        result = IntValue(variables[Current().text].type);
        AdvanceToken();
    } else {
        Value v = Expression();
        if (name == "int") {
            result = Coerce(v, HSPVAR_INT);
        } else if (name == "double") {
            result = Coerce(v, HSPVAR_DOUBLE);
        } else if (name == "str") {
            result = StringValue(TextOf(v));
        } else if (v.type != HSPVAR_STR) {
            // A value that is not a string gives its own type number; a string is looked up as the
            // name of a type.
            result = IntValue(v.type);
        } else {
            int type = TypeByName(v.s);
            if (type == 0)
                Fail("no value type is named \"" + v.s + "\"");
            result = IntValue(type);
        }
    }
    Expect(')');
    return result;
}

static Value Primary()
{
    // Reads one operand and leaves the cursor just after it. Names are tried as a built-in
    // function, then a plug-in command, then a variable.
    const Token t = Current();
    switch (t.cls) {
    case TK_INT:
        AdvanceToken();
        return IntValue(t.value);
    case TK_DOUBLE:
        AdvanceToken();
        return DoubleValue(t.number);
    case TK_STRING:
        AdvanceToken();
        return StringValue(t.text);
    case TK_NAME: {
        static const std::set<std::string> builtins = {"int", "double", "str", "vartype"};
        if (builtins.count(t.text))
            return Builtin(t.text);
        auto command = commands.find(t.text);
        if (command != commands.end())
            return CallPlugin(command->second);
        // Called for its error alone, so an unknown name is reported as such before anything in
        // its index list is evaluated.
        Lookup(t.text);
        AdvanceToken();
        std::vector<int32_t> index;
        if (IsMark(Current(), '('))
            index = IndexList();
        return Read(t.text, index);
    }
    case TK_MARK:
        if (t.value == '(') {
            AdvanceToken();
            Value v = Expression();
            Expect(')');
            return v;
        }
        if (t.value == '-') {
            AdvanceToken();
            const Token& n = Current();
            if (n.cls == TK_INT) {  // a negative literal, -0.0 included
                AdvanceToken();
                // Negated as unsigned, so INT32_MIN wraps to itself instead of overflowing.
                return IntValue((int32_t)(0u - (uint32_t)n.value));
            }
            if (n.cls == TK_DOUBLE) {
                AdvanceToken();
                // Negating keeps the sign of zero, which 0 - 0.0 would lose.
                return DoubleValue(-n.number);
            }
            // The operand is a Primary, so minus binds tighter than any operator between two
            // values: -a * b is (-a) * b.
            Value v = Primary();
            if (v.type == HSPVAR_INT)
                return IntValue((int32_t)(0u - (uint32_t)v.i));
            if (v.type == HSPVAR_DOUBLE)
                return DoubleValue(-v.d);
            Fail("unary minus takes an int or a double");
        }
        break;
    default:
        break;
    }
    Fail("a value is expected here");
}

static Value Binary(int level)
{
    // Levels run from 0, the loosest, to 4, and beyond them stand single operands. In 1 + 2 * 3,
    // level 3 reads 1, meets + and asks level 4 for the right side; that consumes 2 * 3, and the
    // sum is 7.
    if (level > 4)
        return Primary();
    Value left = Binary(level + 1);
    for (;;) {
        const Token& t = Current();
        int slot = -1;
        for (const auto& op : operatorTable)
            if (op.level == level && IsMark(t, op.mark))
                slot = op.slot;
        if (slot < 0)
            return left;
        AdvanceToken();
        // The right side is read one level tighter, which makes operators of equal level group
        // from the left: 10 - 2 - 3 is 8 - 3. Both sides are evaluated even if the left one
        // settles the result.
        Value right = Binary(level + 1);
        left = Operate(slot, left, right);
    }
}

static Value Expression() { return Binary(0); }

// Argument services: the plug-in's view of the argument list.

// -1: a value, the last; 0: a value, more follow; 1: an omitted argument;
// 2: no argument left.
int ReadArgument(VarRecord** cell)
{
    // Static, because the plug-in uses the record and its data after this function returns. Both
    // hold one argument and are overwritten by the next.
    static VarRecord record;
    static Value value;
    const Token& t = Current();
    // The closing mark is not consumed, so asking again gives 2 again. For the arguments (1, 2)
    // the results are 0, -1, 2; for (, 2) they are 1, -1, 2.
    if (t.cls == TK_END || IsMark(t, ')'))
        return 2;
    if (IsMark(t, ',')) {
        AdvanceToken();
        return 1;
    }
    // Evaluated into a local first: the expression may call a plug-in function whose own arguments
    // pass through this function and overwrite the statics.
    Value v = Expression();
    memset(value.raw, 0xEE, sizeof value.raw);  // an earlier argument's bytes do not survive
    value = v;
    memset(&record, 0, sizeof record);
    record.varType = (int16_t)value.type;
    record.storageMode = 0;
    record.dimLength1 = 1;
    record.byteSize = DataSize(value);
    // The data must point into the static copy; v is gone once this function returns.
    record.data = const_cast<void*>(DataOf(value));
    *cell = &record;
    if (IsMark(Current(), ',')) {
        AdvanceToken();
        return 0;
    }
    return -1;
}

// The default stands both for an omitted argument and for none left, and the plug-in cannot tell
// the two apart. A comma after the argument is consumed, so the next call starts on the next one.
double ReadDoubleArgument(double defaultValue)
{
    const Token& t = Current();
    if (t.cls == TK_END || IsMark(t, ')'))
        return defaultValue;
    if (IsMark(t, ',')) {
        AdvanceToken();
        return defaultValue;
    }
    Value v = Expression();
    // Coerce would quietly turn a string into a number, so strings are refused before it is
    // called.
    if (v.type == HSPVAR_STR)
        throw ScriptError{HSPERR_TYPE_MISMATCH, "the runtime's parameter check"};
    double d = Coerce(v, HSPVAR_DOUBLE).d;
    if (IsMark(Current(), ','))
        AdvanceToken();
    return d;
}

// Statements.

static void ExpectEnd()
{
    if (Current().cls != TK_END)
        Fail("end of statement expected");
    // After a ':' this moves to the next statement; at the end of the line the cursor stays, which
    // is how RunScript knows the line is done.
    AdvanceToken();
}

static void Dim(int fixedType)
{
    AdvanceToken();
    if (Current().cls != TK_NAME)
        Fail("a variable name is expected");
    std::string name = Current().text;
    AdvanceToken();
    Expect(',');
    int type = fixedType;
    // A fixedType of 0 means the statement names the type itself, as in dimtype v, type, length.
    // For dim a, 3, 4 the lengths become {3, 4, 0, 0}.
    if (type == 0) {
        type = Coerce(Expression(), HSPVAR_INT).i;
        Expect(',');
    }
    int32_t dims[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; k++) {
        dims[k] = Coerce(Expression(), HSPVAR_INT).i;
        if (!IsMark(Current(), ','))
            break;
        AdvanceToken();
    }
    // The variable is touched only after all lengths are read, so they may use its old value, and
    // an error in them leaves it as it was.
    Variable& var = variables[name];
    var.name = name;
    Create(var, type, dims);
}

static void Statement()
{
    const Token t = Current();
    // An empty statement is allowed, for instance between two colons.
    if (t.cls == TK_END) {
        AdvanceToken();
        return;
    }
    if (t.cls != TK_NAME)
        Fail("a statement is expected");
    if (t.text == "mes") {
        AdvanceToken();
        std::string text = Current().cls == TK_END ? "" : TextOf(Expression());
        printf("%s\n", text.c_str());
    } else if (t.text == "dimtype") {
        Dim(0);
    } else if (t.text == "dim") {
        Dim(HSPVAR_INT);
    } else if (t.text == "end") {
        throw EndOfScript{};
    } else if (commands.count(t.text)) {
        Fail(t.text + " is a function: use its value");
    } else {
        AdvanceToken();
        // Index expressions are evaluated before the right-hand side, and Store may create or grow
        // the variable only after both.
        std::vector<int32_t> index;
        if (IsMark(Current(), '('))
            index = IndexList();
        Expect('=');
        Store(t.text, index, Expression());
    }
    ExpectEnd();
}

// Reading the script: includes, conditionals and the plug-in's header.

static std::string Directory(const std::string& path)
{
    // A bare file name gives ".", and a file in the root directory gives "", which still works
    // since callers add a slash and a name.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

static std::string ExecutableDirectory()
{
    char buffer[4096];
    // readlink does not terminate the text, so one byte is kept free for the zero added below. On
    // failure the current directory is used.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    buffer[n] = '\0';
    return Directory(buffer);
}

// "_hsp3cmdinit@4" is the Windows spelling of the entry hsp3cmdinit.
static std::string Undecorate(std::string entry)
{
    if (!entry.empty() && entry[0] == '_')
        entry.erase(0, 1);
    size_t at = entry.find('@');
    if (at != std::string::npos)
        entry.erase(at);
    return entry;
}

// "cxnum.dll" is the library libcxnum.so beside this program.
static std::string LibraryPath(const std::string& dll)
{
    // A path from the options replaces the header's library name in every #regcmd.
    if (!options.pluginPath.empty())
        return options.pluginPath;
    std::string stem = dll;
    size_t dot = stem.rfind('.');
    if (dot != std::string::npos)
        stem.erase(dot);
    return ExecutableDirectory() + "/lib" + stem + ".so";
}

static void LoadPlugin(const std::string& entry, const std::string& dll, int typeCount)
{
    std::string path = LibraryPath(dll);
    // RTLD_NOW resolves all functions at loading, so a missing symbol is reported here and not in
    // the middle of a script. The library stays loaded, because type tables, commands and the
    // terminate handlers point into it.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        Fail("cannot load " + dll + " as " + path + ": " + dlerror());
    typedef void (*Entry)(PluginTypeInfo*);
    Entry init = (Entry)dlsym(library, Undecorate(entry).c_str());
    if (init == nullptr)
        Fail(path + " has no entry " + Undecorate(entry));
    PluginTypeInfo* info = NewPluginTypeInfo();
    // The count before the call is subtracted afterwards, so types of plug-ins loaded earlier do
    // not enter the comparison with the header.
    int before = RegisteredTypeCount();
    {
        PluginCall call;
        init(info);
    }
    if (RegisteredTypeCount() - before != typeCount)
        Fail(dll + " registered " + std::to_string(RegisteredTypeCount() - before) + " value types, the header says " +
             std::to_string(typeCount));
    // Read after the entry has run, because that is when the plug-in fills in its handlers.
    lastHandler = info->functionHandler;
    terminateHandlers.push_back(info->terminateHandler);
}

// Names #define has set, across every file the script includes.
static std::set<std::string> definedNames;

// One entry an open #ifndef or #ifdef: whether its lines are skipped, the
// enclosing conditions' skipping included.
typedef std::vector<bool> Conditions;

// The last entry is enough, since each one already includes the skipping of those around it.
static bool Skipping(const Conditions& conditions) { return !conditions.empty() && conditions.back(); }

static void Directive(const Line& l, Conditions& conditions, int depth);
static std::string FindInclude(const std::string& from, const std::string& name);

static void ReadFile(const std::string& path, int depth)
{
    std::ifstream in(path);
    if (!in)
        throw HostError{"cannot open " + path};
    // Stops a file that includes itself without a guard. The script is at depth 0.
    if (depth > 16)
        throw HostError{path + ": includes nest too deep"};
    // Local to the file, so a condition has to be closed in the file that opened it.
    Conditions conditions;
    std::string text;
    for (int number = 1; std::getline(in, text); number++) {
        where = path + ":" + std::to_string(number);
        Line l{path, number, Tokenize(text)};
        const Token& first = l.tokens[0];
        if (first.cls == TK_NAME && first.text[0] == '#') {
            // Directives are carried out while reading, even in skipped parts so that nesting is
            // followed. An included file's lines therefore land ahead of those after the #include.
            // A line of just the end token is dropped.
            line = &l;
            position = 0;
            Directive(l, conditions, depth);
        } else if (!Skipping(conditions) && l.tokens.size() > 1) {
            lines.push_back(std::move(l));
        }
    }
    if (!conditions.empty())
        throw HostError{path + ": #endif missing"};
}

static void Directive(const Line& l, Conditions& conditions, int depth)
{
    const std::string& name = l.tokens[0].text;
    bool skipping = Skipping(conditions);
    // Fetches the k-th token of the directive and fails unless it is there and of the class
    // wanted.
    auto word = [&](size_t k, TokenClass cls) -> const Token& {
        if (k >= l.tokens.size() || l.tokens[k].cls != cls)
            Fail(name + ": malformed directive");
        return l.tokens[k];
    };
    if (name == "#ifndef" || name == "#ifdef") {
        bool set = definedNames.count(word(1, TK_NAME).text) > 0;
        // For #ifndef of a name already set, both sides are true and the lines are skipped; for
        // #ifdef of the same name they differ and the lines are read.
        conditions.push_back(skipping || set == (name == "#ifndef"));
    } else if (name == "#endif") {
        if (conditions.empty())
            Fail("#endif without #ifndef");
        conditions.pop_back();
    } else if (skipping) {
        // Placed after the conditionals, which must be counted even in skipped text, or an inner
        // #endif would close the outer condition.
        return;
    } else if (name == "#define") {
        // Just the name is recorded, for #ifdef and #ifndef; a value after it is not used.
        definedNames.insert(word(1, TK_NAME).text);
    } else if (name == "#include") {
        ReadFile(FindInclude(l.file, word(1, TK_STRING).text), depth + 1);
    } else if (name == "#regcmd") {
        std::string entry = word(1, TK_STRING).text;
        word(2, TK_MARK);
        std::string dll = word(3, TK_STRING).text;
        word(4, TK_MARK);
        LoadPlugin(entry, dll, word(5, TK_INT).value);
    } else if (name == "#cmd") {
        if (lastHandler == nullptr)
            Fail("#cmd before #regcmd");
        // Bound to the handler of the latest #regcmd. A second #cmd of the same name replaces the
        // first.
        commands[word(1, TK_NAME).text] = Command{l.tokens[1].text, word(2, TK_INT).value, lastHandler};
    } else {
        Fail("unknown directive " + name);
    }
}

// A script header the script names in #include is looked for beside the
// script, then beside this program.
static std::string FindInclude(const std::string& from, const std::string& name)
{
    std::string beside = Directory(from) + "/" + name;
    if (access(beside.c_str(), R_OK) == 0)
        return beside;
    // Returned without a test; if the file is not there either, ReadFile reports that it cannot
    // open it.
    return ExecutableDirectory() + "/" + name;
}

static const char* Describe(int error)
{
    static const struct {
        int number;
        const char* text;
    } errors[] = {{3, "illegal value"},          {4, "unsupported operator"}, {5, "argument missing"},
                  {6, "type mismatch"},          {21, "unsupported function"}, {32, "parenthesis missing"}};
    for (const auto& e : errors)
        if (e.number == error)
            return e.text;
    return "script error";
}

static void ReleaseAll()
{
    for (auto& [name, var] : variables)
        Release(var);
}

int RunScript(const std::string& path, const Options& given)
{
    // Exit status: 0 for a clean run, 1 for a script error, 2 for a host failure, 3 for memory
    // left over.
    options = given;
    InitServices();
    where = path;
    int status = 0;
    try {
        ReadFile(path, 0);
        for (const Line& l : lines) {
            line = &l;
            position = 0;
            where = l.file + ":" + std::to_string(l.number);
            // position was set directly and not through AdvanceToken, so the first token has to be
            // published here.
            SetCurrentToken(Current());
            while (position + 1 < l.tokens.size() || Current().cls != TK_END)
                Statement();
        }
    } catch (const EndOfScript&) {
    } catch (HSPERROR error) {
        // The plug-in can raise an error by throwing its number itself, caught here, or a service
        // it calls raises a ScriptError, caught below. The message names which way it came.
        fprintf(stderr, "%s: error %d (thrown HSPERROR): %s\n", where.c_str(), (int)error, Describe(error));
        status = 1;
    } catch (const ScriptError& error) {
        fprintf(stderr, "%s: error %d (%s): %s\n", where.c_str(), error.number, error.mechanism, Describe(error.number));
        status = 1;
    } catch (const HostError& error) {
        fprintf(stderr, "%s: %s\n", where.c_str(), error.message.c_str());
        status = 2;
    }
    fflush(stdout);
    try {
        // The order matters: variables are freed through the plug-ins' handlers, so this precedes
        // the terminate handlers, and the records go last. A failure here gives 2, whatever the
        // script's own status was.
        ReleaseAll();
        for (TerminateHandler terminate : terminateHandlers)
            terminate(0);
        ReleaseRecords();
    } catch (const HostError& error) {
        fprintf(stderr, "%s: at exit: %s\n", path.c_str(), error.message.c_str());
        return 2;
    }
    if (options.stats)
        fprintf(stderr, "memory: %lld blocks allocated, %lld live\n", (long long)BlocksAllocated(),
                (long long)LiveBlocks());
    // Tested only after a run without errors, so that leftover blocks do not hide the status of an
    // earlier failure.
    if (status == 0 && LiveBlocks() != 0) {
        fprintf(stderr, "%s: %lld memory blocks were never freed\n", path.c_str(), (long long)LiveBlocks());
        return 3;
    }
    return status;
}
