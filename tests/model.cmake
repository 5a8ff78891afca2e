tz_add_test(model_test SOURCES model_test.cpp LIBS tz_exchange)
