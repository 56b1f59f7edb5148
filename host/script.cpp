// script.cpp: one script from its text to cxhost's exit status. Reading
// carries out the directives and loads the plug-in; the statements are
// built into instructions and run; an error ends the script with its file
// and line, and everything is released through the plug-in's handlers.
//
//   RunScript("examples/mandelbrot.hsp", options)   // 0: ran to its end
//
// A script error (exit 1) prints "file:line: error N: meaning: detail";
// with --mechanism, "error N (how)", how being "thrown HSPERROR" or
// "RaiseError" for the plug-in's two ways and "runtime" for the runtime's
// own errors, which the tests of the plug-in's errors tell apart. Running
// out of memory, or past a limit of limits.h, is a refusal (exit 2): the
// runtime's number for its own exhaustion is not known here.
#include <pthread.h>
#include <stdio.h>

#include <exception>

#include "host.h"

std::vector<std::string> sourceFiles;
std::vector<SourceLine> sourceLines;
std::vector<Token> program;
std::vector<Instr> code;
std::vector<Variable> variables;
std::vector<Command> commands;
int currentLine = -1;
const Token* tok;
const char* runFault;

void Fail(const std::string& what) { throw HostError{what}; }

void PluginFault(const std::string& what) { throw HostError{what, true}; }

void RuntimeError(int number, const std::string& detail) { throw ScriptError{number, "runtime", detail}; }

std::string Where(int line)
{
    if (line < 0 || line >= (int)sourceLines.size())
        return "";
    const SourceLine& l = sourceLines[(size_t)line];
    return sourceFiles[(size_t)l.file] + ":" + std::to_string(l.number);
}

namespace {

// The runtime's meaning of each error number a script meets here.
const char* Describe(int error)
{
    static const struct {
        int number;
        const char* text;
    } errors[] = {
        {2, "syntax error"},
        {3, "illegal parameter value"},
        {4, "error in an expression"},
        {5, "a parameter that cannot be omitted"},
        {6, "type mismatch"},
        {7, "invalid array index"},
        {8, "no valid label"},
        {9, "subroutines or loops nested too deep"},
        {10, "return outside a subroutine"},
        {11, "loop outside repeat"},
        {16, "too many parameters"},
        {19, "division by zero"},
        {21, "unsupported function"},
        {32, "invalid function parameters"},
    };
    for (const auto& e : errors)
        if (e.number == error)
            return e.text;
    return "script error";
}

FILE* messages;

void Report(int error, const char* mechanism, const std::string& detail, const Options& options)
{
    std::string how = options.mechanism ? std::string(" (") + mechanism + ")" : "";
    fprintf(messages, "%s: error %d%s: %s%s%s\n", Where(currentLine).c_str(), error, how.c_str(), Describe(error),
            detail.empty() ? "" : ": ", detail.c_str());
    fputs(CallTrace().c_str(), messages);
}

void Refuse(const std::string& path, const std::string& message)
{
    std::string where = Where(currentLine);
    fprintf(messages, "%s: %s\n", where.empty() ? path.c_str() : where.c_str(), message.c_str());
    fputs(CallTrace().c_str(), messages);
}

// What a run leaves is dropped before the next, so that one process can
// run many scripts (the fuzz target does).
void Forget()
{
    sourceFiles = {};
    sourceLines = {};
    program = {};
    code = {};
    variables = {};
    commands = {};
    currentLine = -1;
    tok = nullptr;
}

int RunHere(const std::string& path, const Options& options)
{
    Forget();
    ResetRandom();
    InitServices();
    storageCounts = StorageCounts{};
    int status = 0;
    try {
        // Metered from reading to the end of the run; the report and the
        // release after it are cxhost's, whatever the script left.
        StartMetering();
        try {
            ReadScript(path, options.pluginPath);
            Compile();
            InitVariables();
            Run();
            CheckRecords();  // a stray write the calls' own checks could not see
        } catch (...) {
            StopMetering();
            throw;
        }
        StopMetering();
    } catch (HSPERROR error) {
        Report((int)error, "thrown HSPERROR", "", options);
        status = 1;
    } catch (const ScriptError& error) {
        Report(error.number, error.mechanism, error.detail, options);
        status = 1;
    } catch (const HostError& error) {
        Refuse(path, error.message);
        if (error.pluginFault)
            runFault = "the plug-in broke the runtime's contract";
        status = 2;
    } catch (const MemoryLimitReached&) {
        Refuse(path, "out of memory: the script would hold more than " + std::to_string(runLimits.memoryBytes) +
                         " bytes, cxhost's memory limit");
        status = 2;
    } catch (const StepLimitReached&) {
        Refuse(path, "the script ran past the step limit of this run, " + std::to_string(runLimits.steps) +
                         " steps (a statement, 4 KiB allocated or 1,024 pixels drawn each)");
        status = 2;
    } catch (const std::bad_alloc&) {
        Refuse(path, "out of memory: the system refused an allocation");
        status = 2;
    } catch (const std::exception& error) {
        Refuse(path, std::string("cxhost failed: ") + error.what());
        runFault = "cxhost threw an exception it does not expect";
        status = 2;
    }
    fflush(stdout);
    StorageCounts counts = storageCounts;
    int64_t calls = CallsMade();
    try {
        ReleaseCalls();
        ReleaseVariables();
        ReleasePicture();
        TerminatePlugins();
        CheckRecords();
        ReleaseRecords();
    } catch (const HostError& error) {
        fprintf(messages, "%s: at exit: %s\n", path.c_str(), error.message.c_str());
        runFault = "the plug-in broke the runtime's contract";
        Forget();
        return 2;
    }
    Forget();
    // The calls' storage as it stood when the script ended, before its
    // open calls were unwound.
    if (options.stats) {
        fprintf(messages, "memory: %lld blocks allocated, %lld live, at most %lld live at once\n",
                (long long)BlocksAllocated(), (long long)LiveBlocks(), (long long)MostLiveBlocks());
        fprintf(messages, "stack: %zu bytes at the deepest check, of %zu\n", StackUsed(),
                runLimits.stackBytes - stackReserveBytes);
        fprintf(messages,
                "calls: %lld; locals: %lld given storage, %lld released; var and array parameters: %lld records of "
                "the caller's storage, %lld released\n",
                (long long)calls, (long long)counts.localsGiven, (long long)counts.localsReleased,
                (long long)counts.borrowedMade, (long long)counts.borrowedFreed);
    }
    if (status == 0 && LiveBlocks() != 0) {
        fprintf(messages, "%s: %lld memory blocks were never freed\n", path.c_str(), (long long)LiveBlocks());
        return 3;
    }
    return status;
}

struct Job {
    const std::string* path;
    const Options* options;
    int status;
};

void* RunJob(void* job)
{
    Job& j = *(Job*)job;
    j.status = RunHere(*j.path, *j.options);
    return nullptr;
}

}  // namespace

// The script runs on a thread of cxhost's own, whose stack is the one the
// run's frames are measured against.
int RunScript(const std::string& path, const Options& options)
{
    messages = options.messages ? options.messages : stderr;
    runFault = nullptr;
    Job job{&path, &options, 2};
    pthread_attr_t attributes;
    pthread_t thread;
    bool made = false;
    if (pthread_attr_init(&attributes) == 0) {
        made = pthread_attr_setstacksize(&attributes, runLimits.stackBytes) == 0 &&
               pthread_create(&thread, &attributes, RunJob, &job) == 0;
        pthread_attr_destroy(&attributes);
    }
    if (!made) {
        fprintf(messages, "%s: cannot make the script's stack of %zu bytes\n", path.c_str(), runLimits.stackBytes);
        return 2;
    }
    pthread_join(thread, nullptr);
    return job.status;
}
