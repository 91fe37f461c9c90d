#pragma once
// Damage for SQLite store files that mutating their bytes cannot reach: almost every changed byte
// of a store file makes SQLite refuse it at its header, so the readers past that point would never
// be tried. Store targets instead read their input as a list of edits of a sound store that the
// app's own writer made, and the fuzzer mutates that list:
//
//     edit := op table row column value...        (op picks one of the kinds below)
//     set a cell to NULL, any 64-bit integer, any double, or a text or blob of the input's bytes;
//     delete a row; empty a table; drop a table; drop a column; copy a row (where the keys let a
//     copy in); overwrite bytes of the file at an offset; cut the file short.
//
// Tables, rows and columns are picked by index among those the store has, so every edit lands.
#include <string>

#include "fuzz/FuzzTarget.h"

namespace fuzz {

// The bytes of the store file at `path` as one self-contained file (no journal beside it), read
// after the app's writer has closed it.
std::string storeFileBytes(const std::string& path);

// Writes `store` to `path` (removing any journal files there) and applies the edits the input
// spells, at most 24 of them.
void writeDamagedStore(const std::string& path, const std::string& store, Input& in);

}  // namespace fuzz
