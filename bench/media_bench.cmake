# Reads a fixture video of the tests.
target_compile_definitions(${target} PRIVATE HALVERN_SOURCE_DIR="${HALVERN_SOURCE_DIR}")
