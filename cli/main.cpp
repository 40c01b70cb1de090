// SPDX-License-Identifier: Apache-2.0
// vantrel: the library's conversions as a command-line filter.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "arguments.h"
#include "chunk_converters.h"
#include "output_file.h"
#include "stream.h"

namespace {

using namespace vantrel::cli;

int fail(const std::string& message) {
    std::fprintf(stderr, "vantrel: %s\n", message.c_str());
    return 1;
}

// Converts every input in turn, each as a text of its own.
int run(const Arguments& args) {
    std::vector<std::string> inputs = args.inputs;
    if (inputs.empty()) inputs.emplace_back("-");
    OutputFile file;
    std::string error;
    const std::string output_name = args.output.empty() ? "standard output" : args.output;
    int output_fd = STDOUT_FILENO;
    if (!args.output.empty()) {
        for (const std::string& input : inputs) {
            if (input != "-" && same_file(input, args.output)) {
                return fail(args.output + ": the output file is also an input; choose another name");
            }
        }
        if (!file.open(args.output, error)) return fail(error);
        output_fd = file.fd();
    }
    const ChunkConverter& converter = chunk_converter(args.command);
    for (const std::string& input : inputs) {
        const bool from_stdin = input == "-";
        const std::string input_name = from_stdin ? "standard input" : input;
        const int input_fd = from_stdin ? STDIN_FILENO : ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
        if (input_fd < 0) return fail(input + ": " + std::strerror(errno));
        const StreamEnds ends{input_fd, input_name, output_fd, output_name};
        const bool ok = convert_stream(converter, ends, args.chunk_size, error);
        if (!from_stdin) ::close(input_fd);
        if (!ok) return fail(error);
    }
    if (!args.output.empty() && !file.commit(error)) return fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
