# Writes the page's list of bundled levels, OUT, from the table of the
# README (README): each level's name, its one-line note and its move count,
# in the table's order, as JSON.
file(READ ${README} text)
# CMake's lists split at semicolons, which the notes hold: they travel as
# a placeholder until the JSON is written.
string(REPLACE ";" "<semicolon>" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(entries "")
foreach(row IN LISTS lines)
  if(NOT row MATCHES "^\\| `[0-9][0-9][a-z0-9]+` \\|")
    continue()
  endif()
  if(NOT row MATCHES "^\\| `([^`]+)` \\| (.*) \\| ([0-9]+) \\|$")
    message(FATAL_ERROR "levelmanifest: a row of the levels table that does not read: ${row}")
  endif()
  set(name ${CMAKE_MATCH_1})
  set(note "${CMAKE_MATCH_2}")
  set(moves ${CMAKE_MATCH_3})
  # The note as JSON text: the README's code spans become plain characters.
  string(REPLACE "\\" "\\\\" note "${note}")
  string(REPLACE "\"" "\\\"" note "${note}")
  string(REPLACE "`" "" note "${note}")
  string(APPEND entries "${separator}  {\"name\": \"${name}\", \"note\": \"${note}\", \"moves\": ${moves}}")
  set(separator ",\n")
endforeach()
if(entries STREQUAL "")
  message(FATAL_ERROR "levelmanifest: no levels table in ${README}")
endif()
string(REPLACE "<semicolon>" ";" entries "${entries}")
file(WRITE ${OUT} "[\n${entries}\n]\n")
