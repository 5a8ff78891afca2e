tz_add_test(reader_test SOURCES reader_test.cpp LIBS tz_exchange)
# Its own program: it replaces the global operator new to fail on demand.
tz_add_test(reader_oom_test SOURCES reader_oom_test.cpp LIBS tz_exchange)
