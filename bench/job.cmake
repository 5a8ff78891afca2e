# Whole-job programs, one fresh process per run (scripts/bench-job.sh): the drawing
# generator, the dialog's job headless, and the floor that it is measured against.
foreach(name hostgen job_native job_floor)
  add_executable(${name} ${name}.cpp)
  target_compile_options(${name} PRIVATE ${TZ_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
endforeach()
target_link_libraries(job_native PRIVATE tz_app tz_forms_headless)
