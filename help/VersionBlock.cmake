# The version block of an executable, made at build time from the one version number.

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
  set(TOVIK_ORIGINAL_FILENAME "${name}${CMAKE_EXECUTABLE_SUFFIX}")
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

# Places the version block into <target>'s ELF section.
function(tovik_add_version_block target)
  tovik_configure_version_strings(${target} strings)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.cpp")
  add_custom_command(
    OUTPUT "${source}"
    COMMAND tovik_mkversion "${strings}" "${source}" "${TOVIK_VERSION_TEXT}"
            "${TOVIK_VERSION_TEXT}" "${TOVIK_VERSION_LANGUAGE}" "${TOVIK_VERSION_CODEPAGE}"
    DEPENDS tovik_mkversion "${strings}"
    COMMENT "Version block of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${source}")
endfunction()
