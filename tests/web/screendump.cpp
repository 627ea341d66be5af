// Reads the bytes that tessex wrote (standard input) and prints the screen
// they draw, as a terminal of 80 x 25 cells shows them, in JSON: "chars",
// 25 rows of 80 bytes, and "attrs", 25 rows of 80 attribute bytes. The
// browser tests hold the page's screen against it.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "explorer/screengrid.hpp"

namespace {

void printrows(const char* key, const unsigned char* cells)
{
    std::printf("\"%s\": [", key);
    for (int r = 0; r < tess::screenrows; ++r) {
        std::printf("%s[", r ? ", " : "");
        for (int c = 0; c < tess::screencolumns; ++c)
            std::printf("%s%d", c ? "," : "", cells[r * tess::screencolumns + c]);
        std::printf("]");
    }
    std::printf("]");
}

}  // namespace

int main()
{
    const std::string bytes{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    tess::ScreenGrid screen;
    screen.feed(bytes);
    std::printf("{");
    printrows("chars", screen.characters().data());
    std::printf(", ");
    printrows("attrs", screen.attributes().data());
    std::printf("}\n");
    return 0;
}
