// A picture on standard output is written straight through and flushed, so
// that a failure is known before the run says it is done; the end of the
// run says it once for every write there.
#include "tessview/picturefile.hpp"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "files/outputfile.hpp"

namespace tess::viewer {

int putpicture(const std::string& path, std::string_view bytes)
{
    if (path != standardoutputname) return tess::writeoutput(path, bytes);
    std::cout.flush();
    errno = 0;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
    if (ok) return 0;
    return errno != 0 ? errno : EIO;
}

}  // namespace tess::viewer
