// side_by_side.cpp: the program of side_by_side.h: its arguments, the
// timing, and the table.
//
//   side_by_side before=LIB now=LIB [before-math=LIB now-math=LIB] [peer=LIB]
//                [before-name=c938caa now-name=main] [rounds=5] [best=7] [us=1000] [only=op.,call.16]
//                [raw=FILE | merge=FILE,FILE,...]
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
// Several runs: raw=FILE keeps a run's best timings, and merge=FILE,FILE,...
// prints the table of several runs' rounds together, with the range of the
// runs' own medians beside it. A process has its own placement of code and
// data, which can move one function's ratio by more than its rounds do, so
// bench/run.sh makes three runs and merges them.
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
struct _iobuf;
typedef _iobuf FILE;
__declspec(dllimport) FILE* __cdecl fopen(const char* path, const char* mode);
__declspec(dllimport) int __cdecl fclose(FILE* file);
__declspec(dllimport) int __cdecl fprintf(FILE* file, const char* format, ...);
__declspec(dllimport) char* __cdecl fgets(char* line, int size, FILE* file);
__declspec(dllimport) double __cdecl strtod(const char* text, char** end);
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
#include <stdlib.h>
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

enum { MAX_ROWS = 192, MAX_ROUNDS = 31, MAX_BEST = 99, MAX_RUNS = 9, MAX_SAMPLES = MAX_ROUNDS * MAX_RUNS };

Row rows[MAX_ROWS];
int rowCount;

struct Options {
    const char* path[2] = {nullptr, nullptr};
    const char* math[2] = {nullptr, nullptr};
    const char* name[2] = {"before", "now"};
    const char* peer = nullptr;
    const char* only = nullptr;
    const char* raw = nullptr;
    const char* merge = nullptr;
    const char* tsv = nullptr;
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
        {"side=", &o->side},           {"raw=", &o->raw},             {"merge=", &o->merge},
        {"tsv=", &o->tsv},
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
               "       [raw=FILE | merge=FILE,...] [tsv=FILE] [count=KEY side=before|now|peer|floor calls=N]\n");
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

// The row's contenders, in order, into list: their number.
int Contenders(const Row& row, int* list)
{
    int k = 0;
    for (int c = 0; c < CONTENDERS; c++)
        if (row.loop[c])
            list[k++] = c;
    return k;
}

// The contenders as a mask, bit c for contender c.
int ContenderMask(const Row& row)
{
    int mask = 0;
    for (int c = 0; c < CONTENDERS; c++)
        mask |= row.loop[c] ? 1 << c : 0;
    return mask;
}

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
    int list[CONTENDERS], k = Contenders(row, list);
    for (int j = 0; j < k; j++)
        Time(row, list[j], INPUTS);  // first calls: pages, lazy binding, caches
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

// Scratch arrays are static: the Windows harness links no stack probe.
double Median(const double* values, int n)
{
    static double v[MAX_SAMPLES];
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
    static double r[MAX_SAMPLES];
    Spread s = {0, 0, 0};
    for (int i = 0; i < n; i++) {
        r[i] = top[i] / bottom[i];
        s.low = i == 0 || r[i] < s.low ? r[i] : s.low;
        s.high = i == 0 || r[i] > s.high ? r[i] : s.high;
    }
    s.median = Median(r, n);
    return s;
}

// A row's best timing of each contender in every round, ns per call; the
// rounds of several runs one after another.
double best[MAX_ROWS][CONTENDERS][MAX_SAMPLES];
bool measured[MAX_ROWS], sameBits[MAX_ROWS];
unsigned long callsPerTiming[MAX_ROWS];
int samples;                  // rounds in best
int runs;                     // the runs they come from
int runStart[MAX_RUNS + 1];   // run k's rounds: runStart[k] to runStart[k + 1]

// The runs' own medians of a row's ratio top / bottom: their lowest and highest.
Spread RunRatios(const double* top, const double* bottom)
{
    Spread s = {0, 0, 0};
    for (int k = 0; k < runs; k++) {
        int from = runStart[k], n = runStart[k + 1] - from;
        double m = Ratios(top + from, bottom + from, n).median;
        s.low = k == 0 || m < s.low ? m : s.low;
        s.high = k == 0 || m > s.high ? m : s.high;
    }
    return s;
}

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
    samples = (int)o.rounds;
    runs = 1;
    runStart[1] = samples;
    int selected = 0;
    for (int i = 0; i < rowCount; i++)
        selected += Selected(rows[i], o.only);
    int done = 0;
    for (int i = 0; i < rowCount; i++) {
        if (!Selected(rows[i], o.only))
            continue;
        measured[i] = true;
        CheckBits(i);
        callsPerTiming[i] = Calibrate(rows[i], (double)o.us * 1e3);
        Progress("calibrated row", ++done, selected);
    }
    int rounds = (int)o.rounds;
    for (int r = 0; r < rounds; r++) {
        for (int i = 0; i < rowCount; i++) {
            const Row& row = rows[i];
            if (!measured[i])
                continue;
            int list[CONTENDERS], k = Contenders(row, list);
            for (int j = 0; j < k; j++)
                best[i][list[j]][r] = 1e300;
            for (int t = 0; t < (int)o.best; t++) {
                for (int j = 0; j < k; j++) {
                    int c = list[(j + t + r) % k];
                    double ns = Time(row, c, callsPerTiming[i]) / (double)callsPerTiming[i];
                    if (ns < best[i][c][r])
                        best[i][c][r] = ns;
                }
            }
        }
        Progress("round", r + 1, rounds);
    }
}

// ---- several runs ----------------------------------------------------------------

// "KEY BITS CONTENDER-MASK ROUNDS" and the bests, contender by contender.
bool WriteRaw(const char* path)
{
    FILE* f = fopen(path, "w");
    if (f == nullptr) {
        printf("side_by_side: cannot write %s\n", path);
        return false;
    }
    for (int i = 0; i < rowCount; i++) {
        if (!measured[i])
            continue;
        int list[CONTENDERS], k = Contenders(rows[i], list);
        fprintf(f, "%s %d %d %d", rows[i].key, (int)sameBits[i], ContenderMask(rows[i]), samples);
        for (int j = 0; j < k; j++)
            for (int r = 0; r < samples; r++)
                fprintf(f, " %.4f", best[i][list[j]][r]);
        fprintf(f, "\n");
    }
    fclose(f);
    return true;
}

const Row* FindRow(const char* key);

bool ReadRaw(const char* path)
{
    FILE* f = fopen(path, "r");
    if (f == nullptr) {
        printf("side_by_side: cannot read %s\n", path);
        return false;
    }
    static char line[65536];
    int rounds = -1;
    while (fgets(line, sizeof line, f)) {
        char* p = line;
        while (*p && *p != ' ')
            p++;
        if (*p == '\0')
            continue;
        *p++ = '\0';
        const Row* row = FindRow(line);
        double head[3];
        for (double& h : head)
            h = strtod(p, &p);
        int mask = (int)head[1], n = (int)head[2];
        if (row == nullptr || mask != ContenderMask(*row) || n < 1 || (rounds >= 0 && n != rounds) ||
            samples + n > MAX_SAMPLES) {
            printf("side_by_side: %s: a row that does not fit (%s)\n", path, line);
            fclose(f);
            return false;
        }
        rounds = n;
        int i = row->index;
        sameBits[i] = (measured[i] ? sameBits[i] : true) && head[0] != 0;
        measured[i] = true;
        int list[CONTENDERS], k = Contenders(*row, list);
        for (int j = 0; j < k; j++)
            for (int r = 0; r < n; r++)
                best[i][list[j]][samples + r] = strtod(p, &p);
    }
    fclose(f);
    if (rounds < 0) {
        printf("side_by_side: %s holds no rows\n", path);
        return false;
    }
    samples += rounds;
    runStart[++runs] = samples;
    return true;
}

bool Merge(const char* files)
{
    static char list[4096];
    size_t n = strlen(files);
    if (n >= sizeof list)
        return false;
    memcpy(list, files, n + 1);
    samples = runs = 0;
    for (char* p = list; *p;) {
        char* end = p;
        while (*end && *end != ',')
            end++;
        bool last = *end == '\0';
        *end = '\0';
        if (runs == MAX_RUNS) {
            printf("side_by_side: at most %d runs\n", MAX_RUNS);
            return false;
        }
        if (!ReadRaw(p))
            return false;
        p = last ? end : end + 1;
    }
    return runs > 0;
}

// ---- the table ----------------------------------------------------------------

const char* const groupTitles[ROW_GROUPS] = {
    ("Operators: the type's sixteen slots (the left operand copied, the slot called), then * and / on\n"
     "their careful paths (now/ord.: now against the slot's ordinary row)"),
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
void RunCells(Spread s) { printf(" %5.3f-%5.3f", s.low, s.high); }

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

// The goals read the ordinary rows; an operator's careful rows are timed
// beside its ordinary row, not against the earlier build.
bool Judged(const Row& row)
{
    if (row.group == GROUP_OPERATORS && row.ordinary >= 0)
        return false;
#if defined(_WIN32)
    return row.note == NOTE_NONE;
#else
    return row.note != NOTE_EXCEPTION;
#endif
}

// The column now/ord.: where the group has rows timed beside an ordinary one.
bool Beside(int group) { return group == GROUP_PATHS || group == GROUP_OPERATORS; }

void PrintTable(const Options& o)
{
    int rounds = samples;
    printf("\nSide by side, %s, %d-bit: before = %s (%s), now = %s (%s)\n", platform,
           (int)sizeof(void*) * 8, o.name[0], o.path[0], o.name[1], o.path[1]);
    if (runs > 1)
        printf("%d runs (processes) of %d round%s each, %d rounds in all", runs, runStart[1],
               runStart[1] == 1 ? "" : "s", rounds);
    else
        printf("%d round%s", rounds, rounds == 1 ? "" : "s");
    printf("; in each round, for every row the best of %d\n"
           "timings of each build, the builds alternating one timing at a time; a timing about %lu us.\n"
           "ns per call: the median over rounds of a build's best. Ratios: the median of the rounds'\n"
           "ratios, (lowest-highest round)%s.\n"
           "bits: = when both builds gave the same result bits on the row's inputs.\n",
           (int)o.best, o.us, runs > 1 ? ", then the lowest and highest of the runs' own medians" : "");
    for (int g = 0; g < ROW_GROUPS; g++) {
        bool any = false;
        for (int i = 0; i < rowCount; i++)
            any = any || (rows[i].group == g && measured[i]);
        if (!any)
            continue;
        // a function's counterpart and floor (Linux): columns where a row of the group has them
        bool math = false;
        for (int i = 0; i < rowCount; i++)
            math = math || (rows[i].group == g && g != GROUP_TEXT && (rows[i].loop[PEER] || rows[i].loop[FLOOR]));
        printf("\n%s\n\n", groupTitles[g]);
        printf("%-19s %-22s %-29s %9s %9s %21s", "key", "row", "inputs", "before ns", "now ns",
               "now/before          ");
        if (runs > 1)
            printf(" %11s", "runs      ");
        if (g == GROUP_TEXT)
            printf(" %9s %8s %21s", "peer ns", "bef/peer", "now/peer           ");
        if (g == GROUP_TEXT && runs > 1)
            printf(" %11s", "runs      ");
        if (Beside(g))
            printf(" %8s", "now/ord.");
        if (math)
            printf(" %9s %21s %9s %9s", "C ns", "now/C               ", "floor ns", "now/floor");
        printf(" %4s\n", "bits");
        for (int i = 0; i < rowCount; i++) {
            const Row& row = rows[i];
            if (row.group != g || !measured[i])
                continue;
            printf("%-19s %-22s %-29s", row.key, row.name, row.inputs);
            Ns(Median(best[i][0], rounds));
            Ns(Median(best[i][1], rounds));
            RatioCells(Ratios(best[i][1], best[i][0], rounds));
            if (runs > 1)
                RunCells(RunRatios(best[i][1], best[i][0]));
            if (g == GROUP_TEXT && row.loop[2]) {
                Ns(Median(best[i][2], rounds));
                printf(" %8.3f", Ratios(best[i][0], best[i][2], rounds).median);
                RatioCells(Ratios(best[i][1], best[i][2], rounds));
                if (runs > 1)
                    RunCells(RunRatios(best[i][1], best[i][2]));
            }
            if (Beside(g)) {
                double ordinary = row.ordinary >= 0 && measured[row.ordinary]
                                      ? Median(best[row.ordinary][1], rounds)
                                      : 0;
                if (ordinary > 0)
                    printf(" %8.2f", Median(best[i][1], rounds) / ordinary);
                else
                    printf(" %8s", "-");
            }
            if (math && row.loop[PEER]) {
                Ns(Median(best[i][PEER], rounds));
                RatioCells(Ratios(best[i][NOW], best[i][PEER], rounds));
            } else if (math) {
                printf(" %9s %21s", "-", "-");
            }
            if (math && row.loop[FLOOR]) {
                Ns(Median(best[i][FLOOR], rounds));
                printf(" %9.3f", Ratios(best[i][NOW], best[i][FLOOR], rounds).median);
            } else if (math) {
                printf(" %9s %9s", "-", "-");
            }
            printf(" %4s%s\n", sameBits[i] ? "=" : "DIFF", NoteText(row.note));
        }
    }

    bool floors = false;
    for (int i = 0; i < rowCount; i++)
        floors = floors || (measured[i] && rows[i].floor);
    if (floors) {
        printf("\nFloors: the real-function calls of now's formula, a call (averaged over the row's inputs),\n"
               "replayed on the same arguments through the same C library, independent of each other\n\n");
        for (int i = 0; i < rowCount; i++)
            if (measured[i] && rows[i].floor)
                printf("%-19s %s\n", rows[i].key, rows[i].floor);
    }

    // How far the ratios spread over the rows the goals read.
    int n = 0, lowRow = -1, highRow = -1, lowRound = -1, highRound = -1;
    double low = 0, high = 0, roundLow = 0, roundHigh = 0;
    for (int i = 0; i < rowCount; i++) {
        if (!measured[i] || !Judged(rows[i]))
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

// The table's numbers, a line a row, tab-separated, for bench/tables.py:
// key group name inputs before-ns now-ns now/before low high runs-low runs-high
// peer-ns now/peer floor-ns now/floor now/ordinary bits floor-calls, "-" for none.
bool WriteTsv(const char* path)
{
    FILE* f = fopen(path, "w");
    if (f == nullptr) {
        printf("side_by_side: cannot write %s\n", path);
        return false;
    }
    int rounds = samples;
    for (int i = 0; i < rowCount; i++) {
        const Row& row = rows[i];
        if (!measured[i])
            continue;
        Spread r = Ratios(best[i][NOW], best[i][BEFORE], rounds), k = RunRatios(best[i][NOW], best[i][BEFORE]);
        fprintf(f, "%s\t%d\t%s\t%s\t%.2f\t%.2f\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f", row.key, (int)row.group, row.name,
                row.inputs, Median(best[i][BEFORE], rounds), Median(best[i][NOW], rounds), r.median, r.low, r.high,
                k.low, k.high);
        if (row.loop[PEER])
            fprintf(f, "\t%.2f\t%.4f", Median(best[i][PEER], rounds), Ratios(best[i][NOW], best[i][PEER], rounds).median);
        else
            fprintf(f, "\t-\t-");
        if (row.loop[FLOOR])
            fprintf(f, "\t%.2f\t%.4f", Median(best[i][FLOOR], rounds), Ratios(best[i][NOW], best[i][FLOOR], rounds).median);
        else
            fprintf(f, "\t-\t-");
        if (row.group == GROUP_PATHS && row.ordinary >= 0 && measured[row.ordinary])
            fprintf(f, "\t%.4f", Median(best[i][NOW], rounds) / Median(best[row.ordinary][NOW], rounds));
        else
            fprintf(f, "\t-");
        fprintf(f, "\t%s\t%s\n", sameBits[i] ? "=" : "DIFF", row.floor ? row.floor : "-");
    }
    fclose(f);
    return true;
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
    const char* const names[CONTENDERS] = {"before", "now", "peer", "floor"};
    int side = -1;
    for (int c = 0; c < CONTENDERS; c++)
        side = strcmp(o.side, names[c]) == 0 ? c : side;
    if (row == nullptr || side < 0 || row->loop[side] == nullptr || o.calls == 0) {
        printf("side_by_side: count=KEY side=before|now|peer|floor calls=N: no such row, side or count\n");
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
    if (o.merge) {
        if (!Merge(o.merge))
            return 1;
    } else {
        Measure(o);
        if (o.raw && !WriteRaw(o.raw))
            return 1;
    }
    PrintTable(o);
    if (o.tsv && !WriteTsv(o.tsv))
        return 1;
    // On the wide and careful paths an earlier build may well differ: they
    // exist because the plain formula lost the result there.
    int differ = 0;
    for (int i = 0; i < rowCount; i++)
        differ += measured[i] && !sameBits[i] && rows[i].group != GROUP_PATHS && rows[i].ordinary < 0;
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
