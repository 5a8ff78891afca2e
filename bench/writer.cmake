tz_add_bench(writer_bench SOURCES writer_bench.cpp LIBS tz_exchange)
