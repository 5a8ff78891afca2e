tz_add_test(util_test SOURCES util_test.cpp LIBS tz_util)
