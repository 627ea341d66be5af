// The key decoder: any bytes as the explorer's input, read key by key as
// from a pipe, and any bytes as an escape sequence to look up. Beyond the
// sanitizers: every key is a key code of the explorer (1 to 511, never the
// prefix bytes 224 or 127, which are translated), every key takes at least
// one byte, so the input is used up after as many keys as it has bytes and
// the end of input reads as the escape key, and reading keys writes nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "explorer/primitives.hpp"
#include "explorer/terminal.hpp"
#include "fuzz/expect.hpp"
#include "rules/notation.hpp"

using tess::fuzz::expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    int code = tess::keyfromsequence(bytes);
    expect(code == tess::keyunknown || (code > tess::keyunknown && code < 512), "a sequence gives an extended key");

    tess::MemoryTerminal term(bytes);
    tess::Console con{term};
    for (std::size_t i = 0; i < size; ++i) {
        int key = tess::getkey(con);
        expect(key >= 1 && key < 512 && key != 127 && key != 224, "a key is a key code");
    }
    expect(con.heldbyte == tess::nobyte, "no byte is held back at the end of input");
    expect(tess::getkey(con) == tess::keyescape, "the end of input reads as the escape key");
    expect(term.output().empty(), "reading keys writes nothing");
    return 0;
}
