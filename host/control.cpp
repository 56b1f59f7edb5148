// control.cpp: running the instructions compile.cpp makes: the run loop,
// repeat's frames and cnt, gosub and return, and the jumps of if, while,
// do and for.
//
//   repeat 3 : s += cnt : loop    ; the frame counts cnt 0, 1, 2
//
// As in the runtime, repeat keeps a frame at run time that loop, break,
// continue and cnt use, while while, do and for are the jumps fixed when
// the script is read.
#include "host.h"

namespace {

struct RepeatFrame {
    int body, end;
    int32_t cnt, remaining;
    bool endless;
};
struct ReturnFrame {
    size_t pc;
    size_t repeats;
};
std::vector<RepeatFrame> frames;
std::vector<ReturnFrame> returns;
size_t pc;

// The runtime keeps 32 levels of repeat; cxhost keeps gosub to the same
// order of depth, so a runaway recursion is error 9 and not a crash.
const size_t maxRepeat = 32, maxGosub = 256;

}  // namespace

void Run()
{
    pc = 0;
    while (pc < code.size()) {
        const Instr& in = code[pc++];
        currentLine = in.line;
        tok = &program[(size_t)in.token];
        in.run(in);
    }
}

int32_t Cnt() { return frames.empty() ? 0 : frames.back().cnt; }

// The runtime reads a condition as an int parameter: an int, or a double
// cut toward zero.
void RunIf(const Instr& in)
{
    int32_t holds = IntOf(Expression());
    if (!AtStatementEnd(*tok))
        Fail("if: the condition does not end before '" + (tok->cls == TK_MARK ? MarkText(tok->value) : tok->text) + "'");
    if (holds == 0)
        pc = (size_t)in.target;
}

void RunJump(const Instr& in) { pc = (size_t)in.target; }

// repeat count, start: no count or a negative one runs without end; 0
// skips the body.
void RunRepeat(const Instr& in)
{
    int32_t count = IntParameter(-1);
    int32_t start = IntParameter(0);
    EndStatement("repeat");
    if (count == 0) {
        pc = (size_t)in.target;
        return;
    }
    if (frames.size() >= maxRepeat)
        RuntimeError(9, "repeat inside " + std::to_string(maxRepeat) + " others");
    frames.push_back(RepeatFrame{(int)pc, in.target, start, count, count < 0});
}

static bool NextTurn(RepeatFrame& f)
{
    f.cnt = (int32_t)((uint32_t)f.cnt + 1);
    return f.endless || --f.remaining > 0;
}

void RunLoop(const Instr&)
{
    if (frames.empty())
        RuntimeError(11, "loop without repeat");
    if (NextTurn(frames.back()))
        pc = (size_t)frames.back().body;
    else
        frames.pop_back();
}

void RunBreak(const Instr&)
{
    if (frames.empty())
        RuntimeError(11, "break without repeat");
    pc = (size_t)frames.back().end;
    frames.pop_back();
}

void RunContinue(const Instr&)
{
    if (frames.empty())
        RuntimeError(11, "continue without repeat");
    if (NextTurn(frames.back())) {
        pc = (size_t)frames.back().body;
    } else {
        pc = (size_t)frames.back().end;
        frames.pop_back();
    }
}

void RunGoto(const Instr& in) { pc = (size_t)in.target; }

void RunGosub(const Instr& in)
{
    if (returns.size() >= maxGosub)
        RuntimeError(9, "gosub inside " + std::to_string(maxGosub) + " others");
    returns.push_back(ReturnFrame{pc, frames.size()});
    pc = (size_t)in.target;
}

// A return from inside a repeat of the subroutine leaves that repeat too.
void RunReturn(const Instr&)
{
    if (returns.empty())
        RuntimeError(10, "return without gosub");
    pc = returns.back().pc;
    if (frames.size() > returns.back().repeats)
        frames.resize(returns.back().repeats);
    returns.pop_back();
}

void RunEnd(const Instr&) { pc = code.size(); }

// The header's while and until test "(condition) = 0", so the condition
// is compared as its own type with the int 0.
static bool ConditionFails()
{
    Value c = AtStatementEnd(*tok) ? IntValue(1) : Expression();
    EndStatement("the condition");
    return IntOf(Operate(OP_EQ, c, IntValue(0))) != 0;
}

void RunWhile(const Instr& in)
{
    if (ConditionFails())
        pc = (size_t)in.target;
}

void RunUntil(const Instr& in)
{
    if (ConditionFails())
        pc = (size_t)in.target;
}

static Variable& ForVariable(const ForInfo& f) { return variables[(size_t)f.variable]; }

static Value ForValue(int start, int32_t byDefault)
{
    if (start < 0)
        return IntValue(byDefault);
    tok = &program[(size_t)start];
    return Expression();
}

void RunForInit(const Instr& in)
{
    const ForInfo& f = forInfos[(size_t)in.aux];
    StoreElement(ForVariable(f), Index{}, ForValue(f.start, 0));
}

// The header's exgoto: a step of 0 or more ends the loop when v >= end, a
// negative one when v <= end. It compares ints.
void RunForTest(const Instr& in)
{
    const ForInfo& f = forInfos[(size_t)in.aux];
    Variable& v = ForVariable(f);
    int32_t step = IntOf(ForValue(f.step, 1));
    int32_t end = IntOf(ForValue(f.end, 0));
    if (v.type != HSPVAR_INT)
        RuntimeError(6, "for counts with an int variable; " + v.name + " holds a " + TypeName(v.type));
    int32_t now = v.ints[0];
    if (step >= 0 ? now >= end : now <= end)
        pc = (size_t)in.target;
}

void RunNext(const Instr& in)
{
    const ForInfo& f = forInfos[(size_t)in.aux];
    OperateOnElement(ForVariable(f), Index{}, OP_ADD, ForValue(f.step, 1));
    pc = (size_t)in.target;
}
