tz_add_bench(reemit_bench SOURCES reemit_bench.cpp LIBS tz_exchange)
