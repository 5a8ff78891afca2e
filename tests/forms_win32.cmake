# The Win32 form backend with real windows (Windows build; under Wine on a private X
# server, once more in a prefix whose display scale is 144 DPI).
if(WIN32)
  tz_add_test(forms_win32_test WINDOWS SOURCES forms_win32_test.cpp LIBS tz_app tz_forms_win32)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME forms_win32_test_144dpi
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/win32-display.sh ${CMAKE_BINARY_DIR}/wine-run.sh
                     $<TARGET_FILE:forms_win32_test>)
    set_tests_properties(forms_win32_test_144dpi PROPERTIES ENVIRONMENT TZ37_DPI=144)
  endif()
endif()
