tz_add_bench(app_bench SOURCES app_bench.cpp LIBS tz_app tz_forms_headless)
