// Light-effect files. Besides surviving any text, an accepted file must come
// back as the same effect when it is written and read again: the editor saves
// what it loaded, and a value that does not survive that is lost or changed.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "halo/lfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace wex::halo;
    const LfsResult read = parseLfs({reinterpret_cast<const char*>(data), size});
    if (read.effect.has_value() != read.error.empty()) {
        std::fprintf(stderr, "a result must hold either an effect or a reason\n");
        std::abort();
    }
    if (!read.effect) return 0;
    const std::string written = writeLfs(*read.effect);
    const LfsResult again = parseLfs(written);
    if (!again.effect || !(*again.effect == *read.effect)) {
        std::fprintf(stderr, "an accepted effect does not read back as itself: %s\n%s\n",
                     again.error.c_str(), written.c_str());
        std::abort();
    }
    return 0;
}
