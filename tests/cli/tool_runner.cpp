// SPDX-License-Identifier: Apache-2.0
#include "tool_runner.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <dirent.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The environment passed to posix_spawn, so each child sees the test's variables, including
// $VANTREL once run_shell has set it.
extern char** environ;

namespace vantrel_test {
namespace {

// Starts `argv` in `dir` with its standard streams opened on the given files
// and every signal at its default action except `ignored`.
pid_t spawn(const ScratchDir& dir, std::vector<std::string> args, const std::string& in,
            const std::string& out, const std::string& err, const std::vector<int>& ignored) {
    // The pointers point into `args`, which is taken by value, so they stay valid until
    // posix_spawn returns. The array ends with nullptr, as exec requires.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in order in the child. These opens therefore happen before the chdir
    // below, and a relative `in` is resolved against the test's own working directory. Standard
    // output and standard error are truncated so that each run starts empty.
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());

    // Ignored dispositions are inherited: set them here for the moment of
    // the start, and reset every other signal in the child.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    // `defaults` is every signal except the ignored ones. POSIX_SPAWN_SETSIGDEF resets these in
    // the child, while the ignored ones keep the SIG_IGN inherited from the parent.
    sigfillset(&defaults);
    std::vector<struct sigaction> saved(ignored.size());
    for (std::size_t k = 0; k < ignored.size(); ++k) {
        sigdelset(&defaults, ignored[k]);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        // The parent's previous action is kept in saved[k] so it can be put back right after the
        // spawn.
        sigaction(ignored[k], &ignore, &saved[k]);
    }
    sigset_t no_mask;
    sigemptyset(&no_mask);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // An empty mask means the child starts with no blocked signals, whatever the calling thread
    // has blocked.
    posix_spawnattr_setsigmask(&attr, &no_mask);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a path.
    const int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    // The actions are restored whether or not the spawn succeeded, before any exception is thrown.
    for (std::size_t k = 0; k < ignored.size(); ++k) sigaction(ignored[k], &saved[k], nullptr);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
    return pid;
}

ToolResult run_to_end(const ScratchDir& dir, const std::vector<std::string>& args, const std::string& in) {
    // The captured streams live outside `dir`, which the tests inspect.
    ScratchDir capture;
    const std::string out_path = capture.file("stdout");
    const std::string err_path = capture.file("stderr");
    const pid_t pid = spawn(dir, args, in, out_path, err_path, {});
    int status = 0;
    ::waitpid(pid, &status, 0);
    ToolResult result;
    // A child ended by a signal gives -1, matching the ToolResult default.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

}  // namespace

// The directory goes under $TMPDIR, or /tmp when it is unset. mkdtemp fills in the XXXXXX in
// place, which is why `templ` is a mutable string.
ScratchDir::ScratchDir() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base != nullptr ? base : "/tmp") + "/vantrel-cli-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

ScratchDir::~ScratchDir() {
    // Each listed entry is unlinked before the directory itself is removed; return values are not
    // checked.
    for (const std::string& name : list()) ::unlink(file(name).c_str());
    ::rmdir(path_.c_str());
}

std::vector<std::string> ScratchDir::list() const {
    std::vector<std::string> names;
    // A directory that cannot be opened gives an empty list.
    if (DIR* d = ::opendir(path_.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    // Sorted so that tests can compare the result with a fixed vector.
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_file(const std::string& path) {
    // Binary mode passes the bytes through unchanged. A file that cannot be opened reads as an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
    // Throws only when the open or the write fails.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

ToolResult run_tool(const ScratchDir& dir, const std::vector<std::string>& args,
                    const std::string& stdin_file) {
    // The build's tool path becomes argv[0], ahead of the caller's arguments.
    std::vector<std::string> full{VANTREL_CLI_PATH};
    full.insert(full.end(), args.begin(), args.end());
    return run_to_end(dir, full, stdin_file.empty() ? "/dev/null" : stdin_file);
}

ToolResult run_shell(const ScratchDir& dir, const std::string& script) {
    ::setenv("VANTREL", VANTREL_CLI_PATH, 1);
    return run_to_end(dir, {"/bin/sh", "-c", script}, "/dev/null");
}

std::string tool_as_nobody() {
    // Computed once per process; every later call returns the same string.
    static const std::string command = [] {
        const std::string setpriv = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        const ScratchDir probe;
        // Checks whether user nobody can run the build's own tool.
        if (run_shell(probe, setpriv + "\"$VANTREL\" --version").exit_code == 0) {
            return setpriv + "\"$VANTREL\"";
        }
        // Static so the copy outlives this lambda: the returned command refers to files inside it
        // until the process ends.
        static const ScratchDir copy;
        const std::string tool = copy.file("vantrel");
        write_file(tool, read_file(VANTREL_CLI_PATH));
        // The library is stored under its soname so the loader finds it through LD_LIBRARY_PATH.
        write_file(copy.file(VANTREL_LIBRARY_SONAME), read_file(VANTREL_LIBRARY_PATH));
        ::chmod(copy.path().c_str(), 0755);
        ::chmod(tool.c_str(), 0755);
        ::chmod(copy.file(VANTREL_LIBRARY_SONAME).c_str(), 0755);
        // The paths are single-quoted for the shell that runs the command.
        return setpriv + "env LD_LIBRARY_PATH='" + copy.path() + "' '" + tool + "'";
    }();
    return command;
}

RunningTool::RunningTool(const ScratchDir& dir, const std::vector<std::string>& args,
                         const std::vector<int>& ignored) {
    std::vector<std::string> full{VANTREL_CLI_PATH};
    full.insert(full.end(), args.begin(), args.end());
    // `capture_` is a member and is built before this body runs. Its files last as long as the
    // object, so out() and err() work after wait().
    pid_ = spawn(dir, full, "/dev/null", capture_.file("stdout"), capture_.file("stderr"), ignored);
}

RunningTool::~RunningTool() {
    // A positive pid_ means the child has not yet been reaped by wait().
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

int RunningTool::wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Cleared so the destructor does not kill a pid that has been reaped and may since be reused.
    pid_ = -1;
    // The raw status; callers decode it with WIFEXITED, WIFSIGNALED and similar macros.
    return status;
}

}  // namespace vantrel_test
