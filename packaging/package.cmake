# SPDX-License-Identifier: MIT
# Read by cpack as it makes the Debian package (CPACK_PROJECT_CONFIG_FILE),
# after the build folder's settings (ZEMBROL_SOURCE_DIR,
# ZEMBROL_SOURCE_DATE_EPOCH, ZEMBROL_SHLIBDEPS_FILES, ZEMBROL_DEB_ARCH).

# The time every file of the package carries: the changelog's, unless the
# builder sets SOURCE_DATE_EPOCH.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} ${ZEMBROL_SOURCE_DATE_EPOCH})
endif()

# The dependencies: what dpkg-shlibdeps finds in the door and in the door
# linked with the libraries it loads (debian/control is read from the
# source folder; nothing is written). A cross build's libraries are those
# of its architecture.
if(NOT ZEMBROL_DEB_ARCH STREQUAL "")
  set(ENV{DEB_HOST_ARCH} ${ZEMBROL_DEB_ARCH})
endif()
set(shlibdeps dpkg-shlibdeps -O)
foreach(file IN LISTS ZEMBROL_SHLIBDEPS_FILES)
  list(APPEND shlibdeps -e${file})
endforeach()
execute_process(COMMAND ${shlibdeps}
                WORKING_DIRECTORY ${ZEMBROL_SOURCE_DIR}
                OUTPUT_VARIABLE substvars RESULT_VARIABLE found)
if(NOT found EQUAL 0 OR NOT substvars MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of the door")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
