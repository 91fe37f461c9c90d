# libplist beside the keyed archiver, writing and reading the same fields as plain dictionaries.
pkg_check_modules(BENCH_PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
target_link_libraries(${target} PRIVATE PkgConfig::BENCH_PLIST)
