// loader.cpp: the plug-in, loaded at run time by the name the script
// header gives and reached only through its exports and the handlers it
// installs, as the runtime reaches it.
//
//   #regcmd "_hsp3cmdinit@4","cxnum.dll",1   ; libcxnum.so beside cxhost, one value type
//   #cmd cx_abs $01                          ; cx_abs(...) calls the handler with id 1
#include <dlfcn.h>
#include <unistd.h>

#include <unordered_map>

#include "host.h"

namespace {

FunctionHandler lastHandler;
std::vector<TerminateHandler> terminateHandlers;
std::vector<PluginEntry> started;  // entries called, once each: the plug-in keeps one state
std::unordered_map<std::string, size_t> commandIds;  // in commands

}  // namespace

std::string ExecutableDirectory()
{
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    buffer[n] = '\0';
    std::string path = buffer;
    return path.substr(0, path.rfind('/'));
}

namespace {

// "_hsp3cmdinit@4" is the Windows spelling of the entry hsp3cmdinit.
std::string Undecorate(std::string entry)
{
    if (!entry.empty() && entry[0] == '_')
        entry.erase(0, 1);
    size_t at = entry.find('@');
    if (at != std::string::npos)
        entry.erase(at);
    return entry;
}

// "cxnum.dll" is the library libcxnum.so beside this program.
std::string LibraryPath(const std::string& dll, const std::string& pluginPath)
{
    if (!pluginPath.empty())
        return pluginPath;
    std::string stem = dll;
    size_t dot = stem.rfind('.');
    if (dot != std::string::npos)
        stem.erase(dot);
    return ExecutableDirectory() + "/lib" + stem + ".so";
}

PluginEntry FromLibrary(const std::string& path, const std::string& entry, std::string* error)
{
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        *error = dlerror();
        return nullptr;
    }
    PluginEntry init = (PluginEntry)dlsym(library, entry.c_str());
    if (init == nullptr)
        *error = "it has no entry " + entry;
    return init;
}

}  // namespace

PluginEntry (*findEntry)(const std::string& path, const std::string& entry, std::string* error) = FromLibrary;

void LoadPlugin(const std::string& entry, const std::string& dll, int typeCount, const std::string& pluginPath)
{
    std::string path = LibraryPath(dll, pluginPath), error;
    PluginEntry init = findEntry(path, Undecorate(entry), &error);
    if (init == nullptr)
        Fail("cannot load " + dll + " as " + path + ": " + error);
    for (PluginEntry e : started)
        if (e == init)
            Fail("#regcmd: " + dll + " is loaded already, and cxhost starts a library once");
    started.push_back(init);
    PluginTypeInfo* info = NewPluginTypeInfo();
    int before = RegisteredTypeCount();
    init(info);
    CheckRecords();
    if (RegisteredTypeCount() - before != typeCount)
        Fail(dll + " registered " + std::to_string(RegisteredTypeCount() - before) + " value types, the header says " +
             std::to_string(typeCount));
    lastHandler = info->functionHandler;
    terminateHandlers.push_back(info->terminateHandler);
}

void AddCommand(const std::string& name, int id)
{
    if (lastHandler == nullptr)
        Fail("#cmd before #regcmd");
    auto found = commandIds.find(name);
    if (found != commandIds.end()) {
        commands[found->second] = Command{name, id, lastHandler};
        return;
    }
    commandIds[name] = commands.size();
    commands.push_back(Command{name, id, lastHandler});
}

int CommandIndex(const std::string& name)
{
    auto found = commandIds.find(name);
    return found == commandIds.end() ? -1 : (int)found->second;
}

// The plug-in starts on the token after the function's name and reads its
// own arguments through the services.
Value CallCommand(const Command& command)
{
    Advance();
    SetCurrentToken(*tok);
    int type = -12345;
    const void* p = command.handler(&type, command.id);
    return FromPointer(type, p);
}

void TerminatePlugins()
{
    for (TerminateHandler terminate : terminateHandlers)
        terminate(0);
    terminateHandlers.clear();
    started.clear();
    lastHandler = nullptr;
    commandIds = {};
}
