# The scanner's frames against zxing-cpp's own reader.
pkg_check_modules(BENCH_ZXING REQUIRED IMPORTED_TARGET zxing)
target_link_libraries(${target} PRIVATE PkgConfig::BENCH_ZXING)
target_compile_definitions(${target} PRIVATE ZX_USE_UTF8)
