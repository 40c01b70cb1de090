// SPDX-License-Identifier: Apache-2.0
// The sample items: a function, a variable and an empty class.
#include "Vantrel.h"

int nVantrel = 0;

int fnVantrel(void) { return 42; }

CVantrel::CVantrel(void) {}

CVantrel& CVantrel::operator=(const CVantrel& other) {
    (void)other;
    return *this;
}
