# The exchange library as a package: its public headers, its static libraries, a CMake
# package (find_package(tz37), target tz37::exchange) and a pkg-config file; and the C
# interface's shared library (target tz37::capi, pkg-config tz37).
include(CMakePackageConfigHelpers)

set(TZ37_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tz37)

# With the C interface's shared library (target tz37::capi), when it is built.
set(tz37_installed tz37_exchange tz37_util tz37_platform)
if(TARGET tz37_capi)
  list(APPEND tz37_installed tz37_capi)
endif()
install(TARGETS ${tz37_installed}
        EXPORT tz37Targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/tz37 ${PROJECT_BINARY_DIR}/include/tz37
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
install(EXPORT tz37Targets NAMESPACE tz37:: DESTINATION ${TZ37_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tz37Config.cmake.in
                              ${PROJECT_BINARY_DIR}/tz37Config.cmake
                              INSTALL_DESTINATION ${TZ37_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tz37ConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tz37Config.cmake ${PROJECT_BINARY_DIR}/tz37ConfigVersion.cmake
        DESTINATION ${TZ37_CMAKE_DIR})

# The .pc file finds its prefix from where it lies, so an installed tree can be moved.
set(TZ37_PC_PREFIX "\${pcfiledir}/..")
string(REPLACE "/" ";" tz37_libdir_parts "${CMAKE_INSTALL_LIBDIR}")
foreach(part IN LISTS tz37_libdir_parts)
  string(APPEND TZ37_PC_PREFIX "/..")
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/tz37-exchange.pc.in
               ${PROJECT_BINARY_DIR}/tz37-exchange.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tz37-exchange.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(TARGET tz37_capi)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/tz37.pc.in ${PROJECT_BINARY_DIR}/tz37.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/tz37.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
