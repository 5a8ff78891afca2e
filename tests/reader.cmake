tz_add_test(reader_test SOURCES reader_test.cpp LIBS tz_exchange)
