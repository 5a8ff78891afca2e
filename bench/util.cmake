tz_add_bench(util_bench SOURCES util_bench.cpp LIBS tz_util)
