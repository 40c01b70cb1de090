// SPDX-License-Identifier: Apache-2.0
// Whether this processor can take the converters' masked-copy variants.
#include "codec/masked_copy.h"

namespace vantrel {
namespace codec {

#if VANTREL_HAVE_MASKED_COPY
extern const bool masked_copy_available = detect_masked_copy();
#else
extern const bool masked_copy_available = false;
#endif

}  // namespace codec
}  // namespace vantrel
