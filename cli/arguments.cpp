// SPDX-License-Identifier: Apache-2.0
#include "arguments.h"

#include <cstring>
#include <string>

#include "shown_name.h"
#include "stream.h"

namespace vantrel {
namespace cli {

// The two usage lines alone; kHelp opens with the same two lines.
const char kUsage[] =
    "Usage: vantrel SUBCOMMAND [OPTION...] [FILE...]\n"
    "       vantrel --help | --version\n";

const char kHelp[] =
    "Usage: vantrel SUBCOMMAND [OPTION...] [FILE...]\n"
    "       vantrel --help | --version\n"
    "\n"
    "Converts Chinese text between GBK (code page 936) or GB18030, UTF-8 and\n"
    "UTF-16LE, and maps simplified and traditional characters. Reads the\n"
    "FILEs one after another, each a text of its own (standard input when\n"
    "there are none, or for '-'), and writes to standard output.\n"
    "\n"
    "Subcommands:\n"
    "  gbk-to-utf8   GBK to UTF-8\n"
    "  utf8-to-gbk   UTF-8 to GBK (a byte order mark at the start is dropped)\n"
    "  gbk-to-utf16  GBK to UTF-16LE\n"
    "  utf16-to-gbk  UTF-16LE to GBK (a byte order mark at the start is dropped)\n"
    "  gb18030-to-utf8, utf8-to-gb18030, gb18030-to-utf16, utf16-to-gb18030\n"
    "                the same with GB18030 (GB 18030-2022, also reading 2005\n"
    "                text), which holds every Unicode character\n"
    "  s2t           simplified Chinese to traditional, by phrase as OpenCC's\n"
    "                s2t does, in GBK text\n"
    "  t2s           traditional Chinese to simplified, likewise\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE  write to FILE ('-' for standard output), replacing it\n"
    "                     only when all went well\n"
    "  -r, --replace      every subcommand, s2t and t2s only with --utf8, none\n"
    "                     with --three-byte: convert bad input too, and report\n"
    "                     how many characters were replaced: invalid GBK, and\n"
    "                     malformed UTF-8 for s2t and t2s, become U+FFFD;\n"
    "                     malformed UTF-8 or UTF-16, and characters with no GBK\n"
    "                     form, become '?' in GBK; invalid GB18030 becomes\n"
    "                     U+FFFD, and malformed UTF-8 or UTF-16 U+FFFD's\n"
    "                     GB18030 form 84 31 A4 37\n"
    "      --three-byte   gbk-to-utf8, utf8-to-gbk: the legacy UTF-8 form of the\n"
    "                     library's Vantrel.h exports (every non-ASCII character\n"
    "                     in three bytes), converted as they convert, unchecked\n"
    "      --bom          gbk-to-utf16, gb18030-to-utf16: write the byte order\n"
    "                     mark FF FE first\n"
    "      --characters   s2t, t2s: map each character on its own, as the\n"
    "                     Vantrel.h exports do, instead of by phrase\n"
    "      --utf8         s2t, t2s: standard UTF-8 text instead of GBK;\n"
    "                     characters that GBK lacks pass through unchanged\n"
    "  -h, --help         show this help\n"
    "      --version      show the version\n"
    "\n"
    "UTF-8 is standard UTF-8 unless --three-byte is given. The conversions stop\n"
    "at the first bad input (an invalid GBK or GB18030 sequence, malformed\n"
    "UTF-8 or UTF-16, a character with no GBK form) unless --replace is given,\n"
    "and say where: 'FILE: line L, byte B: ...', where L is 1 plus the number\n"
    "of line feeds before the bad input, and B the position of its first byte\n"
    "in that line, from 1. With -o, FILE is then left as it was. s2t and t2s\n"
    "pass GBK text through as it is, bytes that are no character included.\n"
    "\n"
    "GBK or GB18030? GBK for text of Windows' simplified-Chinese code page 936\n"
    "(there, byte 80 alone is the euro sign) and for the s2t and t2s mapping;\n"
    "GB18030 for any other Chinese text, above all text with characters that\n"
    "GBK lacks (emoji, rare or newer Han characters, other scripts): every\n"
    "character converts, and GB18030 reads GBK's two-byte characters the same\n"
    "way except for about 80 codes (A2E3, A6D9-A6F3, A8BC, A8BF, A989-A995,\n"
    "FE50-FEA0) where GBK has private use characters.\n"
    "\n"
    "Exit status: 0 on success; 1 for bad input or a file that cannot be read\n"
    "or written; 2 for a command line that is not understood.\n";

namespace {

// Accepts only 1 to 9 decimal digits, so signs, spaces and an empty value fail, and std::stoul
// cannot overflow: at most 999,999,999, which fits even a 32-bit unsigned long. Leading zeros are
// allowed ("0042" gives 42). `size` is written before the range check, so on a false result it may
// hold an out-of-range value such as 0 for "0".
bool parse_chunk_size(const std::string& text, std::size_t& size) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    size = std::stoul(text);
    return size >= 1 && size <= kMaxChunkSize;
}

// strncmp stops at the end of `s`, so a word shorter than the prefix never matches.
bool starts_with(const char* s, const char* prefix) {
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// The subcommand's name for check_options' messages; the empty string is returned only for a value
// outside the enum's cases.
const char* name_of(Command command) {
    switch (command) {
        case Command::GbkToUtf8: return "gbk-to-utf8";
        case Command::Utf8ToGbk: return "utf8-to-gbk";
        case Command::GbkToUtf16: return "gbk-to-utf16";
        case Command::Utf16ToGbk: return "utf16-to-gbk";
        case Command::Gb18030ToUtf8: return "gb18030-to-utf8";
        case Command::Utf8ToGb18030: return "utf8-to-gb18030";
        case Command::Gb18030ToUtf16: return "gb18030-to-utf16";
        case Command::Utf16ToGb18030: return "utf16-to-gb18030";
        case Command::S2t: return "s2t";
        case Command::T2s: return "t2s";
    }
    return "";
}

// The options that only some subcommands take.
bool check_options(const Arguments& args, std::string& error) {
    const Command c = args.command;
    const std::string sub = name_of(c);
    // Only the first rule that fails sets the message, so this order decides what is reported when
    // several apply: s2t with --three-byte and --utf8 reports --three-byte.
    if (args.three_byte && c != Command::GbkToUtf8 && c != Command::Utf8ToGbk) {
        error = "option '--three-byte' does not apply to " + sub;
    } else if (args.bom && c != Command::GbkToUtf16 && c != Command::Gb18030ToUtf16) {
        error = "option '--bom' does not apply to " + sub;
    } else if ((args.characters || args.utf8) && c != Command::S2t && c != Command::T2s) {
        error = std::string("option '") + (args.characters ? "--characters" : "--utf8") +
                "' does not apply to " + sub;
    } else if (args.replace && (c == Command::S2t || c == Command::T2s) && !args.utf8) {
        error = "option '--replace' applies to " + sub + " only with --utf8 (GBK text is mapped as it is)";
    } else if (args.replace && args.three_byte) {
        error = "options '--replace' and '--three-byte' do not go together: the three-byte form is "
                "converted unchecked, as the legacy exports convert it";
    }
    // The result is only whether a message was set, so `error` must be empty on entry.
    return error.empty();
}

}  // namespace

// `args` is reset first, so nothing from an earlier call carries over. Help and version return
// true at once, without a subcommand and without reading the later words, even ones that would
// fail. `error` is set only on a false result.
bool parse_arguments(int argc, const char* const* argv, Arguments& args, std::string& error) {
    args = Arguments{};
    args.chunk_size = kDefaultChunkSize;
    bool have_command = false;
    bool have_output = false;
    bool options_done = false;
    // The value of -o or --output: the rest of the word if any (`inline_value`),
    // else the next word, whatever it looks like.
    auto take_output = [&](const char* option, const char* inline_value, int& k) {
        const char* value = inline_value;
        if (value == nullptr) {
            if (k + 1 == argc) {
                error = std::string("option '") + option + "' needs a file name";
                return false;
            }
            value = argv[++k];
        }
        // The repeat is caught only after its value is consumed, so "-o a -o b" fails on the
        // second value. "--output=" fails as an empty name, not as a missing value.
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
        return true;
    };
    for (int k = 1; k < argc; ++k) {
        const char* arg = argv[k];
        // A word is positional after "--", when it does not start with '-', or when it is "-"
        // alone. The first positional word is the subcommand, so options may come before it, and a
        // "-" in that place is looked up as a subcommand name and rejected.
        if (options_done || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
            if (!have_command) {
                if (!command_from_name(arg, &args.command)) {
                    error = std::string("unknown subcommand '") + shown_name(arg) + "'";
                    return false;
                }
                have_command = true;
            } else {
                args.inputs.emplace_back(arg);
            }
            continue;
        }
        // "-" alone was handled above, so arg[1] is a letter here, not the terminator.
        if (arg[1] != '-') {
            // Short options, bundled as getopt bundles them: -ro FILE and
            // -roFILE are -r -o FILE, while -or is -o r; -h anywhere in the
            // bundle asks for the help.
            for (const char* p = arg + 1; *p != '\0'; ++p) {
                // Letters are handled left to right: "-xh" fails on x before reaching h, while
                // "-oh" takes "h" as the output file.
                if (*p == 'h') {
                    args.action = Arguments::Action::Help;
                    return true;
                }
                if (*p == 'r') {
                    args.replace = true;
                    continue;
                }
                if (*p == 'o') {
                    // After -o the rest of the bundle is its value, so the bundle ends here
                    // whether or not a value was found there.
                    if (!take_output("-o", p[1] != '\0' ? p + 1 : nullptr, k)) return false;
                    break;
                }
                // The letter is named, and the whole word as well when the bundle has more than
                // one letter: "-rx" gives "unknown option '-x' in '-rx'".
                error = std::string("unknown option '-") + shown_name(std::string(1, *p)) + "'";
                if (arg[2] != '\0') error += std::string(" in '") + shown_name(arg) + "'";
                return false;
            }
            continue;
        }
        // Once options are done, later words, including a second "--", go through the positional
        // branch, so a file may be named "--".
        if (std::strcmp(arg, "--") == 0) {
            options_done = true;
        } else if (std::strcmp(arg, "--help") == 0) {
            args.action = Arguments::Action::Help;
            return true;
        } else if (std::strcmp(arg, "--version") == 0) {
            args.action = Arguments::Action::Version;
            return true;
        } else if (std::strcmp(arg, "--output") == 0) {
            if (!take_output("--output", nullptr, k)) return false;
        } else if (starts_with(arg, "--output=")) {
            if (!take_output("--output", arg + std::strlen("--output="), k)) return false;
        } else if (std::strcmp(arg, "--replace") == 0) {
            args.replace = true;
        } else if (std::strcmp(arg, "--three-byte") == 0) {
            args.three_byte = true;
        } else if (std::strcmp(arg, "--bom") == 0) {
            args.bom = true;
        } else if (std::strcmp(arg, "--characters") == 0) {
            args.characters = true;
        } else if (std::strcmp(arg, "--utf8") == 0) {
            args.utf8 = true;
        } else if (starts_with(arg, "--chunk-size=")) {
            if (!parse_chunk_size(arg + std::strlen("--chunk-size="), args.chunk_size)) {
                error = std::string("invalid chunk size in '") + shown_name(arg) + "'";
                return false;
            }
        } else {
            error = std::string("unknown option '") + shown_name(arg) + "'";
            return false;
        }
    }
    // A command line of options alone, such as "-r", ends here.
    if (!have_command) {
        error = "no subcommand given";
        return false;
    }
    // check_options runs once every word has been read, so its rules do not depend on where the
    // options stand relative to the subcommand.
    return check_options(args, error);
}

}  // namespace cli
}  // namespace vantrel
