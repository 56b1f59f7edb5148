// main.cpp: cxhost's command line.
//
//   cxhost [--plugin LIBRARY] [--stats] [--mechanism] SCRIPT
//   cxhost --check [--plugin LIBRARY] [--stats] [--mechanism] SCRIPT...
//
// Runs SCRIPT; the plug-in is the library its #regcmd line names, looked for
// beside cxhost, unless --plugin names one. --stats reports the memory and
// calls at the end; --mechanism names how each error was raised. Exit status: 0 a clean run, 1 a
// script error, 2 something cxhost does not run, a fault in the script's
// text, or the plug-in's misuse of the runtime's records, 3 memory left
// unfreed, 64 a usage error. --check runs each SCRIPT and holds its output
// against its "; ->" and "; error:" comments (check.cpp): exit status 0
// when every comment holds, 1 when one does not.
#include <stdio.h>
#include <string.h>

#include "host.h"

int main(int argc, char** argv)
{
    Options options{};
    bool check = false;
    std::vector<std::string> scripts;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--plugin") == 0 && i + 1 < argc)
            options.pluginPath = argv[++i];
        else if (strcmp(argv[i], "--stats") == 0)
            options.stats = true;
        else if (strcmp(argv[i], "--mechanism") == 0)
            options.mechanism = true;
        else if (strcmp(argv[i], "--check") == 0)
            check = true;
        else if (argv[i][0] != '-')
            scripts.push_back(argv[i]);
        else
            scripts.clear(), i = argc;
    }
    if (scripts.empty() || (!check && scripts.size() > 1)) {
        fprintf(stderr, "usage: cxhost [--plugin LIBRARY] [--stats] [--mechanism] SCRIPT\n"
                        "       cxhost --check [--plugin LIBRARY] [--stats] [--mechanism] SCRIPT...\n");
        return 64;
    }
    return check ? CheckScripts(scripts, options) : RunScript(scripts[0], options);
}
