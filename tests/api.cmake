# The public-interface fuzz target's call decoder, replaying the kept findings and seeds.
tz_add_test(api_replay_test SOURCES api_replay_test.cpp fuzz/ApiCalls.cpp LIBS tz_exchange)
if(CMAKE_CROSSCOMPILING)
  set(TZ_API_SEEDS "Z:${CMAKE_CURRENT_SOURCE_DIR}/fuzz/api_corpus")
else()
  set(TZ_API_SEEDS "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/api_corpus")
endif()
target_compile_definitions(api_replay_test PRIVATE TZ_API_SEEDS="${TZ_API_SEEDS}")
