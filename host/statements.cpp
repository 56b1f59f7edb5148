// statements.cpp: the statement table, and the statements that are not
// control flow: mes, the array statements and assignment. control.cpp
// builds each statement by its form; a plain one runs its function, which
// reads its parameters itself.
//
//   mes "n = " + n                 ; text of any value, one line
//   dimtype z, vartype("complex"), 8
//   z(2) += cx_make(0, 1)          ; the plug-in's + on the element in place
#include <stdio.h>

#include "host.h"

namespace {

// cxhost writes the text to standard output; the runtime draws it into
// the window's picture, which bmpsave then refuses to save without it.
void Mes(const Instr&)
{
    TextDrawn();
    Value v;
    std::string text = TakeParameter(&v) ? TextOf(v) : "";
    EndStatement("mes");
    fputs(text.c_str(), stdout);
    fputc('\n', stdout);
}

// The variable of dim and its kin; control.cpp made sure it is one.
Variable& DimVariable()
{
    Variable& var = *VariableAt(*tok);
    Advance();
    if (IsMark(*tok, ','))
        Advance();
    else if (!AtStatementEnd(*tok))
        Fail("',' expected after the variable");
    return var;
}

void Lengths(int32_t dims[4], bool ownType, const char* name)
{
    for (int k = 0; k < 4; k++) {
        dims[k] = IntParameter(0);
        if (ownType && dims[k] < 0)
            RuntimeError(3, std::string(name) + ": a length of " + std::to_string(dims[k]));
    }
    EndStatement(name);
}

void Dim(const Instr&, int type, const char* name)
{
    Variable& var = DimVariable();
    int32_t dims[4];
    Lengths(dims, true, name);
    CreateVariable(var, type, dims);
}

void DimInt(const Instr& in) { Dim(in, HSPVAR_INT, "dim"); }
void DimDouble(const Instr& in) { Dim(in, HSPVAR_DOUBLE, "ddim"); }

// sdim v, size, n...: the size is each string's first buffer, which grows
// as strings are assigned; it changes nothing a script can see.
void DimString(const Instr&)
{
    Variable& var = DimVariable();
    if (IntParameter(64) < 0)
        RuntimeError(3, "sdim: a negative string size");
    int32_t dims[4];
    Lengths(dims, true, "sdim");
    CreateVariable(var, HSPVAR_STR, dims);
}

// dimtype v, type, n...: the lengths go to the type's storage handler as
// they are written; a plug-in type decides itself what it accepts.
void DimType(const Instr&)
{
    Variable& var = DimVariable();
    int type = IntParameter();
    int32_t dims[4];
    Lengths(dims, !FindPluginType(type), "dimtype");
    CreateVariable(var, type, dims);
}

const StatementEntry statements[] = {
    {"mes", FORM_PLAIN, Mes, 0},
    {"dim", FORM_PLAIN, DimInt, 1},
    {"ddim", FORM_PLAIN, DimDouble, 1},
    {"sdim", FORM_PLAIN, DimString, 1},
    {"dimtype", FORM_PLAIN, DimType, 1},
    {"randomize", FORM_PLAIN, Randomize, 0},
    {"screen", FORM_PLAIN, Screen, 0},
    {"color", FORM_PLAIN, Color, 0},
    {"pset", FORM_PLAIN, Pset, 0},
    {"boxf", FORM_PLAIN, Boxf, 0},
    {"bmpsave", FORM_PLAIN, Bmpsave, 0},
    {"redraw", FORM_PLAIN, Redraw, 0},
    {"title", FORM_PLAIN, Title, 0},
    {"wait", FORM_PLAIN, Wait, 0},
    {"await", FORM_PLAIN, Await, 0},
    {"goto", FORM_GOTO, RunGoto, 0},
    {"gosub", FORM_GOSUB, RunGosub, 0},
    {"return", FORM_RETURN, RunReturn, 0},
    {"end", FORM_NO_PARAMETERS, RunEnd, 0},
    {"stop", FORM_NO_PARAMETERS, RunEnd, 0},  // headless, nothing can happen while it waits
    {"repeat", FORM_REPEAT, RunRepeat, 0},
    {"foreach", FORM_FOREACH, RunForeach, 0},
    {"loop", FORM_LOOP, RunLoop, 0},
    {"break", FORM_NO_PARAMETERS, RunBreak, 0},
    {"continue", FORM_NO_PARAMETERS, RunContinue, 0},
    {"if", FORM_IF, RunIf, 0},
    {"else", FORM_ELSE, RunJump, 0},
    {"while", FORM_WHILE, RunWhile, 0},
    {"wend", FORM_WEND, RunJump, 0},
    {"do", FORM_DO, nullptr, 0},
    {"until", FORM_UNTIL, RunUntil, 0},
    {"for", FORM_FOR, RunForInit, 0},
    {"next", FORM_NEXT, RunNext, 0},
    {"_break", FORM_BREAK_MACRO, RunJump, 0},
    {"_continue", FORM_CONTINUE_MACRO, RunJump, 0},
};

}  // namespace

const StatementEntry* FindStatement(const std::string& name, int* index)
{
    *index = IndexByName(statements, name);
    return *index < 0 ? nullptr : &statements[*index];
}

const StatementEntry& StatementAt(int index) { return statements[index]; }

// aux: (operator slot + 1) * 2, plus 1 when a value follows; slot -1 is
// plain assignment, and ++ and -- add or take 1.
void RunAssign(const Instr& in)
{
    int slot = in.aux / 2 - 1;
    bool hasValue = in.aux & 1;
    Variable& var = *VariableAt(*tok);
    Advance();
    Index index{};
    if (IsMark(*tok, '('))
        index = IndexList(var);
    Advance();  // the operator
    Value v = hasValue ? Expression() : IntValue(1);
    if (IsMark(*tok, ','))
        Fail("several values in one assignment (a = 1, 2) are not in the subset cxhost runs");
    EndStatement("the assignment");
    if (slot < 0)
        StoreElement(var, index, v);
    else
        OperateOnElement(var, index, slot, v);
}
