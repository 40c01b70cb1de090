// SPDX-License-Identifier: Apache-2.0
// Simplified <-> traditional mapping of a terminated GBK text in place.
#ifndef VANTREL_SCRIPT_SCRIPT_MAP_H
#define VANTREL_SCRIPT_SCRIPT_MAP_H

namespace vantrel {
namespace script {

// Both return 0, or -1 with the text unchanged on failure.
int to_traditional(char* text);
int to_simplified(char* text);

}  // namespace script
}  // namespace vantrel

#endif  // VANTREL_SCRIPT_SCRIPT_MAP_H
