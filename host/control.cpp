// control.cpp: running the instructions compile.cpp makes: the run loop,
// repeat's frames and cnt, and the jumps of if, while, do and for.
//
//   repeat 3 : s += cnt : loop    ; the frame counts cnt 0, 1, 2
//
// As in the runtime, repeat keeps a frame at run time that loop, break,
// continue and cnt use, while while, do and for are the jumps fixed when
// the script is read. gosub and the calls (calls.cpp) leave the run's
// place and come back to it.
#include "host.h"

namespace {

struct RepeatFrame {
    int body, end;
    int32_t cnt, remaining;
    bool endless;
};
std::vector<RepeatFrame> frames;
size_t pc;
size_t callerRepeats;  // the repeats open when the innermost call began, which are its caller's

// end and stop, wherever they are reached, a function's body included.
struct ScriptEnd {};

[[noreturn, gnu::noinline]] void NoRepeat(const char* name)
{
    if (frames.empty())
        RuntimeError(11, std::string(name) + " without repeat");
    Fail(std::string(name) + " with no repeat open in this call: the open repeat is the caller's, "
                             "which a call's body does not end or turn in the subset cxhost runs");
}

// The innermost repeat, which must be the running body's own: a call does
// not end or turn its caller's loop.
inline RepeatFrame& InnermostRepeat(const char* name)
{
    if (frames.size() <= callerRepeats)
        NoRepeat(name);
    return frames.back();
}

// One instruction; inline, since the run loop takes it for every statement.
inline void StepHere()
{
    Steps(1);
    const Instr& in = code[pc++];
    currentLine = in.line;
    tok = &program[(size_t)in.token];
    in.run(in);
}

}  // namespace

void Step() { StepHere(); }

RunPlace Place() { return RunPlace{pc, frames.size(), callerRepeats}; }

void Resume(const RunPlace& place)
{
    pc = place.pc;
    if (frames.size() > place.repeats)
        frames.resize(place.repeats);
    callerRepeats = place.callerRepeats;
}

void EnterBody(int body)
{
    callerRepeats = frames.size();
    pc = (size_t)body;
}

void Jump(int target) { pc = (size_t)target; }

void Run()
{
    frames = {};
    callerRepeats = 0;
    pc = 0;
    try {
        while (pc < code.size())
            StepHere();
    } catch (const ScriptEnd&) {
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

static void BeginRepeat(const Instr& in, int32_t count, int32_t start)
{
    if (count == 0) {
        pc = (size_t)in.target;
        return;
    }
    if (frames.size() >= maxRepeatDepth)
        RuntimeError(9, "repeat inside " + std::to_string(maxRepeatDepth) + " others");
    frames.push_back(RepeatFrame{(int)pc, in.target, start, count, count < 0});
}

// repeat count, start: no count or a negative one runs without end; 0
// skips the body.
void RunRepeat(const Instr& in)
{
    int32_t count = IntParameter(-1);
    int32_t start = IntParameter(0);
    EndStatement("repeat");
    BeginRepeat(in, count, start);
}

// foreach v: repeat length(v), cnt running over the indices of v's first
// dimension.
void RunForeach(const Instr& in)
{
    Variable& var = *VariableAt(*tok);
    Advance();
    EndStatement("foreach");
    BeginRepeat(in, LengthOf(var), 0);
}

static bool NextTurn(RepeatFrame& f)
{
    f.cnt = (int32_t)((uint32_t)f.cnt + 1);
    return f.endless || --f.remaining > 0;
}

void RunLoop(const Instr&)
{
    if (NextTurn(InnermostRepeat("loop")))
        pc = (size_t)frames.back().body;
    else
        frames.pop_back();
}

void RunBreak(const Instr&)
{
    pc = (size_t)InnermostRepeat("break").end;
    frames.pop_back();
}

void RunContinue(const Instr&)
{
    if (NextTurn(InnermostRepeat("continue"))) {
        pc = (size_t)frames.back().body;
    } else {
        pc = (size_t)frames.back().end;
        frames.pop_back();
    }
}

void RunGoto(const Instr& in) { pc = (size_t)in.target; }

void RunEnd(const Instr&) { throw ScriptEnd{}; }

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

static Variable& ForVariable(const ForInfo& f) { return *VariableAt(program[(size_t)f.variable]); }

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
    Value now = ReadElement(v, Index{});
    if (now.type != HSPVAR_INT)
        RuntimeError(6, "for counts with an int variable; " + v.name + " holds a " + TypeName(now.type));
    if (step >= 0 ? now.i >= end : now.i <= end)
        pc = (size_t)in.target;
}

void RunNext(const Instr& in)
{
    const ForInfo& f = forInfos[(size_t)in.aux];
    OperateOnElement(ForVariable(f), Index{}, OP_ADD, ForValue(f.step, 1));
    pc = (size_t)in.target;
}
