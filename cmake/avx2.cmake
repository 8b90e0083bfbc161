# On x86-64 the line-end search also gets an AVX2 version, which the program picks at run time
# when the processor has AVX2. Only that one file is built with AVX2 enabled.
function(garvelin_add_avx2 target root)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set_source_files_properties(${root}/src/platform/linemasks_avx2.cpp PROPERTIES
                                COMPILE_OPTIONS -mavx2)
    target_compile_definitions(${target} PUBLIC GARVELIN_AVX2)
  endif()
endfunction()
