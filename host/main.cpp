// main.cpp: cxhost's command line.
//
//   cxhost [--plugin LIBRARY] [--stats] [--mechanism] SCRIPT
//
// Runs SCRIPT; the plug-in is the library its #regcmd line names, looked for
// beside cxhost, unless --plugin names one. --stats reports the memory and
// calls at the end; --mechanism names how each error was raised. Exit status: 0 a clean run, 1 a
// script error, 2 something cxhost does not run, a fault in the script's
// text, or the plug-in's misuse of the runtime's records, 3 memory left
// unfreed, 64 a usage error.
#include <stdio.h>
#include <string.h>

#include "host.h"

int main(int argc, char** argv)
{
    Options options{};
    const char* script = nullptr;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--plugin") == 0 && i + 1 < argc)
            options.pluginPath = argv[++i];
        else if (strcmp(argv[i], "--stats") == 0)
            options.stats = true;
        else if (strcmp(argv[i], "--mechanism") == 0)
            options.mechanism = true;
        else if (argv[i][0] != '-' && script == nullptr)
            script = argv[i];
        else
            script = nullptr, i = argc;
    }
    if (script == nullptr) {
        fprintf(stderr, "usage: cxhost [--plugin LIBRARY] [--stats] [--mechanism] SCRIPT\n");
        return 64;
    }
    return RunScript(script, options);
}
