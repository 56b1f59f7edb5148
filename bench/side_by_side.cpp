// side_by_side.cpp: the program of side_by_side.h: its arguments, the
// timing, and the table.
//
//   side_by_side before=LIB now=LIB [before-math=LIB now-math=LIB] [peer=LIB]
//                [before-name=c938caa now-name=main] [rounds=5] [best=7] [us=1000] [only=op.,call.16]
//   side_by_side before=LIB now=LIB ... count=call.16 side=now calls=100000
//
// The method. Each row is timed for the two builds in turn, one timing at a
// time (before, now, before, now, ..., the peer too where the row has one),
// a timing being one run of the row's loop over a number of calls chosen
// once per row so that it lasts about us= microseconds. A round keeps, for
// every row and build, the best of best= timings; the table gives, over
// rounds= rounds, the median of each build's best in ns per call and the
// ratio now/before of each round: its median, and its lowest and highest.
// The best of a few short timings drops those a neighbour's burst fell on;
// alternating timing by timing gives both builds the same machine; the
// rounds show how far a ratio moves. The starting build changes from one
// timing to the next and from one round to the next.
//
// count= makes calls= calls of one row's loop for one side and nothing
// else: under callgrind, two such runs with different calls= differ by
// exactly that many calls (bench/plugin_instructions.py).
#include "side_by_side.h"

#if defined(_WIN32)
extern "C" {
__declspec(dllimport) void* __stdcall LoadLibraryA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) unsigned __stdcall GetLastError();
__declspec(dllimport) int __stdcall QueryPerformanceCounter(long long* count);
__declspec(dllimport) int __stdcall QueryPerformanceFrequency(long long* frequency);
__declspec(dllimport) char* __stdcall GetCommandLineA();
__declspec(dllimport) void __stdcall ExitProcess(unsigned code);
int _fltused = 0;
}

void* OpenModule(const char* path)
{
    void* module = LoadLibraryA(path);
    if (module == nullptr)
        printf("side_by_side: cannot load %s (error %u)\n", path, GetLastError());
    return module;
}

void* ModuleSymbol(void* module, const char* name) { return GetProcAddress(module, name); }

double Seconds()
{
    static long long frequency;
    if (frequency == 0)
        QueryPerformanceFrequency(&frequency);
    long long count;
    QueryPerformanceCounter(&count);
    return (double)count / (double)frequency;
}

static void Progress(const char*, int, int) {}
static const char platform[] = "Windows, the runtime's ABI";
#else
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

void* OpenModule(const char* path)
{
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        printf("side_by_side: %s\n", dlerror());
    return module;
}

void* ModuleSymbol(void* module, const char* name) { return dlsym(module, name); }

double Seconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// On a terminal only: a log file gets the table alone.
static void Progress(const char* what, int done, int of)
{
    static const bool terminal = isatty(2);
    if (!terminal)
        return;
    fprintf(stderr, "\r%s %d of %d", what, done, of);
    if (done == of)
        fputc('\n', stderr);
}
static const char platform[] = "Linux";
#endif

namespace {

enum { MAX_ROWS = 192, MAX_ROUNDS = 31, MAX_BEST = 99 };

Row rows[MAX_ROWS];
int rowCount;

struct Options {
    const char* path[2] = {nullptr, nullptr};
    const char* math[2] = {nullptr, nullptr};
    const char* name[2] = {"before", "now"};
    const char* peer = nullptr;
    const char* only = nullptr;
    const char* count = nullptr;
    const char* side = "now";
    unsigned long calls = 0;
    unsigned long rounds = 5, best = 7, us = 1000;
};

bool ParseNumber(const char* text, unsigned long* value)
{
    unsigned long n = 0;
    if (*text == '\0')
        return false;
    for (; *text; text++) {
        if (*text < '0' || *text > '9' || n > 400000000ul)
            return false;
        n = n * 10 + (unsigned long)(*text - '0');
    }
    *value = n;
    return true;
}

bool Parse(int argc, char** argv, Options* o)
{
    struct Text {
        const char* key;
        const char** value;
    } texts[] = {
        {"before=", &o->path[0]},      {"now=", &o->path[1]},         {"before-math=", &o->math[0]},
        {"now-math=", &o->math[1]},    {"before-name=", &o->name[0]}, {"now-name=", &o->name[1]},
        {"peer=", &o->peer},           {"only=", &o->only},           {"count=", &o->count},
        {"side=", &o->side},
    };
    struct Number {
        const char* key;
        unsigned long* value;
    } numbers[] = {{"rounds=", &o->rounds}, {"best=", &o->best}, {"us=", &o->us}, {"calls=", &o->calls}};
    for (int i = 1; i < argc; i++) {
        bool known = false;
        for (const Text& t : texts) {
            size_t n = strlen(t.key);
            if (strncmp(argv[i], t.key, n) == 0) {
                *t.value = argv[i] + n;
                known = true;
            }
        }
        for (const Number& t : numbers) {
            size_t n = strlen(t.key);
            if (strncmp(argv[i], t.key, n) == 0) {
                if (!ParseNumber(argv[i] + n, t.value)) {
                    printf("side_by_side: %s is not a number\n", argv[i]);
                    return false;
                }
                known = true;
            }
        }
        if (!known) {
            printf("side_by_side: unknown argument %s\n", argv[i]);
            return false;
        }
    }
    if (!o->path[0] || !o->path[1]) {
        printf("usage: side_by_side before=LIB now=LIB [before-math=LIB now-math=LIB] [peer=LIB]\n"
               "       [before-name=NAME now-name=NAME] [rounds=5] [best=7] [us=1000] [only=KEY,...]\n"
               "       [count=KEY side=before|now|peer calls=N]\n");
        return false;
    }
    if (o->rounds < 1 || o->rounds > MAX_ROUNDS || o->best < 1 || o->best > MAX_BEST || o->us < 1) {
        printf("side_by_side: rounds 1 to %d, best 1 to %d, us at least 1\n", MAX_ROUNDS, MAX_BEST);
        return false;
    }
    return true;
}

// only=: comma-separated keys, each naming its row and the rows below it:
// call.1 is cx_abs alone, cx.gamma all four Gamma rows, op. every slot.
bool Selected(const Row& row, const char* only)
{
    if (only == nullptr)
        return true;
    for (const char* p = only; *p;) {
        const char* end = p;
        while (*end && *end != ',')
            end++;
        size_t n = (size_t)(end - p);
        if (n > 0 && strncmp(row.key, p, n) == 0 &&
            (row.key[n] == '\0' || row.key[n] == '.' || p[n - 1] == '.'))
            return true;
        p = *end ? end + 1 : end;
    }
    return false;
}

int Contenders(const Row& row) { return row.loop[2] ? 3 : 2; }

// ns for the whole timing.
double Time(const Row& row, int contender, unsigned long calls)
{
    double start = Seconds();
    row.loop[contender](row.context[contender], calls);
    return (Seconds() - start) * 1e9;
}

// Calls per timing: a multiple of INPUTS, so that a timing covers every
// input alike, for the faster build to take about targetNs.
unsigned long Calibrate(const Row& row, double targetNs)
{
    for (int c = 0; c < Contenders(row); c++)
        Time(row, c, INPUTS);  // first calls: pages, lazy binding, caches
    unsigned long calls = INPUTS;
    for (;;) {
        double t = Time(row, 0, calls), u = Time(row, 1, calls);
        if (u < t)
            t = u;
        if (t >= targetNs || calls >= (1ul << 26))
            return calls;
        double grow = t > 0 ? targetNs / t * 1.05 : 16;
        grow = grow > 16 ? 16 : grow < 1.25 ? 1.25 : grow;
        calls = ((unsigned long)((double)calls * grow) + INPUTS - 1) / INPUTS * INPUTS;
    }
}

double Median(const double* values, int n)
{
    double v[MAX_ROUNDS];
    for (int i = 0; i < n; i++) {
        double x = values[i];
        int k = i;
        for (; k > 0 && v[k - 1] > x; k--)
            v[k] = v[k - 1];
        v[k] = x;
    }
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Spread {
    double median, low, high;
};

Spread Ratios(const double* top, const double* bottom, int n)
{
    double r[MAX_ROUNDS];
    Spread s = {0, 0, 0};
    for (int i = 0; i < n; i++) {
        r[i] = top[i] / bottom[i];
        s.low = i == 0 || r[i] < s.low ? r[i] : s.low;
        s.high = i == 0 || r[i] > s.high ? r[i] : s.high;
    }
    s.median = Median(r, n);
    return s;
}

double best[MAX_ROWS][3][MAX_ROUNDS];  // ns per call
unsigned long callsPerTiming[MAX_ROWS];
bool sameBits[MAX_ROWS];

void CheckBits(int i)
{
    unsigned long long sink[2];
    for (int s = 0; s < 2; s++) {
        sideSink = 0;
        rows[i].loop[s](rows[i].context[s], 2 * INPUTS);
        sink[s] = sideSink;
    }
    sameBits[i] = sink[0] == sink[1];
}

void Measure(const Options& o)
{
    int selected = 0;
    for (int i = 0; i < rowCount; i++)
        selected += Selected(rows[i], o.only);
    int done = 0;
    for (int i = 0; i < rowCount; i++) {
        if (!Selected(rows[i], o.only))
            continue;
        CheckBits(i);
        callsPerTiming[i] = Calibrate(rows[i], (double)o.us * 1e3);
        Progress("calibrated row", ++done, selected);
    }
    int rounds = (int)o.rounds;
    for (int r = 0; r < rounds; r++) {
        for (int i = 0; i < rowCount; i++) {
            const Row& row = rows[i];
            if (!Selected(row, o.only))
                continue;
            int k = Contenders(row);
            for (int c = 0; c < k; c++)
                best[i][c][r] = 1e300;
            for (int t = 0; t < (int)o.best; t++) {
                for (int j = 0; j < k; j++) {
                    int c = (j + t + r) % k;
                    double ns = Time(row, c, callsPerTiming[i]) / (double)callsPerTiming[i];
                    if (ns < best[i][c][r])
                        best[i][c][r] = ns;
                }
            }
        }
        Progress("round", r + 1, rounds);
    }
}

// ---- the table ----------------------------------------------------------------

const char* const groupTitles[ROW_GROUPS] = {
    "Operators: the type's sixteen slots (the left operand copied, the slot called)",
    "Conversions and storage handlers",
    "Text form: ConvertOut to text, against two snprintf(\"%g\") of the parts (peer)",
    "Script calls: FunctionDispatch, the stand-in runtime's services, the result copied out",
    "cx_ functions, called directly in each build's math library",
    ("cx_ functions on their wide and careful paths (now/ord.: now against its ordinary row;\n"
     "bits differ where the earlier build's plain formula lost the result)"),
};

void Ns(double x)
{
    if (x >= 1e4)
        printf(" %9.0f", x);
    else
        printf(" %9.1f", x);
}

void RatioCells(Spread s) { printf(" %7.3f (%5.3f-%5.3f)", s.median, s.low, s.high); }

const char* NoteText(RowNote note)
{
    if (note == NOTE_EXCEPTION)
        return "  the error thrown and caught: exception machinery";
#if defined(_WIN32)
    if (note == NOTE_LIBM)
        return "  real functions are Wine's msvcrt: not judged";
#endif
    return "";
}

bool Judged(const Row& row)
{
#if defined(_WIN32)
    return row.note == NOTE_NONE;
#else
    return row.note != NOTE_EXCEPTION;
#endif
}

void PrintTable(const Options& o)
{
    int rounds = (int)o.rounds;
    printf("\nSide by side, %s, %d-bit: before = %s (%s), now = %s (%s)\n", platform,
           (int)sizeof(void*) * 8, o.name[0], o.path[0], o.name[1], o.path[1]);
    printf("%d rounds; in each, for every row the best of %d timings of each build, the builds\n"
           "alternating one timing at a time; a timing about %lu us. ns per call: the median over\n"
           "rounds of a build's best. Ratios: the median of the rounds' ratios, (lowest-highest).\n"
           "bits: = when both builds gave the same result bits on the row's inputs.\n",
           rounds, (int)o.best, o.us);
    for (int g = 0; g < ROW_GROUPS; g++) {
        bool any = false;
        for (int i = 0; i < rowCount; i++)
            any = any || (rows[i].group == g && Selected(rows[i], o.only));
        if (!any)
            continue;
        printf("\n%s\n\n", groupTitles[g]);
        printf("%-19s %-22s %-29s %9s %9s %21s", "key", "row", "inputs", "before ns", "now ns",
               "now/before          ");
        if (g == GROUP_TEXT)
            printf(" %9s %8s %21s", "peer ns", "bef/peer", "now/peer           ");
        if (g == GROUP_PATHS)
            printf(" %8s", "now/ord.");
        printf(" %4s\n", "bits");
        for (int i = 0; i < rowCount; i++) {
            const Row& row = rows[i];
            if (row.group != g || !Selected(row, o.only))
                continue;
            printf("%-19s %-22s %-29s", row.key, row.name, row.inputs);
            Ns(Median(best[i][0], rounds));
            Ns(Median(best[i][1], rounds));
            RatioCells(Ratios(best[i][1], best[i][0], rounds));
            if (g == GROUP_TEXT && row.loop[2]) {
                Ns(Median(best[i][2], rounds));
                printf(" %8.3f", Ratios(best[i][0], best[i][2], rounds).median);
                RatioCells(Ratios(best[i][1], best[i][2], rounds));
            }
            if (g == GROUP_PATHS) {
                double ordinary = row.ordinary >= 0 && Selected(rows[row.ordinary], o.only)
                                      ? Median(best[row.ordinary][1], rounds)
                                      : 0;
                if (ordinary > 0)
                    printf(" %8.2f", Median(best[i][1], rounds) / ordinary);
                else
                    printf(" %8s", "-");
            }
            printf(" %4s%s\n", sameBits[i] ? "=" : "DIFF", NoteText(row.note));
        }
    }

    // How far the ratios spread over the rows the goals read.
    int n = 0, lowRow = -1, highRow = -1, lowRound = -1, highRound = -1;
    double low = 0, high = 0, roundLow = 0, roundHigh = 0;
    for (int i = 0; i < rowCount; i++) {
        if (!Selected(rows[i], o.only) || !Judged(rows[i]))
            continue;
        Spread s = Ratios(best[i][1], best[i][0], rounds);
        if (n == 0 || s.median < low)
            low = s.median, lowRow = i;
        if (n == 0 || s.median > high)
            high = s.median, highRow = i;
        if (n == 0 || s.low < roundLow)
            roundLow = s.low, lowRound = i;
        if (n == 0 || s.high > roundHigh)
            roundHigh = s.high, highRound = i;
        n++;
    }
    if (n > 0) {
        printf("\nnow/before over %d rows (%s): medians %.3f (%s) to %.3f (%s); single rounds %.3f (%s) to %.3f (%s)\n",
               n,
#if defined(_WIN32)
               "those without a note",
#else
               "all but the thrown errors",
#endif
               low, rows[lowRow].key, high, rows[highRow].key, roundLow, rows[lowRound].key, roundHigh,
               rows[highRound].key);
    }
}

const Row* FindRow(const char* key)
{
    for (int i = 0; i < rowCount; i++)
        if (strcmp(rows[i].key, key) == 0)
            return &rows[i];
    return nullptr;
}

int Count(const Options& o)
{
    const Row* row = FindRow(o.count);
    int side = strcmp(o.side, "before") == 0 ? 0 : strcmp(o.side, "now") == 0 ? 1 : strcmp(o.side, "peer") == 0 ? 2 : -1;
    if (row == nullptr || side < 0 || row->loop[side] == nullptr || o.calls == 0) {
        printf("side_by_side: count=KEY side=before|now|peer calls=N: no such row, side or count\n");
        return 64;
    }
    row->loop[side](row->context[side], o.calls);
    printf("%s %s: %lu calls, sink %08x%08x\n", row->key, o.side, o.calls, (unsigned)(sideSink >> 32),
           (unsigned)sideSink);
    return 0;
}

int Main(int argc, char** argv)
{
    Options o;
    if (!Parse(argc, argv, &o))
        return 64;
    for (int s = 0; s < 2; s++)
        if (!InstallSide(&sides[s], o.name[s], o.path[s]))
            return 1;
    bool math = o.math[0] && o.math[1];
    for (int s = 0; math && s < 2; s++) {
        void* module = OpenModule(o.math[s]);
        MathCallsFn table = module ? (MathCallsFn)ModuleSymbol(module, CXNUM_MATH_CALLS) : nullptr;
        int count = 0;
        sides[s].math = table ? table(&count) : nullptr;
        if (sides[s].math == nullptr || count != MATH_FUNCTIONS) {
            printf("side_by_side: %s has no table of %d math calls\n", o.math[s], (int)MATH_FUNCTIONS);
            return 1;
        }
    }
    TextPeer peer = nullptr;
    if (o.peer) {
        void* module = OpenModule(o.peer);
        peer = module ? (TextPeer)ModuleSymbol(module, "cxnum_text_peer") : nullptr;
        if (peer == nullptr) {
            printf("side_by_side: %s has no cxnum_text_peer\n", o.peer);
            return 1;
        }
    }

    MakeOperands();
    AddPluginRows(peer);
#if !defined(_WIN32)
    if (math)
        AddMathRows();
#endif
    if (o.count)
        return Count(o);
    Measure(o);
    PrintTable(o);
    // On the wide and careful paths an earlier build may well differ: they
    // exist because the plain formula lost the result there.
    int differ = 0;
    for (int i = 0; i < rowCount; i++)
        differ += Selected(rows[i], o.only) && !sameBits[i] && rows[i].group != GROUP_PATHS;
    if (differ)
        printf("%d rows on ordinary inputs gave different result bits on the two builds\n", differ);
    return 0;
}

}  // namespace

Row* AddRow(RowGroup group, const char* key, const char* name, const char* inputs, RowNote note)
{
    if (rowCount == MAX_ROWS) {
        printf("side_by_side: more than %d rows\n", MAX_ROWS);
        fflush(nullptr);
        return &rows[MAX_ROWS - 1];
    }
    Row* row = &rows[rowCount];
    *row = Row{};
    row->index = rowCount++;
    row->group = group;
    row->key = key;
    row->name = name;
    row->inputs = inputs;
    row->note = note;
    row->ordinary = -1;
    return row;
}

#if defined(_WIN32)
// The harness has no C runtime start-up: the command line is split here,
// at blanks (no quoting: the run keeps its files in one folder).
extern "C" int hostmain()
{
    static char line[1024];
    static char* argv[32];
    const char* from = GetCommandLineA();
    size_t n = strlen(from);
    if (n >= sizeof line)
        n = sizeof line - 1;
    memcpy(line, from, n);
    line[n] = '\0';
    int argc = 0;
    char* p = line;
    while (*p && argc < 32) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (!*p)
            break;
        bool quoted = *p == '"';
        if (quoted)
            p++;
        argv[argc++] = p;
        while (*p && (quoted ? *p != '"' : (*p != ' ' && *p != '\t')))
            p++;
        if (*p)
            *p++ = '\0';
    }
    int code = Main(argc, argv);
    fflush(nullptr);
    ExitProcess((unsigned)code);
    return code;
}
#else
int main(int argc, char** argv) { return Main(argc, argv); }
#endif
