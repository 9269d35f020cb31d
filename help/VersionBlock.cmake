# The version block of an executable, made at build time from the one version number.

include(${CMAKE_CURRENT_LIST_DIR}/VersionStrings.cmake)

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

# The executable's own version, as this system keeps it (VersionResource.cmake on Windows).
function(tovik_add_version target)
  tovik_add_version_block(${target})
endfunction()
