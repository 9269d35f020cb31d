# The folders of the mingw-w64 runtime DLLs that programs built here import (libstdc++,
# libgcc_s, libwinpthread), asked of the compiler, so that no GCC version is written down.
function(tovik_mingw_runtime_dirs out)
  set(dirs)
  foreach(dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    # A name it does not find comes back bare.
    if(IS_ABSOLUTE "${path}")
      get_filename_component(dir "${path}" DIRECTORY)
      get_filename_component(dir "${dir}" ABSOLUTE)
      list(APPEND dirs "${dir}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set(${out} "${dirs}" PARENT_SCOPE)
endfunction()
