// SPDX-License-Identifier: Apache-2.0
#include "arguments.h"

#include <cstring>
#include <string>

#include "stream.h"

namespace vantrel {
namespace cli {

const char kUsage[] =
    "Usage: vantrel SUBCOMMAND [-o FILE] [FILE...]\n"
    "       vantrel --help | --version\n";

const char kHelp[] =
    "Usage: vantrel SUBCOMMAND [-o FILE] [FILE...]\n"
    "       vantrel --help | --version\n"
    "\n"
    "Converts Chinese text. Reads the FILEs one after another (standard input\n"
    "when there are none, or for '-') and writes to standard output.\n"
    "\n"
    "Subcommands:\n"
    "  gbk-to-utf8   GBK text to UTF-8 (every non-ASCII character in three bytes)\n"
    "  utf8-to-gbk   UTF-8 to GBK text (unrepresentable characters become '?')\n"
    "  gbk-to-utf16  GBK text to UTF-16LE, no byte order mark\n"
    "  s2t           GBK text, simplified characters to traditional\n"
    "  t2s           GBK text, traditional characters to simplified\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE  write to FILE, replacing it only when all went well\n"
    "  -h, --help         show this help\n"
    "      --version      show the version\n"
    "      --chunk-size=N read N bytes at a time (for testing; default 65536)\n"
    "\n"
    "Exit status: 0 on success, 1 if a file cannot be read or written,\n"
    "2 for a command line that is not understood.\n";

namespace {

bool parse_chunk_size(const std::string& text, std::size_t& size) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    size = std::stoul(text);
    return size >= 1 && size <= kMaxChunkSize;
}

bool starts_with(const char* s, const char* prefix) {
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

bool parse_arguments(int argc, const char* const* argv, Arguments& args, std::string& error) {
    args = Arguments{};
    args.chunk_size = kDefaultChunkSize;
    bool have_command = false;
    bool have_output = false;
    bool options_done = false;
    for (int k = 1; k < argc; ++k) {
        const char* arg = argv[k];
        if (options_done || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
            if (!have_command) {
                if (!command_from_name(arg, &args.command)) {
                    error = std::string("unknown subcommand '") + arg + "'";
                    return false;
                }
                have_command = true;
            } else {
                args.inputs.emplace_back(arg);
            }
            continue;
        }
        if (std::strcmp(arg, "--") == 0) {
            options_done = true;
        } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            args.action = Arguments::Action::Help;
            return true;
        } else if (std::strcmp(arg, "--version") == 0) {
            args.action = Arguments::Action::Version;
            return true;
        } else if (std::strcmp(arg, "-o") == 0 || std::strcmp(arg, "--output") == 0 ||
                   starts_with(arg, "--output=") || (starts_with(arg, "-o") && arg[2] != '\0')) {
            const char* value = nullptr;
            if (arg[1] == 'o') {
                value = arg[2] != '\0' ? arg + 2 : nullptr;
            } else if (arg[8] == '=') {
                value = arg + 9;
            }
            if (value == nullptr) {
                if (k + 1 == argc) {
                    error = std::string("option '") + arg + "' needs a file name";
                    return false;
                }
                value = argv[++k];
            }
            if (have_output) {
                error = "only one output file may be given";
                return false;
            }
            if (*value == '\0') {
                error = "the output file name is empty";
                return false;
            }
            args.output = value;
            have_output = true;
        } else if (starts_with(arg, "--chunk-size=")) {
            if (!parse_chunk_size(arg + std::strlen("--chunk-size="), args.chunk_size)) {
                error = std::string("invalid chunk size in '") + arg + "'";
                return false;
            }
        } else {
            error = std::string("unknown option '") + arg + "'";
            return false;
        }
    }
    if (!have_command) {
        error = "no subcommand given";
        return false;
    }
    return true;
}

}  // namespace cli
}  // namespace vantrel
