# End-to-end tests: the real tz37.exe under Wine, driven through X (a private Xvfb when no
# display answers). Windows build only; one test per case of e2e/cases.json. They share one
# Wine prefix and one screen, so they run alone.
if(CMAKE_CROSSCOMPILING AND TARGET tz37)
  find_package(Python3 COMPONENTS Interpreter)
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/e2e/cases.json tz_e2e_json)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/cases.json)
  string(JSON tz_e2e_count LENGTH "${tz_e2e_json}")
  math(EXPR tz_e2e_last "${tz_e2e_count} - 1")
  foreach(i RANGE ${tz_e2e_last})
    string(JSON tz_e2e_case MEMBER "${tz_e2e_json}" ${i})
    if(Python3_Interpreter_FOUND)
      add_test(NAME e2e_${tz_e2e_case}
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run_e2e.py
                --wine-run ${CMAKE_BINARY_DIR}/wine-run.sh
                --wineprefix ${TZ_WINEPREFIX}
                --exe $<TARGET_FILE:tz37>
                --work ${CMAKE_BINARY_DIR}/e2e-work
                --artifacts ${CMAKE_BINARY_DIR}/e2e-artifacts
                ${tz_e2e_case})
    else()
      # Fails loudly instead of silently dropping the end-to-end tests.
      add_test(NAME e2e_${tz_e2e_case} COMMAND ${CMAKE_COMMAND} -E echo "python3 is needed for the end-to-end tests")
      set_tests_properties(e2e_${tz_e2e_case} PROPERTIES FAIL_REGULAR_EXPRESSION "python3 is needed")
    endif()
    set_tests_properties(e2e_${tz_e2e_case} PROPERTIES RUN_SERIAL TRUE TIMEOUT 240 LABELS e2e)
  endforeach()
endif()
