// variables.cpp: the script's variables and arrays. The runtime's own
// types keep their elements here; a plug-in type's storage belongs to the
// plug-in, reached only through its storage handlers and its VarRecord.
//
//   dim a, 2 : a(4) = 1      ; a one-dimensional array grows to 5 elements
//   z = cx_make(1, 2)        ; a variable takes the type of what lands in element 0
//
// An index is checked, and a grown length computed in 64 bits, before any
// storage changes: an index the array cannot reach is error 7, with the
// script's data as it was.
//
// A var or array parameter is a view: its elements are its target's. A
// plug-in type's element is reached through the view's own record, which
// describes the target's storage (or the one element) in the storage
// mode of storage it does not own; the record is remade when the target's
// storage is, and released with FreeStorage, which must free nothing.
#include <string.h>

#include "host.h"

StorageCounts storageCounts;

namespace {

int ElementBytes(int type) { return type == HSPVAR_DOUBLE ? 8 : 4; }

void ReleaseStorage(Variable& var)
{
    var.ints.clear();
    var.doubles.clear();
    var.strings.clear();
    var.generation++;
    if (var.record == nullptr)
        return;
    PluginTypeOf(var.type).table->FreeStorage(var.record);
    CheckRecord(var.record);
    DeleteVarRecord(var.record);
    var.record = nullptr;
    if (var.local)
        storageCounts.localsReleased++;
}

// The dimension lengths in use: dimension 1, then each non-zero one, as the
// plug-in's storage handler counts them.
int Dimensions(const Variable& var, int32_t dims[4])
{
    const int32_t* all = var.dims;
    int32_t fromRecord[4];
    if (var.record != nullptr) {
        fromRecord[0] = var.record->dimLength1, fromRecord[1] = var.record->dimLength2;
        fromRecord[2] = var.record->dimLength3, fromRecord[3] = var.record->dimLength4;
        all = fromRecord;
    }
    int used = 0;
    for (int k = 0; k < 4; k++)
        if (all[k] != 0 || k == 0)
            dims[used++] = k == 0 && all[k] < 1 ? 1 : all[k];
    return used;
}

std::string Written(const Variable& var, const Index& index)
{
    std::string s = var.name + "(";
    for (int k = 0; k < index.count; k++)
        s += (k ? ", " : "") + std::to_string(index.at[k]);
    return s + ")";
}

// The element's position. An index past the end of a one-dimensional array
// sets *grow to the length it needs, for an assignment to grow it to.
int64_t Flatten(const Variable& var, const Index& index, int64_t* grow)
{
    *grow = 0;
    if (index.count == 0)  // the variable itself: element 0, which every variable has
        return 0;
    int32_t dims[4];
    int used = Dimensions(var, dims);
    if (index.count > used)
        RuntimeError(7, Written(var, index) + ": " + var.name + " has " + std::to_string(used) + " dimension(s)");
    int64_t flat = 0, stride = 1;
    for (int k = 0; k < index.count; k++) {
        int64_t at = index.at[k];
        if (at < 0)
            RuntimeError(7, Written(var, index) + ": a negative index");
        if (at >= dims[k]) {
            if (k == 0 && used == 1)
                *grow = at + 1;
            else
                RuntimeError(7, Written(var, index) + ": past the end of dimension " + std::to_string(k + 1));
        }
        flat += at * stride;
        stride *= dims[k];
    }
    return flat;
}

// The element's position; error 7 unless the element is there.
int64_t Existing(const Variable& var, const Index& index)
{
    int64_t grow;
    int64_t flat = Flatten(var, index, &grow);
    if (grow)
        RuntimeError(7, Written(var, index) + ": past the end of " + var.name);
    return flat;
}

// ElementPtr and Assign change no record; a stray write of theirs is
// found by the next check of the record, after AllocStorage or FreeStorage
// or at the end.
void* PluginElement(Variable& var, int64_t flat)
{
    var.record->elementIndex = (int32_t)flat;
    HostWrote(var.record, &var.record->elementIndex, sizeof var.record->elementIndex);
    return PluginTypeOf(var.type).table->ElementPtr(var.record);
}

// The array grown to length elements, keeping what it holds. Everything is
// checked before anything changes.
void Grow(Variable& var, const Index& index, int64_t length)
{
    var.generation++;
    if (length > INT32_MAX)
        RuntimeError(7, Written(var, index) + ": past the longest array the runtime's 32-bit lengths allow");
    if (var.record == nullptr) {
        int64_t bytes = length * ElementBytes(var.type);
        if (bytes > INT32_MAX)
            RuntimeError(7, Written(var, index) + ": the array would not fit in 32-bit sizes");
        if (bytes > maxOwnBytes)
            Fail(Written(var, index) + ": cxhost does not grow an array past " + std::to_string(maxOwnBytes) + " bytes");
        var.dims[0] = (int32_t)length;
        if (var.type == HSPVAR_INT)
            var.ints.resize((size_t)length, 0);
        else if (var.type == HSPVAR_DOUBLE)
            var.doubles.resize((size_t)length, 0.0);
        else
            var.strings.resize((size_t)length);
        return;
    }
    // The storage handler reads the new length from the record and keeps
    // the contents; if it refuses, the record keeps its old length.
    int32_t old = var.record->dimLength1;
    var.record->dimLength1 = (int32_t)length;
    HostWrote(var.record, &var.record->dimLength1, sizeof old);
    try {
        PluginTypeOf(var.type).table->AllocStorage(var.record, var.record);
    } catch (...) {
        var.record->dimLength1 = old;
        HostWrote(var.record, &var.record->dimLength1, sizeof old);
        throw;
    }
    CheckRecord(var.record);
}

void MakeIntZero(Variable& var)
{
    var.type = HSPVAR_INT;
    var.dims[0] = 1, var.dims[1] = var.dims[2] = var.dims[3] = 0;
    var.ints.assign(1, 0);
}

// The view's record released: the caller's storage stays, so FreeStorage
// of a record in this mode frees no memory.
void DropBorrowed(Variable& view)
{
    int64_t freed = BlocksFreed();
    PluginTypeOf(view.type).table->FreeStorage(view.record);
    if (BlocksFreed() != freed)
        Fail("FreeStorage of the record of " + view.name + ", which borrows the storage of " + view.target->name +
             " (storage mode " + std::to_string(STORAGE_BORROWED) +
             "), freed memory: the caller's storage is not its to free");
    CheckRecord(view.record);
    DeleteVarRecord(view.record);
    view.record = nullptr;
    storageCounts.borrowedFreed++;
}

// The view's record made to describe its target's storage as it is now:
// all of it, or the one element at; none while the target is of the
// runtime's own types, nor while a one-dimensional target is shorter than
// the element, which an assignment through the view grows it to.
void Sync(Variable& view)
{
    Variable& t = *view.target;
    if (view.type == t.type && view.generation == t.generation)
        return;
    void* data = nullptr;
    int32_t dims[4] = {0, 0, 0, 0};
    int32_t bytes = 0;
    if (t.record != nullptr) {
        data = t.record->data;
        dims[0] = t.record->dimLength1, dims[1] = t.record->dimLength2;
        dims[2] = t.record->dimLength3, dims[3] = t.record->dimLength4;
        bytes = t.record->byteSize;
        if (view.at.count) {
            int64_t grow;
            int64_t flat = Flatten(t, view.at, &grow);
            data = grow ? nullptr : PluginElement(t, flat);
            dims[0] = 1, dims[1] = dims[2] = dims[3] = 0;
            bytes = PluginTypeOf(t.type).valueSize;
        }
    }
    if (view.record != nullptr && (data == nullptr || view.type != t.type))
        DropBorrowed(view);
    view.type = t.type;
    view.generation = t.generation;
    if (data == nullptr)
        return;
    VarRecord* r = view.record;
    if (r == nullptr) {
        r = view.record = NewVarRecord();
        storageCounts.borrowedMade++;
    }
    r->varType = (int16_t)t.type;
    r->storageMode = STORAGE_BORROWED;
    r->dimLength1 = dims[0], r->dimLength2 = dims[1], r->dimLength3 = dims[2], r->dimLength4 = dims[3];
    r->byteSize = bytes;
    r->data = data;
    HostWrote(r, r, sizeof *r);
}

// The element of the target at flat, through the view's record.
void* ViewElement(Variable& view, int64_t flat) { return PluginElement(view, view.at.count ? 0 : flat); }

// The target's element the view's index names: a var parameter given an
// element always that element.
const Index& TargetIndex(const Variable& view, const Index& index) { return view.at.count ? view.at : index; }

Value ReadView(Variable& view, const Index& index)
{
    Sync(view);
    if (view.record == nullptr)
        return ReadElement(*view.target, TargetIndex(view, index));
    return FromPointer(view.type, ViewElement(view, Existing(*view.target, TargetIndex(view, index))));
}

// A value of the target's plug-in type lands through the view's record;
// one that makes the target anew or longer changes the target itself.
void StoreView(Variable& view, const Index& index, const Value& v)
{
    Sync(view);
    Variable& t = *view.target;
    const Index& at = TargetIndex(view, index);
    if (view.record != nullptr && v.type == t.type) {
        int64_t grow;
        int64_t flat = Flatten(t, at, &grow);
        if (!grow) {
            void* destination = ViewElement(view, flat);
            PluginTypeOf(t.type).table->Assign(view.record, destination, v.raw);
            return;
        }
    }
    StoreElement(t, at, v);
}

void OperateInPlace(int type, void* element, int slot, const Value& right)
{
    TypeHandlerTable* table = PluginTypeOf(type).table;
    alignas(8) unsigned char operand[64];
    PluginOperand(table, type, right, operand);
    table->resultType = -1;
    table->operators[slot](element, operand);
    if (table->resultType != type)
        PluginFault("the operator left a " + std::string(TypeName(table->resultType)) + " in a " + TypeName(type) +
             " variable");
}

}  // namespace

void MakeLocal(Variable& var)
{
    MakeIntZero(var);
    var.local = true;
}

void MakeView(Variable& view, Variable& target, const Index& at)
{
    view.target = &target;
    view.at = at;
    view.type = -1;  // nothing yet: the first Sync makes the record
    Sync(view);
}

void ReleaseVariable(Variable& var)
{
    if (var.target == nullptr)
        ReleaseStorage(var);
    else if (var.record != nullptr)
        DropBorrowed(var);
}

int TypeOf(const Variable& var) { return var.target ? var.target->type : var.type; }

void CheckElement(Variable& var, const Index& index) { Existing(var, index); }

void InitVariables()
{
    for (Variable& var : variables)
        MakeIntZero(var);
}

// A fresh variable of the type, storage by the type's own handler for a
// plug-in type.
void CreateVariable(Variable& var, int type, const int32_t dims[4])
{
    if (var.target != nullptr)
        Fail(var.name + " is a parameter: cxhost does not remake a caller's variable through it");
    const PluginType* plugin = FindPluginType(type);
    if (plugin == nullptr && type != HSPVAR_INT && type != HSPVAR_DOUBLE && type != HSPVAR_STR)
        RuntimeError(3, "no value type has the number " + std::to_string(type));
    int64_t count = 1;
    if (plugin == nullptr) {
        // Each length is below 2^31: a product past 2^31 is not multiplied
        // further, so it never leaves 64 bits.
        std::string lengths;
        for (int k = 0; k < 4; k++)
            if (dims[k] > 0) {
                if (count <= INT32_MAX)
                    count *= dims[k];
                lengths += (lengths.empty() ? "" : " x ") + std::to_string(dims[k]);
            }
        int64_t bytes = count * ElementBytes(type);
        if (count > INT32_MAX || bytes > INT32_MAX)
            RuntimeError(3, var.name + ": " + lengths + " elements do not fit in 32-bit sizes");
        if (bytes > maxOwnBytes)
            Fail(var.name + ": cxhost does not make an array of more than " + std::to_string(maxOwnBytes) + " bytes");
    }
    ReleaseStorage(var);
    var.type = type;
    memcpy(var.dims, dims, sizeof var.dims);
    if (var.dims[0] < 1)
        var.dims[0] = 1;
    if (plugin == nullptr) {
        if (type == HSPVAR_INT)
            var.ints.assign((size_t)count, 0);
        else if (type == HSPVAR_DOUBLE)
            var.doubles.assign((size_t)count, 0.0);
        else
            var.strings.assign((size_t)count, std::string());
        return;
    }
    VarRecord* record = NewVarRecord();
    record->varType = (int16_t)type;
    record->storageMode = STORAGE_NONE;
    record->dimLength1 = dims[0];
    record->dimLength2 = dims[1];
    record->dimLength3 = dims[2];
    record->dimLength4 = dims[3];
    HostWrote(record, record, sizeof *record);
    var.record = record;
    try {
        plugin->table->AllocStorage(record, nullptr);
    } catch (...) {
        // Refused: the variable is left an int 0, as it is before any value.
        var.record = nullptr;
        DeleteVarRecord(record);
        MakeIntZero(var);
        throw;
    }
    CheckRecord(record);
    if (var.local)
        storageCounts.localsGiven++;
}

Value ReadElement(Variable& var, const Index& index)
{
    if (var.target != nullptr)
        return ReadView(var, index);
    int64_t flat = Existing(var, index);
    switch (var.type) {
    case HSPVAR_INT: return IntValue(var.ints[(size_t)flat]);
    case HSPVAR_DOUBLE: return DoubleValue(var.doubles[(size_t)flat]);
    case HSPVAR_STR: return StringValue(var.strings[(size_t)flat]);
    default: return FromPointer(var.type, PluginElement(var, flat));
    }
}

// The runtime's assignment: a value of another type makes the variable anew
// when it lands in element 0, and is refused anywhere else; an index past
// the end of a one-dimensional array grows it, keeping what it holds.
void StoreElement(Variable& var, const Index& index, const Value& v)
{
    if (var.target != nullptr)
        return StoreView(var, index, v);
    int64_t grow;
    int64_t flat = Flatten(var, index, &grow);
    if (var.type != v.type) {
        if (flat != 0 || grow)
            RuntimeError(6, Written(var, index) + ": " + var.name + " holds " + TypeName(var.type) + ", not " +
                                TypeName(v.type));
        const int32_t one[4] = {1, 0, 0, 0};
        CreateVariable(var, v.type, one);
    } else if (grow) {
        Grow(var, index, grow);
    }
    switch (var.type) {
    case HSPVAR_INT: var.ints[(size_t)flat] = v.i; return;
    case HSPVAR_DOUBLE: var.doubles[(size_t)flat] = v.d; return;
    case HSPVAR_STR: var.strings[(size_t)flat] = v.s; return;
    }
    void* destination = PluginElement(var, flat);
    PluginTypeOf(var.type).table->Assign(var.record, destination, v.raw);
}

// v += x and its kin: the left operand's type decides, as in an expression.
// On a plug-in type the operator works on the element in place.
void OperateOnElement(Variable& var, const Index& index, int slot, const Value& right)
{
    if (var.target != nullptr) {
        Sync(var);
        if (var.record == nullptr)
            return OperateOnElement(*var.target, TargetIndex(var, index), slot, right);
        OperateInPlace(var.type, ViewElement(var, Existing(*var.target, TargetIndex(var, index))), slot, right);
        return;
    }
    int64_t flat = Existing(var, index);
    if (var.type == HSPVAR_STR && slot == OP_ADD) {
        AppendString(var.strings[(size_t)flat], right);
        return;
    }
    if (var.record == nullptr) {
        Value result = Operate(slot, ReadElement(var, index), right);
        StoreElement(var, index, result);
        return;
    }
    OperateInPlace(var.type, PluginElement(var, flat), slot, right);
}

// A var parameter given an element stands for that element, not an array.
int32_t LengthOf(const Variable& var)
{
    if (var.target != nullptr) {
        if (var.at.count)
            Fail("length of " + var.name + ", a var parameter given the element " + Written(*var.target, var.at) +
                 ", is not in the subset cxhost runs");
        return LengthOf(*var.target);
    }
    int32_t dims[4];
    Dimensions(var, dims);
    return dims[0];
}

void ReleaseVariables()
{
    for (Variable& var : variables)
        ReleaseStorage(var);
}
