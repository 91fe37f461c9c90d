#pragma once
// A disk that fails reads of one store file, as a failing flash chip does: a SQLite file system over
// the default one whose reads of the named database file return SQLITE_IOERR_READ, the first N of
// them from now on, or every one. Every other file, and every other call, passes through.
//
// The store layer wraps the default file system it finds at its first connection, so install()
// must come before any store of the process opens: a test program calls it from a static
// initialiser, the test simulator at its start.
#include <string>

namespace store_read_errors {

// Makes the failing file system the default one; false when a store has opened already (it would
// not go through it) or the registration failed.
bool install();

// From now on the next `count` reads (every read when count < 0) of the database whose path ends in
// `/name` fail; 0 stops the failures.
void failReads(const std::string& name, int count);
inline constexpr int kEveryRead = -1;

// How many reads have failed since the last failReads.
int failedReads();

// "SafeBox.sqlite:10" or "SafeBox.sqlite:every": what the test simulator reads from its
// environment variable HALVERN_TEST_FAILED_READS. False for any other form.
bool failReadsAsSaid(const std::string& said);

}  // namespace store_read_errors
