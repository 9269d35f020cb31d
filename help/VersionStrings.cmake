# What the version block and the Windows version resource share: the one string table's texts
# and what the version reader's tests expect.

# The translation of the block's one string table: Polish, code page 1250.
set(TOVIK_VERSION_LANGUAGE "0415" CACHE INTERNAL "")
set(TOVIK_VERSION_CODEPAGE "04E2" CACHE INTERNAL "")
set(TOVIK_VERSION_STRINGS_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/VersionStrings.txt" CACHE INTERNAL "")

# Writes the block's "Key=Value" texts for <target> into a file and sets <out_var> to its path.
function(tovik_configure_version_strings target out_var)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  get_target_property(suffix ${target} SUFFIX)
  if(NOT suffix)
    set(suffix ${CMAKE_EXECUTABLE_SUFFIX})
  endif()
  set(TOVIK_ORIGINAL_FILENAME "${name}${suffix}")
  set(path "${CMAKE_CURRENT_BINARY_DIR}/${target}_version_strings.txt")
  configure_file("${TOVIK_VERSION_STRINGS_TEMPLATE}" "${path}" @ONLY)
  set(${out_var} "${path}" PARENT_SCOPE)
endfunction()

# Tells a test of the version reader what it should find: the version text and its four numbers.
function(tovik_expect_version target)
  target_compile_definitions(${target} PRIVATE
    VERSION_TEXT="${TOVIK_VERSION_TEXT}"
    VERSION_MAJOR="${PROJECT_VERSION_MAJOR}"
    VERSION_MINOR="${PROJECT_VERSION_MINOR}"
    VERSION_PATCH="${PROJECT_VERSION_PATCH}"
    VERSION_TWEAK="${PROJECT_VERSION_TWEAK}")
endfunction()
