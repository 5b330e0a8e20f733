#include <cstdlib>

#include "work_block.h"

namespace korvanti {

// The C runtime's heap: it takes blocks of the tests' larger sizes directly
// from the system as fresh, zeroed pages, and gives them back on release.
void* ObtainSystemBlock(size_t bytes, bool zeroed) {
    return zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
}

void ReleaseSystemBlock(void* block) { std::free(block); }

}  // namespace korvanti
