tz_add_bench(reader_bench SOURCES reader_bench.cpp LIBS tz_exchange)
