// SPDX-License-Identifier: Apache-2.0
// The words of a bad-input message (modern/bad_input_text.h).
#include "modern/bad_input_text.h"

#include <cstdio>

namespace vantrel {

std::string bad_input_text(input_kind kind, bool unmappable, char32_t code_point,
                           const unsigned char* bytes, std::size_t count,
                           const char* surrogate_prefix) {
    char buf[64];
    if (unmappable) {
        std::snprintf(buf, sizeof buf, "U+%04X has no GBK form", static_cast<unsigned>(code_point));
        return buf;
    }
    if (kind == input_kind::utf16) {
        std::snprintf(buf, sizeof buf, "malformed UTF-16: unpaired surrogate %s%04X",
                      surrogate_prefix, static_cast<unsigned>(code_point));
        return buf;
    }
    std::string text = kind == input_kind::gbk ? "invalid GBK sequence" : "malformed UTF-8";
    for (std::size_t k = 0; k < count; ++k) {
        std::snprintf(buf, sizeof buf, " %02X", static_cast<unsigned>(bytes[k]));
        text += buf;
    }
    return text;
}

}  // namespace vantrel
