# SPDX-License-Identifier: MIT
# The manifests of `make install`, and `make uninstall`, which removes what
# an installation with the same PREFIX and DESTDIR put:
#   cmake -DZEMBROL_UNINSTALL=ON -DBUILD=build -DDESTDIR=... -DPREFIX=...
#         -P packaging/manifest.cmake
# A manifest (in the build folder, install-manifests/) names, a line each,
# a file installed ("file PATH") or a folder the installation made where
# there was none ("folder PATH"), each path as it really is, below DESTDIR.
# Uninstalling removes the files, then each such folder left empty, the
# deepest first; a folder that was there before the installation stays, and
# so does every file the installation did not put.
cmake_policy(VERSION 3.25)

# The manifest of an installation below DESTDIR with PREFIX, in BUILD.
function(zembrol_manifest variable build destdir prefix)
  cmake_path(SET root NORMALIZE "${destdir}${prefix}/")
  string(SHA1 key "${root}")
  set(${variable} "${build}/install-manifests/${key}.txt" PARENT_SCOPE)
endfunction()

# The files and folders a manifest names (none when there is no manifest).
function(zembrol_read_manifest manifest files_variable folders_variable)
  set(files "")
  set(folders "")
  if(EXISTS "${manifest}")
    file(STRINGS "${manifest}" lines)
    foreach(line IN LISTS lines)
      if(line MATCHES "^file (/.+)$")
        list(APPEND files "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^folder (/.+)$")
        list(APPEND folders "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  set(${files_variable} "${files}" PARENT_SCOPE)
  set(${folders_variable} "${folders}" PARENT_SCOPE)
endfunction()

# Before the installation: the folders of ROOT/FOLDER... (and above them)
# that are not there yet.
function(zembrol_missing_folders variable root)
  set(missing "")
  foreach(folder IN LISTS ARGN)
    set(folder "${root}/${folder}")
    while(NOT IS_DIRECTORY "${folder}" AND NOT folder STREQUAL "/")
      list(APPEND missing "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES missing)
  set(${variable} "${missing}" PARENT_SCOPE)
endfunction()

# After it: CMake's list of the files installed (CMAKE_INSTALL_MANIFEST_FILES,
# which install_manifest.txt is written from) made to name them below
# DESTDIR, and the manifest of this PREFIX and DESTDIR written with them and
# the folders made (MADE, and those below them), kept with what an earlier
# installation there put.
macro(zembrol_write_manifest build made)
  zembrol_write_manifest_of("${build}" "$ENV{DESTDIR}" "${CMAKE_INSTALL_PREFIX}"
                            "${CMAKE_INSTALL_MANIFEST_FILES}" "${made}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${zembrol_real_files}")
endmacro()

function(zembrol_write_manifest_of build destdir prefix installed made)
  set(files "")
  foreach(file IN LISTS installed)
    if(NOT destdir STREQUAL "" AND IS_ABSOLUTE "${file}")
      set(file "${destdir}${file}")
    endif()
    list(APPEND files "${file}")
  endforeach()
  set(zembrol_real_files "${files}" PARENT_SCOPE)
  foreach(file IN LISTS files)
    get_filename_component(folder "${file}" DIRECTORY)
    while(NOT folder IN_LIST made)
      set(below_made FALSE)
      foreach(made_folder IN LISTS made)
        string(FIND "${folder}" "${made_folder}/" at)
        if(at EQUAL 0)
          set(below_made TRUE)
        endif()
      endforeach()
      if(NOT below_made)
        break()
      endif()
      list(APPEND made "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  zembrol_manifest(manifest "${build}" "${destdir}" "${prefix}")
  zembrol_read_manifest("${manifest}" earlier_files earlier_folders)
  list(APPEND files ${earlier_files})
  list(APPEND made ${earlier_folders})
  list(REMOVE_DUPLICATES files)
  list(REMOVE_DUPLICATES made)
  set(lines "")
  foreach(file IN LISTS files)
    string(APPEND lines "file ${file}\n")
  endforeach()
  foreach(folder IN LISTS made)
    string(APPEND lines "folder ${folder}\n")
  endforeach()
  file(WRITE "${manifest}" "${lines}")
endfunction()

if(NOT ZEMBROL_UNINSTALL)
  return()
endif()

if(NOT BUILD OR NOT PREFIX)
  message(FATAL_ERROR "usage: cmake -DZEMBROL_UNINSTALL=ON -DBUILD=... "
          "-DPREFIX=... [-DDESTDIR=...] -P packaging/manifest.cmake")
endif()
get_filename_component(BUILD "${BUILD}" ABSOLUTE)
zembrol_manifest(manifest "${BUILD}" "${DESTDIR}" "${PREFIX}")
if(NOT EXISTS "${manifest}")
  message(FATAL_ERROR "make uninstall: nothing was installed from ${BUILD} "
          "with PREFIX=${PREFIX} DESTDIR=${DESTDIR}")
endif()
zembrol_read_manifest("${manifest}" files folders)
foreach(file IN LISTS files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
# The deepest folders first: a folder's path is longer than its parent's.
set(keyed "")
foreach(folder IN LISTS folders)
  string(LENGTH "${folder}" length)
  math(EXPR length "100000 + ${length}")
  list(APPEND keyed "${length}|${folder}")
endforeach()
list(SORT keyed ORDER DESCENDING)
foreach(entry IN LISTS keyed)
  string(REGEX REPLACE "^[0-9]+\\|" "" folder "${entry}")
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
    if(left STREQUAL "")
      message(STATUS "Removing ${folder}/")
      file(REMOVE_RECURSE "${folder}")
    endif()
  endif()
endforeach()
file(REMOVE "${manifest}")
