// SPDX-License-Identifier: Apache-2.0
// vantrel: the library's conversions as a command-line filter.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "arguments.h"
#include "chunk_converters.h"
#include "fd_io.h"
#include "output_file.h"
#include "script_stream.h"
#include "shown_name.h"
#include "standard_stream.h"
#include "standard_streams.h"
#include "stream.h"

namespace {

using namespace vantrel::cli;

void report(const std::string& message) { std::fprintf(stderr, "vantrel: %s\n", message.c_str()); }

int fail(const std::string& message) {
    report(message);
    return 1;
}

// The regular file that standard output writes to, if it does: an input that
// is this file would be read while it grows.
struct OutputIdentity {
    bool regular = false;
    dev_t dev = 0;
    ino_t ino = 0;

    bool is(int fd) const {
        struct stat st;
        return regular && ::fstat(fd, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
    }
};

OutputIdentity identify(int fd) {
    OutputIdentity id;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        id.regular = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
    }
    return id;
}

// Opens an input file for reading; -1 with errno set on failure. A name
// for a closed standard stream (/dev/stdin under `<&-`) gives EBADF, as
// reading that stream would: it is checked before the open, which could
// otherwise wait for a writer on the stand-in pipe.
int open_input(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && is_closed_standard_stream(st)) {
        errno = EBADF;
        return -1;
    }
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// The conversion on the library's modern interface, or null for the ones
// that call the legacy exports (the three-byte form, and the mapping by
// character of GBK text).
std::unique_ptr<ModernStream> modern_stream(const Arguments& args) {
    const vantrel::on_error mode = args.replace ? vantrel::on_error::replace : vantrel::on_error::fail;
    const vantrel::map_unit unit = args.characters ? vantrel::map_unit::character : vantrel::map_unit::phrase;
    switch (args.command) {
        case Command::GbkToUtf8:
        case Command::Utf8ToGbk:
            if (args.three_byte) return nullptr;
            return make_standard_stream(args.command, mode, args.chunk_size);
        case Command::GbkToUtf16:
        case Command::Utf16ToGbk:
        case Command::Gb18030ToUtf8:
        case Command::Utf8ToGb18030:
        case Command::Gb18030ToUtf16:
        case Command::Utf16ToGb18030: return make_standard_stream(args.command, mode, args.chunk_size);
        case Command::S2t:
        case Command::T2s:
            if (args.utf8) return make_utf8_script_stream(args.command, unit, mode, args.chunk_size);
            if (args.characters) return nullptr;
            return make_gbk_script_stream(args.command, unit, args.chunk_size);
    }
    return nullptr;
}

// Converts every input in turn, each as a text of its own. An input that
// cannot be read is reported and skipped, and the run then ends with 1
// (without replacing an -o file); bad input in a strict conversion, or an
// output that cannot be written, ends the run at once.
int run(const Arguments& args) {
    std::vector<std::string> inputs = args.inputs;
    if (inputs.empty()) inputs.emplace_back("-");
    const bool to_file = !args.output.empty() && args.output != "-";
    OutputFile file;
    std::string error;
    const std::string output_name = to_file ? shown_name(args.output) : "standard output";
    int output_fd = STDOUT_FILENO;
    OutputIdentity output_id;
    if (to_file) {
        for (const std::string& input : inputs) {
            if (input != "-" && same_file(input, args.output)) {
                return fail(shown_name(args.output) +
                            ": the output file is also an input; choose another name");
            }
        }
        if (!file.open(args.output, error)) return fail(error);
        output_fd = file.fd();
    } else {
        output_id = identify(STDOUT_FILENO);
    }
    const std::unique_ptr<ModernStream> modern = modern_stream(args);
    if (args.bom) {
        const unsigned char bom[2] = {0xFF, 0xFE};
        if (!write_all(output_fd, bom, sizeof bom)) return fail(output_name + ": " + std::strerror(errno));
    }
    int status = 0;
    for (const std::string& input : inputs) {
        const bool from_stdin = input == "-";
        const std::string input_name = from_stdin ? "standard input" : shown_name(input);
        const int input_fd = from_stdin ? STDIN_FILENO : open_input(input);
        if (input_fd < 0) {
            report(input_name + ": " + std::strerror(errno));
            status = 1;
            continue;
        }
        StreamResult result = StreamResult::ReadFailed;
        if (output_id.is(input_fd)) {
            error = input_name + ": input file is output file";
        } else {
            const StreamEnds ends{input_fd, input_name, output_fd, output_name};
            result = modern ? modern->convert(ends, error)
                            : convert_stream(chunk_converter(args.command), ends, args.chunk_size, error);
        }
        if (!from_stdin) ::close(input_fd);
        if (result == StreamResult::Done) continue;
        report(error);
        if (result != StreamResult::ReadFailed) return 1;
        status = 1;
    }
    if (args.replace) {
        const std::size_t n = modern ? modern->replaced() : 0;
        report(std::to_string(n) + (n == 1 ? " character" : " characters") + " replaced");
    }
    if (status == 0 && to_file && !file.commit(error)) return fail(error);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (!hold_standard_descriptors()) return fail(std::string("standard streams: ") + std::strerror(errno));
    Arguments args;
    std::string error;
    if (!parse_arguments(argc, argv, args, error)) {
        std::fprintf(stderr, "vantrel: %s\n%sTry 'vantrel --help' for more.\n", error.c_str(), kUsage);
        return 2;
    }
    switch (args.action) {
        case Arguments::Action::Help:
            std::fputs(kHelp, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case Arguments::Action::Version:
            std::printf("vantrel %s\n", VANTREL_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case Arguments::Action::Convert:
            break;
    }
    return run(args);
}
