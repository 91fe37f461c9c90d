# The traffic benchmarks build their history with the generator's code.
if(TARGET traffic-history)
  target_link_libraries(${target} PRIVATE traffic-history)
endif()
