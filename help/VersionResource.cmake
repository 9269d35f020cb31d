# The Windows version resource of an executable, made from the same version number and key
# texts as the ELF version block (VersionBlock.cmake) and compiled by the resource compiler.
include(${CMAKE_CURRENT_LIST_DIR}/VersionStrings.cmake)

function(tovik_add_version_resource target)
  tovik_configure_version_strings(${target} strings)
  string(REPLACE "." "," numbers "${TOVIK_VERSION_TEXT}")
  set(values "")
  file(STRINGS "${strings}" lines ENCODING UTF-8)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR NOT line MATCHES "=")
      continue()
    endif()
    string(FIND "${line}" "=" eq)
    string(SUBSTRING "${line}" 0 ${eq} key)
    math(EXPR from "${eq} + 1")
    string(SUBSTRING "${line}" ${from} -1 value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\"\"" value "${value}")
    string(APPEND values "      VALUE \"${key}\", \"${value}\"\n")
  endforeach()
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  file(CONFIGURE OUTPUT "${rc}" CONTENT [=[
#pragma code_page(65001)
#include <winver.h>

1 VERSIONINFO
FILEVERSION @numbers@
PRODUCTVERSION @numbers@
FILEFLAGSMASK 0x3F
FILEFLAGS 0
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
FILESUBTYPE 0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "@TOVIK_VERSION_LANGUAGE@@TOVIK_VERSION_CODEPAGE@"
    BEGIN
@values@    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x@TOVIK_VERSION_LANGUAGE@, 0x@TOVIK_VERSION_CODEPAGE@
  END
END
]=] @ONLY)
  target_sources(${target} PRIVATE "${rc}")
  set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS "${strings}")
endfunction()

# The executable's own version, as this system keeps it (VersionBlock.cmake elsewhere).
function(tovik_add_version target)
  tovik_add_version_resource(${target})
endfunction()
