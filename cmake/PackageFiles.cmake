# What a user's build needs to find one of the project's libraries once it is installed.

include(CMakePackageConfigHelpers)

# Installs, for the library `target` installed with install(TARGETS ... EXPORT <package>Targets):
# the CMake package <package> (<package>Config.cmake, its version file and the imported target
# <package>::<target>) and the pkg-config file <target>.pc. Both find the installation from their own
# place, so a prefix given at install time works.
function(install_package_files target package description)
    set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${package})
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/package-files/${package})
    install(EXPORT ${package}Targets NAMESPACE ${package}:: DESTINATION ${cmake_dir})
    configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/PackageConfig.cmake.in
        ${generated}/${package}Config.cmake INSTALL_DESTINATION ${cmake_dir})
    write_basic_package_version_file(${generated}/${package}ConfigVersion.cmake
        VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
    install(FILES ${generated}/${package}Config.cmake ${generated}/${package}ConfigVersion.cmake
        DESTINATION ${cmake_dir})

    file(RELATIVE_PATH prefix_from_pcfiledir ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/package.pc.in ${generated}/${target}.pc @ONLY)
    install(FILES ${generated}/${target}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# Gives the shared library `target` the project's version, and on ELF systems the major version as
# its SONAME version (libNAME.so.MAJOR).
function(set_library_version target)
    if(NOT WIN32)
        set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    endif()
endfunction()

# Installs the manual page doc/<program>.1.in (its @PROGRAM_VERSION@ filled in: the version given
# after the program's name, the project's without one) as man1/<program>.1 and the bash completion
# completion/<program>.bash, both from the calling folder. Windows has neither.
function(install_program_documents program)
    if(WIN32)
        return()
    endif()
    set(PROGRAM_VERSION ${PROJECT_VERSION})
    if(ARGC GREATER 1)
        set(PROGRAM_VERSION ${ARGV1})
    endif()
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/doc/${program}.1.in ${CMAKE_CURRENT_BINARY_DIR}/${program}.1 @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/completion/${program}.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endfunction()
