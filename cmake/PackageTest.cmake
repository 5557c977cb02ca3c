# Installs the build into a fresh prefix and uses it the way a consumer would: every installed header
# compiles alone, private `detail/` folders stay out, and the small consumer in examples/first builds
# against the package with none of the project's own warning flags, then runs.
#
# The shared objects carry the version with the major number in their SONAME, and the package's
# version file names the same version.
#
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... [-DMAKE_PROGRAM=...]
#       -DCXX_COMPILER=... -DBUILD_TYPE=... -DVERSION=... [-DCXX_FLAGS=...] [-DLINKER_FLAGS=...]
#       -P PackageTest.cmake

# run(COMMAND...): quiet unless it fails.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${output}\nfailed (${failed}): ${command}")
  endif()
endfunction()

# configure_and_build(SOURCE BINARY): a consumer build with the compiler and flags of the tested build.
function(configure_and_build source binary)
  set(args -S ${source} -B ${binary} -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    ${ARGN})
  if(MAKE_PROGRAM)
    list(APPEND args -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
  endif()
  run(${CMAKE_COMMAND} ${args})
  run(${CMAKE_COMMAND} --build ${binary})
endfunction()

function(expect_no_project_warnings binary)
  file(READ ${binary}/compile_commands.json commands)
  foreach(flag -Werror -Wconversion -Wshadow -ffp-contract=off)
    string(FIND "${commands}" "${flag}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the package passes the project's own flag ${flag} to its consumers")
    endif()
  endforeach()
endfunction()

function(expect_no_private_headers include_dir)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${include_dir} ${include_dir}/*)
  foreach(entry IN LISTS entries)
    if(entry MATCHES "(^|/)detail(/|$)")
      message(FATAL_ERROR "private folder installed: include/${entry}")
    endif()
  endforeach()
endfunction()

# expect_versioned_library(NAME): lib<NAME>.so.<VERSION> is installed with the SONAME lib<NAME>.so.<major>.
function(expect_versioned_library name)
  file(GLOB_RECURSE found ${prefix}/lib${name}.so.${VERSION})
  if(NOT found)
    message(FATAL_ERROR "not installed: lib${name}.so.${VERSION}")
  endif()
  string(REGEX MATCH "^[0-9]+" major "${VERSION}")
  find_program(readelf NAMES readelf)
  if(readelf)
    execute_process(COMMAND ${readelf} -d ${found} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
    string(FIND "${dynamic}" "Library soname: [lib${name}.so.${major}]" at)
    if(failed OR at EQUAL -1)
      message(FATAL_ERROR "lib${name}.so.${VERSION} lacks the SONAME lib${name}.so.${major}:\n${dynamic}")
    endif()
  endif()
endfunction()

function(expect_package_version)
  file(GLOB_RECURSE version_file ${prefix}/VelkGeometry10ConfigVersion.cmake)
  set(PACKAGE_FIND_VERSION ${VERSION})
  string(REGEX MATCH "^[0-9]+" PACKAGE_FIND_VERSION_MAJOR "${VERSION}")
  include(${version_file})
  if(NOT PACKAGE_VERSION STREQUAL VERSION OR NOT PACKAGE_VERSION_EXACT)
    message(FATAL_ERROR "the package's version file says ${PACKAGE_VERSION}, the libraries ${VERSION}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
if(BUILD_TYPE)
  set(config --config ${BUILD_TYPE})
endif()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${config})

set(include_dir ${prefix}/include)
foreach(header platform/Export.h geometry/Export.h platform/math/Vector3D.h)
  if(NOT EXISTS ${include_dir}/${header})
    message(FATAL_ERROR "not installed: include/${header}")
  endif()
endforeach()
expect_no_private_headers(${include_dir})
expect_versioned_library(VelkUtils10)
expect_versioned_library(VelkGeometry10)
expect_package_version()

configure_and_build(${SOURCE_DIR}/cmake/header-check ${WORK_DIR}/header-check -DVELK_INCLUDE_DIR=${include_dir})
configure_and_build(${SOURCE_DIR}/examples/first ${WORK_DIR}/first)
expect_no_project_warnings(${WORK_DIR}/first)
execute_process(COMMAND ${WORK_DIR}/first/first RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the consumer failed (${failed})")
endif()
