# Writes the site's service worker, OUT, from TEMPLATE, and version.js
# beside it, the module that tells the page its version. The version is the
# first 16 hex digits of a SHA-256 over the name and the SHA-256 of every
# file of the site (SITE) but these two; the worker lists those files and
# version.js. Each is rewritten only when it changes, since the browser
# takes a changed worker for a new version of the site.
file(GLOB_RECURSE names RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM names sw.js version.js)
list(SORT names)
set(digests "")
foreach(name IN LISTS names)
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)

list(APPEND names version.js)
list(SORT names)
set(SITE_FILES "")
foreach(name IN LISTS names)
  string(APPEND SITE_FILES "    \"${name}\",\n")
endforeach()
configure_file(${TEMPLATE} ${OUT} @ONLY)

get_filename_component(dir ${OUT} DIRECTORY)
set(module "// The version of the site that this page came with (siteworker.cmake writes it).\n")
string(APPEND module "export const siteversion = \"${SITE_VERSION}\";\n")
set(written "")
if(EXISTS ${dir}/version.js)
  file(READ ${dir}/version.js written)
endif()
if(NOT written STREQUAL module)
  file(WRITE ${dir}/version.js "${module}")
endif()
