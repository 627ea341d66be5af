# Writes the site's service worker, OUT, from TEMPLATE: the list of every
# file of the site (SITE) but the worker itself, and the site's version, the
# first 16 hex digits of a SHA-256 over each file's name and SHA-256. The
# worker is rewritten only when that changes, since the browser takes a
# changed worker for a new version of the site.
file(GLOB_RECURSE names RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM names sw.js)
list(SORT names)
set(digests "")
set(SITE_FILES "")
foreach(name IN LISTS names)
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  string(APPEND SITE_FILES "    \"${name}\",\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
configure_file(${TEMPLATE} ${OUT} @ONLY)
