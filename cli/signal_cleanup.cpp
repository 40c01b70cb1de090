// SPDX-License-Identifier: Apache-2.0
#include "signal_cleanup.h"

#include <climits>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace vantrel {
namespace cli {
namespace {

// Read by the handler; written only while the signals are held.
volatile sig_atomic_t g_have_file = 0;
int g_dir_fd = -1;
char g_name[NAME_MAX + 1];

bool g_installed = false;
sigset_t g_caught;

// Every signal whose default action ends the process, except the ones only
// the process's own faults raise.
std::vector<int> ending_signals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGABRT, SIGPIPE, SIGALRM,
                                SIGTERM, SIGUSR1, SIGUSR2,   SIGXCPU, SIGXFSZ, SIGVTALRM,
                                SIGPROF, SIGIO,   SIGPWR};
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
    return signals;
}

extern "C" void remove_file_and_end(int sig) {
    if (g_have_file != 0) ::unlinkat(g_dir_fd, g_name, 0);
    // SA_RESETHAND has restored the default action; the signal raised here
    // is held until the handler returns, and then ends the process.
    ::raise(sig);
}

}  // namespace

void catch_ending_signals() {
    if (g_installed) return;
    g_installed = true;
    const std::vector<int> signals = ending_signals();
    sigemptyset(&g_caught);
    for (int sig : signals) sigaddset(&g_caught, sig);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = remove_file_and_end;
    action.sa_mask = g_caught;
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (int sig : signals) {
        struct sigaction current;
        if (::sigaction(sig, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
            ::sigaction(sig, &action, nullptr);
        }
    }
}

SignalsHeld::SignalsHeld() { ::sigprocmask(SIG_BLOCK, &g_caught, &previous_); }

SignalsHeld::~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void set_file_to_remove(int dir_fd, const char* name) {
    const std::size_t size = std::strlen(name);
    if (size >= sizeof g_name) return;
    std::memcpy(g_name, name, size + 1);
    g_dir_fd = dir_fd;
    g_have_file = 1;
}

void clear_file_to_remove() { g_have_file = 0; }

}  // namespace cli
}  // namespace vantrel
