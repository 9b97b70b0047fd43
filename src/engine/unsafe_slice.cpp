/*
 * Stops the program through `fatal` with a message that gives both the length and the rejected
 * index.
 */
#include "engine/unsafe_slice.h"

#include <string>

#include "platform/fatal.h"

namespace duskmire {

void unsafe_slice_out_of_bounds(size_t len, size_t index) {
    fatal("index out of bounds: the len is " + std::to_string(len) + " but the index is " +
          std::to_string(index));
}

}  // namespace duskmire
