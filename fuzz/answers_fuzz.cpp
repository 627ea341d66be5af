// The answer-file reader: any bytes as NAME.AWR, read from the disk,
// validated and loaded as the explorer loads it, then walked as the explorer
// walks it. The first two bytes of an input give the level's size (0 to 50
// columns, 0 to 50 rows), which fixes the record layout; the rest is the
// file. Unless bit 7 of the second byte is set, the cells of position 0 are
// first made the blank level's start, so that a file of any board reaches
// the checks of the level's rules instead of being refused as another
// level's. On a blank level no piece moves, so a file of more than one
// position is refused by those; the walks then go over any image whose
// graph alone passes validanswers, as they would over a loaded one. Beyond
// the sanitizers: a loaded file passes validanswers and followsrules; every
// stored board is found again, at its own slot or a lower one with the same
// cells; windepth answers the moves of a won position or nowin; and the
// walks that shorten paths leave a graph that still passes validanswers.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "files/answerfile.hpp"
#include "fuzz/expect.hpp"
#include "graph/answerrules.hpp"
#include "graph/answers.hpp"
#include "graph/posstore.hpp"
#include "graph/walks.hpp"
#include "rules/level.hpp"

using namespace tess;
using tess::fuzz::expect;

namespace {

// Slots whose boards and walks are checked, at most: enough to reach the
// odd records of a file, few enough to keep an input fast.
constexpr int checkedslots = 32;

// A directory of this process for the file, removed at exit.
std::string workdir;

void removeworkdir()
{
    ::unlink((workdir + "/f.AWR").c_str());
    ::rmdir(workdir.c_str());
}

const std::string& answerbase()
{
    static const std::string base = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tessfuzz-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        expect(::mkdtemp(name.data()) != nullptr, "a work directory can be made");
        workdir = name.data();
        std::atexit(removeworkdir);
        return workdir + "/f";
    }();
    return base;
}

bool writeanswerfile(const std::string& path, std::span<const std::uint8_t> image)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    return std::fclose(f) == 0 && ok;
}

// A level of w blank columns and h rows: only its size matters to the file.
void blanklevel(Board& b, int w, int h)
{
    std::string text;
    for (int y = 0; y < h; ++y) text += std::string(static_cast<std::size_t>(w), ' ') + "\r\n";
    text += "!\r\n";
    setleveltext(b, std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    measurelevel(b);
}

bool samecells(const Board& a, const Board& b)
{
    for (int x = 0; x < a.boardwidth; ++x)
        for (int y = 0; y < a.boardheight; ++y)
            if (a.board[x][y] != b.board[x][y]) return false;
    return true;
}

// Puts the cells of the start that the level of b begins with into
// position 0 of the image, as far as the image holds that record.
void ownstart(std::vector<std::uint8_t>& image, const Board& b, PosStore& scratch)
{
    auto level = std::make_unique<Board>(b);
    freshstore(scratch, *level);
    std::size_t from = recstart(scratch, 0) + cellsoffset;
    std::size_t to = recstart(scratch, 0) + static_cast<std::size_t>(scratch.recbytes);
    for (std::size_t i = from; i < to && i < image.size(); ++i) image[i] = scratch.area[i];
}

bool wonwithmoves(const PosStore& s, int moves)
{
    for (int n = 0; n < slotcount; ++n)
        if (slotused(s, n) && iswon(s, n) && movesof(s, n) == moves) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    static auto store = std::make_unique<PosStore>();
    static auto b = std::make_unique<Board>();
    static auto found = std::make_unique<Board>();
    static auto walks = std::make_unique<Walks>();
    const std::string& base = answerbase();

    *b = Board{};
    blanklevel(*b, data[0] % (maxside + 1), data[1] % (maxside + 1));
    static std::vector<std::uint8_t> bytes;
    bytes.assign(data + 2, data + size);
    if ((data[1] & 0x80) == 0) ownstart(bytes, *b, *store);
    std::span<const std::uint8_t> image(bytes);
    if (!writeanswerfile(answername(base), image)) return 0;
    PosStore& s = *store;
    if (loadanswers(s, *b, base) == AnswerLoad::loaded) {
        expect(validanswers(s, image.size()), "a loaded file passes the checks");
        auto start = std::make_unique<Board>(*b);
        expect(followsrules(s, *start), "a loaded file follows the rules");
    } else {
        // The graph without the level: the image as it is, its index built.
        setgeometry(s, b->areawidth, b->areaheight);
        s.area.fill(0);
        if (image.size() > areasize) return 0;
        std::copy(image.begin(), image.end(), s.area.begin());
        if (!validanswers(s, image.size())) return 0;
        rebuildindex(s);
    }

    int checked = 0;
    for (int n = 0; n < slotcount && checked < checkedslots; ++n) {
        if (!slotused(s, n)) continue;
        ++checked;
        loadboard(s, *b, n);
        int f = findboard(s, *b);
        expect(f >= 0 && f <= n, "a stored board is found at its slot or a lower one");
        *found = *b;
        loadboard(s, *found, f);
        expect(samecells(*b, *found), "the slot found holds the same cells");

        walks->visited.clear();
        std::uint16_t depth = windepth(s, *walks, n);
        expect(depth == nowin || wonwithmoves(s, depth), "windepth gives the moves of a won position");

        improvepath(s, *walks, parentof(s, n), n);
        for (int k = 0; k < linkslots; ++k) {
            int t = linktarget(s, n, k);
            if (t != 0) improvepath(s, *walks, n, t);
        }
    }
    expect(validanswers(s, answerlength(s)), "the walks leave a graph that passes the checks");
    return 0;
}
