# Runs the simulator (this build's, or the one HALVERN_BENCH_SIM names) and uploads to its page.
target_compile_definitions(${target} PRIVATE HALVERN_SIM_PATH="$<TARGET_FILE:halvern-sim>")
add_dependencies(${target} halvern-sim)
