#pragma once
// Forgetting a secret (a typed password, a key made of one): its bytes are overwritten where they lie
// before the memory is reused or given back, so no copy stays behind in freed memory for whatever
// later reads the process.
#include <string.h>  // explicit_bzero

namespace fnd {

// The whole buffer, not only the current length, since a shorter value may sit over an older one;
// the container is left empty. For std::string, std::u16string and byte vectors.
template <class Container>
void wipe(Container& c) {
    c.resize(c.capacity());
    explicit_bzero(c.data(), c.size() * sizeof(*c.data()));
    c.clear();
}

}  // namespace fnd
