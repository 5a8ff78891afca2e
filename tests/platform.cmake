tz_add_test(platform_test SOURCES platform_test.cpp LIBS tz_platform)
