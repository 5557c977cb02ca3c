include(CMakePackageConfigHelpers)

install(TARGETS VelkUtils10 VelkGeometry10 EXPORT VelkGeometry10Targets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT VelkGeometry10Targets NAMESPACE Velk::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/VelkGeometry10)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VelkGeometry10Config.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VelkGeometry10Config.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/VelkGeometry10)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VelkGeometry10ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VelkGeometry10Config.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/VelkGeometry10ConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/VelkGeometry10)
