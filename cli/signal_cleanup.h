// SPDX-License-Identifier: Apache-2.0
// Removal of the tool's temporary output file when a signal ends the run.
//
// Only signals whose action is still the default at start are caught: a
// signal that was ignored when the tool started (nohup's SIGHUP, SIGINT and
// SIGQUIT in a background job) stays ignored, and a handler that someone
// else installed (a sanitizer's, say) stays in place. A caught signal
// removes the temporary file and then ends the process by the same signal,
// as it would have without the handler.
#ifndef VANTREL_CLI_SIGNAL_CLEANUP_H
#define VANTREL_CLI_SIGNAL_CLEANUP_H

#include <csignal>

namespace vantrel {
namespace cli {

// Installs the handlers; later calls do nothing.
void catch_ending_signals();

// Holds back the caught signals for its lifetime, so that the file to
// remove is never seen half-published.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// The file a caught signal removes: `name` (at most NAME_MAX bytes) in the
// directory open as `dir_fd`. Call both with the signals held.
void set_file_to_remove(int dir_fd, const char* name);
void clear_file_to_remove();

}  // namespace cli
}  // namespace vantrel

#endif  // VANTREL_CLI_SIGNAL_CLEANUP_H
