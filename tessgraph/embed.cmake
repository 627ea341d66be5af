# Writes OUTPUT, a header that holds the bytes of the text file INPUT as the
# constexpr array NAME in namespace tess, so that the page's style and script
# are kept as files of their own and still travel inside the program. An
# opening /* ... */ comment and the line break after it are left out: they
# describe the file to its reader, not to the page.
#   cmake -DINPUT=page/page.js -DOUTPUT=pagescript.hpp -DNAME=pagescript -P embed.cmake
foreach(v INPUT OUTPUT NAME)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "embed: ${v} not given")
  endif()
endforeach()

file(READ ${INPUT} hex HEX)
# "/*" and "*/\n" as hexadecimal digits, two to a byte; the comment's end is
# searched for at byte boundaries only.
set(skip 0)
string(SUBSTRING "${hex}" 0 4 opening)
if(opening STREQUAL "2f2a")
  string(LENGTH "${hex}" digits)
  set(at 4)
  while(at LESS digits)
    string(SUBSTRING "${hex}" ${at} 6 three)
    if(three STREQUAL "2a2f0a")
      math(EXPR skip "${at} + 6")
      break()
    endif()
    math(EXPR at "${at} + 2")
  endwhile()
  if(skip EQUAL 0)
    message(FATAL_ERROR "embed: ${INPUT}: the opening comment does not end with */ and a line break")
  endif()
endif()
string(SUBSTRING "${hex}" ${skip} -1 hex)
if(hex STREQUAL "")
  message(FATAL_ERROR "embed: ${INPUT}: nothing to embed")
endif()

# Sixteen bytes to a line, each as a character literal, which holds any byte
# without a narrowing conversion and puts no limit on the length.
string(REGEX REPLACE "(................................)" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1', " bytes "${hex}")
string(REPLACE " \n" "\n    " bytes "${bytes}")
string(REGEX REPLACE "[ \n]+$" "" bytes "    ${bytes}")
string(TOUPPER "TESS_EMBEDDED_${NAME}_HPP" guard)

file(RELATIVE_PATH shown ${CMAKE_CURRENT_LIST_DIR}/.. ${INPUT})
set(text "// Made by the build from ${shown} (its opening comment left out); edit that file.\n")
string(APPEND text "#ifndef ${guard}\n#define ${guard}\n\n")
string(APPEND text "namespace tess {\n\ninline constexpr char ${NAME}[] = {\n${bytes}\n};\n\n}  // namespace tess\n\n#endif\n")
file(WRITE ${OUTPUT} "${text}")
