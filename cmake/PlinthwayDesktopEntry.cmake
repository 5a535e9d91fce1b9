# Run by the install: writes the desktop entry from its template with the
# installed program's path in its Exec line. The install rules set
# PLINTHWAY_DESKTOP_TEMPLATE, PLINTHWAY_DESKTOP_ENTRY, PLINTHWAY_ICON_NAME and
# PLINTHWAY_PROGRAM (the program's path under the prefix).

# A relative prefix is taken from where the install runs, as the other files' is.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(program "${prefix}/${PLINTHWAY_PROGRAM}")
# One quoted argument: inside the quotes \ " ` $ take a backslash, % is doubled,
# and the entry's own string rules then double every backslash.
set(exec "${program}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\"" "\\\"" exec "${exec}")
string(REPLACE "`" "\\`" exec "${exec}")
string(REPLACE "$" "\\$" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")
set(PLINTHWAY_DESKTOP_EXEC "\"${exec}\"")

set(destination "$ENV{DESTDIR}${prefix}/share/applications/${PLINTHWAY_DESKTOP_ENTRY}")
message(STATUS "Installing: ${destination}")
configure_file("${PLINTHWAY_DESKTOP_TEMPLATE}" "${destination}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${destination}")
