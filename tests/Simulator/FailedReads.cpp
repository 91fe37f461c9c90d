// The test simulator's failing disk: with HALVERN_TEST_FAILED_READS set to "NAME:COUNT" (COUNT a
// number, or "every"), the reads of the store file NAME fail from the start of the run, the first
// COUNT of them or every one, as a failing flash chip's do. Without it the disk reads as it should.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/StoreReadErrors.h"

namespace {

const bool failingReads = [] {
    const char* said = std::getenv("HALVERN_TEST_FAILED_READS");
    if (!said) return false;
    if (!store_read_errors::install() || !store_read_errors::failReadsAsSaid(said)) {
        std::fprintf(stderr, "halvern-sim-test: HALVERN_TEST_FAILED_READS=%s cannot be set up\n", said);
        std::exit(2);
    }
    return true;
}();

}  // namespace
