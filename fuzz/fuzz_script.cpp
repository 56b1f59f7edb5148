// fuzz_script: any text as a script, read and run by cxhost's own files
// (the reader, the statements, the expressions and builtins, the services
// and records), with the plug-in linked in and reached only through its
// entry and the handlers it installs, as cxhost reaches it.
//
//   build/fuzz/fuzz/fuzz_script fuzz/corpus/script -dict=fuzz/script.dict -max_total_time=60
//
// Properties: every input ends in a clean run, a script error or a refusal,
// never in a crash, an abort, a sanitizer's report, a leak or a hang; never
// with the plug-in's blocks left unfreed (exit status 3), nor with a fault
// that is not the script's (the plug-in breaking the runtime's contract,
// an exception cxhost does not expect). Each input runs within a budget of
// steps, memory and stack, so that endless loops end, large data is
// refused early and deep nesting meets its bound soon; the script is
// "script.hsp", beside which only the script header "cxnum.as" is found,
// and bmpsave writes nothing.
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/host.h"

// Small enough that an input stays quick (a step being a statement, 4 KiB
// allocated or 1,024 pixels drawn), large enough for the examples' first
// turns of their loops. The stack is a sixteenth of cxhost's: the nesting
// that reaches its bound is short, so that an input that nests past it
// shows at once whether the bound holds everywhere the frames pile up.
enum { SCRIPT_STEPS = 2000 };
const int64_t scriptMemoryBytes = int64_t(4) << 20;
const size_t scriptStackBytes = size_t(4) << 20;

static std::string script, header;
static FILE* nowhere;

[[noreturn]] static void Violation(const char* what, int status)
{
    fprintf(stderr, "property violated: %s (exit status %d%s%s)\n", what, status, runFault ? ": " : "",
            runFault ? runFault : "");
    abort();
}

static std::string Name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The script under its own name and the header beside it; nothing else.
static bool FromMemory(const std::string& path, bool, size_t limit, SourceFile* out)
{
    const std::string* text;
    if (path == "script.hsp" || path == "./script.hsp")
        text = &script;
    else if (path == "./cxnum.as")
        text = &header;
    else
        return false;
    out->identity = Name(path);
    out->tooLong = text->size() > limit;
    out->text = out->tooLong ? std::string() : *text;
    return true;
}

// The library the header names, linked in: any other is not there.
static PluginEntry Linked(const std::string& path, const std::string& entry, std::string* error)
{
    if (Name(path) != "libcxnum.so") {
        *error = path + ": no such library";
        return nullptr;
    }
    if (entry != "hsp3cmdinit") {
        *error = "it has no entry " + entry;
        return nullptr;
    }
    return hsp3cmdinit;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::ifstream in(CXNUM_HEADER, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    header = text.str();
    if (header.empty()) {
        fprintf(stderr, "fuzz_script: cannot read %s\n", CXNUM_HEADER);
        exit(1);
    }
    // mes writes to standard output, reports go to their own stream: both
    // nowhere, while libFuzzer and the sanitizers keep standard error.
    nowhere = fopen("/dev/null", "w");
    if (nowhere == nullptr || freopen("/dev/null", "w", stdout) == nullptr)
        exit(1);
    readSource = FromMemory;
    findEntry = Linked;
    writeFiles = false;
    runLimits = RunLimits{scriptMemoryBytes, SCRIPT_STEPS, scriptStackBytes};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    script.assign((const char*)data, size);
    Options options{};
    options.messages = nowhere;
    int status = RunScript("script.hsp", options);
    if (status < 0 || status > 2)
        Violation("a run ends in a clean run, a script error or a refusal", status);
    if (runFault != nullptr)
        Violation("a run ends on the script's own fault", status);
    return 0;
}
