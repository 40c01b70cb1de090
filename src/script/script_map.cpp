#include "script/script_map.h"

namespace vantrel {
namespace script {

// Placeholder until the mapping tables land: leaves the text as it is.
int to_traditional(char* text) {
    (void)text;
    return 0;
}

int to_simplified(char* text) {
    (void)text;
    return 0;
}

}  // namespace script
}  // namespace vantrel
