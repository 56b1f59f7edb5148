// check.cpp: cxhost --check, each script's output held against what its
// comments say it prints.
//
//   mes "z = " + z        ; -> z = 3-4i
//   mes 2 * z             ; error: error 3: illegal parameter value
//
// Each "; -> TEXT" comment is one line the script prints, in the order of
// the comments; "; ->" alone is an empty line. "; error: TEXT" says the run
// ends in an error (or a refusal) on that comment's line, whose message
// after "file:line: " begins with TEXT; without one the run must end
// cleanly. A comment is a ';' outside a string and outside /* */, as the
// lexer reads it, so a "; -> " inside a string is text.
//
// Every mismatch is one line, "file:line: expected ..., got ...", and the
// last line sums up; the exit status is 0 only when every comment of every
// script holds. A script runs in a child process, with its output and its
// messages kept in files: a script that crashes cxhost fails alone. Its
// messages (its error and the calls it was in, and the --stats report)
// follow on standard error when it does not hold, or with --stats.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host.h"

namespace {

struct ExpectedLine {
    int line;
    std::string text;
};

struct Expectations {
    std::vector<ExpectedLine> output;
    int errorLine;  // 0: the run ends cleanly
    std::string error;
    std::vector<int> extraErrorLines;  // "; error:" comments after the first: a run ends once
};

bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, strlen(prefix), prefix) == 0; }

void TakeComment(const std::string& comment, int line, Expectations* e)
{
    if (StartsWith(comment, "; -> ") || comment == "; ->") {
        e->output.push_back(ExpectedLine{line, comment.size() > 5 ? comment.substr(5) : ""});
    } else if (StartsWith(comment, "; error:")) {
        if (e->errorLine != 0) {
            e->extraErrorLines.push_back(line);
            return;
        }
        e->errorLine = line;
        e->error = comment.substr(StartsWith(comment, "; error: ") ? 9 : 8);
    }
}

// The comments of a script's own text, line by line, read as the lexer
// reads strings and comments.
Expectations Scan(const std::string& s)
{
    Expectations e{};
    int line = 1;
    bool inBlock = false;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i], next = i + 1 < s.size() ? s[i + 1] : '\0';
        if (c == '\n') {
            line++, i++;
        } else if (inBlock) {
            inBlock = !(c == '*' && next == '/');
            i += inBlock ? 1 : 2;
        } else if (c == '/' && next == '*') {
            inBlock = true, i += 2;
        } else if (c == '"') {
            for (i++; i < s.size() && s[i] != '"' && s[i] != '\n'; i++)
                if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] != '\n')
                    i++;
            if (i < s.size() && s[i] == '"')
                i++;
        } else if (c == ';' || (c == '/' && next == '/')) {
            size_t end = s.find('\n', i);
            std::string comment = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
            if (!comment.empty() && comment.back() == '\r')
                comment.pop_back();
            TakeComment(comment, line, &e);
            i = end == std::string::npos ? s.size() : end;
        } else {
            i++;
        }
    }
    return e;
}

bool ReadText(const std::string& path, std::string* text)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    char buffer[65536];
    size_t n;
    // A script past the limit is refused by the run; its first bytes are
    // all that the comments need.
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0 && text->size() < (size_t)maxSourceBytes)
        text->append(buffer, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// One line of f without its line end; false at the end.
bool ReadLine(FILE* f, std::string* line)
{
    line->clear();
    int c;
    while ((c = getc(f)) != EOF && c != '\n')
        *line += (char)c;
    return c != EOF || !line->empty();
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

struct Run {
    bool exited;
    int status;  // the exit status, or the signal that ended the run
    FILE* output;
    FILE* messages;
};

// The script run as cxhost runs it, in a child process.
Run RunChild(const std::string& path, const Options& options)
{
    Run run{false, 0, tmpfile(), tmpfile()};
    if (run.output == nullptr || run.messages == nullptr) {
        perror("cxhost --check: a file for the run's output");
        exit(2);
    }
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child < 0) {
        perror("cxhost --check: fork");
        exit(2);
    }
    if (child == 0) {
        if (dup2(fileno(run.output), STDOUT_FILENO) < 0)
            _exit(2);
        Options own = options;
        own.messages = run.messages;
        int status = RunScript(path, own);
        fflush(stdout);
        fflush(run.messages);
        exit(status);  // as a plain run ends, with its exit handlers
    }
    int status;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            perror("cxhost --check: waitpid");
            exit(2);
        }
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    rewind(run.output);
    rewind(run.messages);
    return run;
}

// How the run ended, as a mismatch names it.
std::string Ending(const Run& run, const std::string& firstMessage, const std::string& lastMessage)
{
    if (!run.exited)
        return std::string("cxhost killed by signal ") + std::to_string(run.status) + " (" + strsignal(run.status) +
               ")";
    if (run.status == 0)
        return "the end of the script";
    if (run.status == 1 || run.status == 2)
        return Quoted(firstMessage);
    if (run.status == 3)
        return Quoted(lastMessage);
    return "exit status " + std::to_string(run.status) + (firstMessage.empty() ? "" : ", " + Quoted(firstMessage));
}

std::string Counted(int64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

struct Tally {
    int64_t lines;
    int errors;
};

// Prints the script's mismatches; true when every comment holds.
bool CheckScript(const std::string& path, const Options& options, Tally* tally)
{
    std::string text;
    if (!ReadText(path, &text)) {
        printf("%s: cannot read the script\n", path.c_str());
        return false;
    }
    Expectations e = Scan(text);
    int mismatches = 0;
    for (int line : e.extraErrorLines) {
        printf("%s:%d: expected no second \"; error:\" comment (the first is on line %d), as a run ends in one "
               "error\n",
               path.c_str(), line, e.errorLine);
        mismatches++;
    }
    Run run = RunChild(path, options);

    std::string got;
    size_t n = 0;
    for (; n < e.output.size() && ReadLine(run.output, &got); n++)
        if (got != e.output[n].text) {
            printf("%s:%d: expected %s, got %s\n", path.c_str(), e.output[n].line, Quoted(e.output[n].text).c_str(),
                   Quoted(got).c_str());
            mismatches++;
        }
    for (size_t k = n; k < e.output.size(); k++) {
        printf("%s:%d: expected %s, got no line: the output ended after %s\n", path.c_str(), e.output[k].line,
               Quoted(e.output[k].text).c_str(), Counted((int64_t)n, "line", "lines").c_str());
        mismatches++;
    }
    if (n == e.output.size() && ReadLine(run.output, &got)) {
        int64_t more = 0;
        std::string rest;
        while (ReadLine(run.output, &rest))
            more++;
        std::string tail = more == 0 ? "" : " and " + Counted(more, "more line", "more lines");
        if (e.output.empty())
            printf("%s:1: expected no output, as no \"; ->\" comment says any, got %s%s\n", path.c_str(),
                   Quoted(got).c_str(), tail.c_str());
        else
            printf("%s:%d: expected no more output, got %s%s\n", path.c_str(), e.output.back().line,
                   Quoted(got).c_str(), tail.c_str());
        mismatches++;
    }

    std::string first, last, message;
    bool any = ReadLine(run.messages, &first);
    last = first;
    while (any && ReadLine(run.messages, &message))
        last = message;
    if (e.errorLine != 0) {
        std::string where = path + ":" + std::to_string(e.errorLine) + ": ";
        bool held = run.exited && (run.status == 1 || run.status == 2) && StartsWith(first, where.c_str()) &&
                    StartsWith(first.substr(where.size()), e.error.c_str());
        if (!held) {
            // The message without its place when the place is this line.
            std::string shown = StartsWith(first, where.c_str()) ? first.substr(where.size()) : first;
            printf("%s:%d: expected the error %s, got %s\n", path.c_str(), e.errorLine, Quoted(e.error).c_str(),
                   Ending(run, shown, last).c_str());
            mismatches++;
        }
    } else if (!run.exited || run.status != 0) {
        // file:line from the message itself when it is in this script.
        std::string place = path, shown = first;
        if (StartsWith(first, (path + ":").c_str())) {
            size_t digits = path.size() + 1, end = digits;
            while (end < first.size() && first[end] >= '0' && first[end] <= '9')
                end++;
            if (end > digits && first.compare(end, 2, ": ") == 0)
                place = first.substr(0, end), shown = first.substr(end + 2);
        }
        printf("%s: expected the script to end cleanly, got %s\n", place.c_str(), Ending(run, shown, last).c_str());
        mismatches++;
    }

    if (mismatches != 0 || options.stats) {
        fflush(stdout);
        rewind(run.messages);
        while (ReadLine(run.messages, &message))
            fprintf(stderr, "%s\n", message.c_str());
        fflush(stderr);
    }
    fclose(run.output);
    fclose(run.messages);
    tally->lines += (int64_t)e.output.size();
    tally->errors += e.errorLine != 0;
    return mismatches == 0;
}

}  // namespace

int CheckScripts(const std::vector<std::string>& paths, const Options& options)
{
    Tally tally{0, 0};
    std::vector<std::string> failed;
    for (const std::string& path : paths)
        if (!CheckScript(path, options, &tally))
            failed.push_back(path);
    std::string what = Counted(tally.lines, "line", "lines") + " of output" +
                       (tally.errors == 0 ? "" : " and " + Counted(tally.errors, "error", "errors"));
    if (failed.empty()) {
        if (paths.size() == 1)
            printf("%s holds: %s, as its comments say\n", paths[0].c_str(), what.c_str());
        else
            printf("all %zu scripts hold: %s, as their comments say\n", paths.size(), what.c_str());
        return 0;
    }
    if (paths.size() == 1) {
        printf("%s does not hold\n", paths[0].c_str());
    } else {
        std::string names;
        for (const std::string& name : failed)
            names += (names.empty() ? "" : ", ") + name;
        printf("%zu of %zu scripts %s: %s\n", failed.size(), paths.size(),
               failed.size() == 1 ? "does not hold" : "do not hold", names.c_str());
    }
    return 1;
}
