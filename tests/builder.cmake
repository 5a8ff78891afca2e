tz_add_test(builder_test SOURCES builder_test.cpp LIBS tz_exchange)
tz_add_test(reemit_test SOURCES reemit_test.cpp LIBS tz_exchange)
tz_add_test(roundtrip_test SOURCES roundtrip_test.cpp LIBS tz_exchange)
