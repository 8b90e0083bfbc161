# The system libraries of the platform code, linked to `target` (the platform library, or the
# fuzz build's library of all sources).
# With GARVELIN_STATIC_LIBRARIES, zlib and xxHash are linked from their static archives, so a run
# loads no library but the C library (and libarchive when it reads an archive).
function(garvelin_link_system_libraries target)
  # zlib computes the CRC-32 of CHECKCRC.
  find_package(ZLIB REQUIRED)
  if(GARVELIN_STATIC_LIBRARIES)
    find_library(ZLIB_STATIC_LIBRARY NAMES libz.a REQUIRED)
    target_include_directories(${target} PRIVATE ${ZLIB_INCLUDE_DIRS})
    target_link_libraries(${target} PRIVATE ${ZLIB_STATIC_LIBRARY})
  else()
    target_link_libraries(${target} PRIVATE ZLIB::ZLIB)
  endif()
  # libarchive reads the FILE_ID.DIZ of an arrived archive (platform/archivediz). It is loaded
  # when the first archive is read (platform/archivecalls), by the soname of the library found
  # here, so a run that reads none does not load it and the libraries it needs.
  find_package(LibArchive REQUIRED)
  get_filename_component(libarchive_file ${LibArchive_LIBRARIES} REALPATH)
  get_filename_component(libarchive_name ${libarchive_file} NAME)
  string(REGEX MATCH "^libarchive\\.so\\.[0-9]+" libarchive_soname ${libarchive_name})
  if(NOT libarchive_soname)
    message(FATAL_ERROR "No soname in the libarchive library ${libarchive_file}")
  endif()
  target_include_directories(${target} PRIVATE ${LibArchive_INCLUDE_DIRS})
  target_compile_definitions(${target} PRIVATE GARVELIN_LIBARCHIVE_SONAME="${libarchive_soname}")
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
  set(GARVELIN_LIBARCHIVE_SONAME ${libarchive_soname} PARENT_SCOPE)
  # xxHash's XXH3 checks that the bytes of a list are those its read found (platform/contenthash).
  find_path(XXHASH_INCLUDE_DIR xxhash.h REQUIRED)
  target_include_directories(${target} PRIVATE ${XXHASH_INCLUDE_DIR})
  if(GARVELIN_STATIC_LIBRARIES)
    find_library(XXHASH_STATIC_LIBRARY NAMES libxxhash.a REQUIRED)
    target_link_libraries(${target} PRIVATE ${XXHASH_STATIC_LIBRARY})
  else()
    # Only the shared library has the dispatch that picks the processor's widest vectors.
    find_library(XXHASH_LIBRARY xxhash REQUIRED)
    target_link_libraries(${target} PRIVATE ${XXHASH_LIBRARY})
    target_compile_definitions(${target} PRIVATE GARVELIN_XXHASH_DISPATCH)
  endif()
endfunction()
