# The system libraries of the platform code, linked to `target` (the platform library, or the
# fuzz build's library of all sources).
function(garvelin_link_system_libraries target)
  # zlib computes the CRC-32 of CHECKCRC.
  find_package(ZLIB REQUIRED)
  target_link_libraries(${target} PRIVATE ZLIB::ZLIB)
  # libarchive reads the FILE_ID.DIZ of an arrived archive (platform/archivediz).
  find_package(LibArchive REQUIRED)
  target_link_libraries(${target} PUBLIC LibArchive::LibArchive)
  # xxHash's XXH3 checks that the bytes of a list are those its read found (platform/contenthash).
  find_path(XXHASH_INCLUDE_DIR xxhash.h REQUIRED)
  find_library(XXHASH_LIBRARY xxhash REQUIRED)
  target_include_directories(${target} PRIVATE ${XXHASH_INCLUDE_DIR})
  target_link_libraries(${target} PRIVATE ${XXHASH_LIBRARY})
endfunction()
