// SPDX-License-Identifier: Apache-2.0
#include "shown_name.h"

namespace vantrel {
namespace cli {
namespace {

// Lowercase \xHH with the high four bits first: 0x1B becomes \x1b.
void append_hex(std::string& out, unsigned char byte) {
    static const char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

}  // namespace

std::string shown_name(std::string_view name) {
    std::string out;
    // This is only a lower bound, since each escaped byte adds one to three bytes.
    out.reserve(name.size());
    for (std::size_t k = 0; k < name.size(); ++k) {
        const auto byte = static_cast<unsigned char>(name[k]);
        switch (byte) {
            // A backslash itself becomes \\, so every backslash in the output starts an escape.
            case '\\': out += "\\\\"; continue;
            case '\a': out += "\\a"; continue;
            case '\b': out += "\\b"; continue;
            case '\t': out += "\\t"; continue;
            case '\n': out += "\\n"; continue;
            case '\v': out += "\\v"; continue;
            case '\f': out += "\\f"; continue;
            case '\r': out += "\\r"; continue;
            default: break;
        }
        if (byte < 0x20 || byte == 0x7F) {
            append_hex(out, byte);
        } else if (byte == 0xC2 && k + 1 < name.size() && static_cast<unsigned char>(name[k + 1]) >= 0x80 &&
                   static_cast<unsigned char>(name[k + 1]) <= 0x9F) {
            append_hex(out, byte);
            append_hex(out, static_cast<unsigned char>(name[++k]));
        } else {
            out += name[k];
        }
    }
    return out;
}

}  // namespace cli
}  // namespace vantrel
