/* SPDX-License-Identifier: Apache-2.0 */
/* The C interface: standard UTF-8 to GBK in one call, replacing what GBK
 * cannot hold, then the same text strictly, with the bad input in words. */
#include <stdio.h>
#include <string.h>

#include "vantrel_c.h"

int main(void) {
    const char utf8[] = "\xE4\xB8\xAD\xE6\x96\x87 caf\xC3\xA9 \xF0\x9F\x98\x80"; /* 中文 café 😀 */
    char gbk[64]; /* vantrel_max_output_length(VANTREL_UTF8_TO_GBK, n) always suffices */
    char message[VANTREL_MESSAGE_MAX];
    vantrel_result r;
    vantrel_bad_input bad;
    size_t k;

    vantrel_convert(VANTREL_UTF8_TO_GBK, VANTREL_REPLACE, utf8, strlen(utf8), gbk, sizeof gbk,
                    &r, NULL);
    printf("GBK:");
    for (k = 0; k < r.written; ++k) printf(" %02X", (unsigned char)gbk[k]);
    printf(" (%u replaced)\n", (unsigned)r.replaced);

    vantrel_convert(VANTREL_UTF8_TO_GBK, VANTREL_FAIL, utf8, strlen(utf8), gbk, sizeof gbk, &r,
                    &bad);
    if (r.status != VANTREL_INPUT_EMPTY) {
        vantrel_describe(&bad, message, sizeof message);
        printf("Strict: %s\n", message);
    }
    return 0;
}
