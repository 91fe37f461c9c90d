# Runs the loopback backup service and sets nettle beside the client.
pkg_check_modules(BENCH_NETTLE REQUIRED IMPORTED_TARGET nettle)
target_link_libraries(${target} PRIVATE halvern_services PkgConfig::BENCH_NETTLE)
