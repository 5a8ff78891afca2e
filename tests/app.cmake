tz_add_test(app_test SOURCES app_test.cpp LIBS tz_app tz_forms_headless)
