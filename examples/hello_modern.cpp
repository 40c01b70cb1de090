// SPDX-License-Identifier: Apache-2.0
// The modern interface: standard UTF-8 to GBK and back, replacing what GBK
// cannot hold, then the same text with on_error::fail.
#include <cstdio>
#include <string>

#include "vantrel.hpp"

int main() {
    // Typed text in UTF-8; the Greek έ and the emoji have no GBK form.
    const std::string typed = "25\u00B0C \u00D7 3, caf\u00E9, \u03A9\u03BC\u03AD\u03B3\u03B1, \U0001F600 x";

    // Streaming, into a buffer sized for the worst case: '?' for each.
    vantrel::utf8_to_gbk_encoder encoder;
    std::string gbk(vantrel::utf8_to_gbk_encoder::max_output_length(typed.size()), '\0');
    const vantrel::coder_result r = encoder.convert(typed, &gbk[0], gbk.size(), true);
    gbk.resize(r.written);
    std::printf("GBK: %zu bytes, %zu characters replaced\n", gbk.size(), r.replaced);

    // Whole texts: GBK back to standard UTF-8.
    std::printf("Back: %s\n", vantrel::gbk_to_utf8(gbk).c_str());

    // Strict: the first character without a GBK form stops the conversion.
    try {
        vantrel::utf8_to_gbk(typed, vantrel::on_error::fail);
    } catch (const vantrel::encoding_error& e) {
        std::printf("Strict: %s\n", e.what());
    }
    return 0;
}
