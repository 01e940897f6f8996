# Compiles the message catalogues locale/<code>/<domain>.po of the source tree into
# ${KELVANE_LOCALE_DIR}/<code>/LC_MESSAGES/<domain>.mo, beside the programs.
find_program(MSGFMT msgfmt REQUIRED)

file(GLOB catalogue_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/locale/*/*.po)
set(compiled_catalogues)
foreach(source ${catalogue_sources})
  get_filename_component(domain ${source} NAME_WE)
  get_filename_component(language_folder ${source} DIRECTORY)
  get_filename_component(language ${language_folder} NAME)
  set(compiled ${KELVANE_LOCALE_DIR}/${language}/LC_MESSAGES/${domain}.mo)
  add_custom_command(OUTPUT ${compiled}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVANE_LOCALE_DIR}/${language}/LC_MESSAGES
    COMMAND ${MSGFMT} --check -o ${compiled} ${source}
    DEPENDS ${source}
    COMMENT "Compiling the ${language} catalogue ${domain}"
    VERBATIM)
  list(APPEND compiled_catalogues ${compiled})
endforeach()
add_custom_target(kelvane_catalogues ALL DEPENDS ${compiled_catalogues})
