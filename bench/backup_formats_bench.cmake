# libical beside the app's own calendar writer and reader.
pkg_check_modules(BENCH_LIBICAL REQUIRED IMPORTED_TARGET libical)
target_link_libraries(${target} PRIVATE PkgConfig::BENCH_LIBICAL)
