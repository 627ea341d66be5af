// The status panel on a prepared graph with the oddities a file may hold:
// an empty entry between links, two links to one position, and a position
// whose parent has no link to it.
#include <gtest/gtest.h>

#include "tests/runs/graphfile.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

const std::string rows = "######|#A   #|#    #|######";

// Position 0: link A to 1, no B, link C to 2, link D to 1 again by other
// squares. Position 2 names 1 as its parent, which has no link to it.
bool writeodd(const TempDir& dir)
{
    const std::string level = leveltext(rows);
    dir.write("odd.TXT", level);
    auto s = buildstore(level, {{.x = 1, .y = 1}, {.moves = 1, .x = 2, .y = 1}, {.moves = 1, .parent = 1, .x = 1, .y = 2}});
    addlink(*s, 0, 0, 1, {{1, 1}, {2, 1}});
    addlink(*s, 0, 2, 2, {{1, 1}, {1, 2}});
    addlink(*s, 0, 3, 1, {{1, 1}, {3, 1}});
    return saveanswers(*s, dir.at("odd"));
}

TEST(Panel, LettersKeepTheirEntryAndTheLaterOfTwoLinksIsThePreviousMove)
{
    TempDir dir;
    ASSERT_TRUE(writeodd(dir));
    Expected e;
    e.text(greeting);
    redraw(e, rows, startlooks,
           Panel(0, 0, "None", {{'A', "(B2)-(C2)", ""}, {'C', "(B2)-(B3)", ""}, {'D', "(B2)-(D2)", ""}}));
    label(e, 0, 0);
    EXPECT_EQ(runtessex(dir, "odd\n").out, e.bytes);

    struct Case {
        std::string keys;
        std::string panel;  // what the redraw after the keys shows
    };
    // The empty B rings the bell; A and D both reach 1, whose previous move
    // is D's; 2 has a parent without a link to it.
    for (const Case& c : {Case{"a", "Previous move: " + sgr(15) + "(B2)-(D2)"},
                          Case{"d", "Previous move: " + sgr(15) + "(B2)-(D2)"},
                          Case{"c", "Previous move: " + sgr(15) + "Broken link..."}}) {
        SCOPED_TRACE(c.keys);
        std::string tail = outputafter(dir, "odd\n", c.keys);
        EXPECT_NE(tail.find(c.panel), std::string::npos) << tail;
    }
    Expected bell;
    bell.lastattr = 15;
    bell.ring();
    cursorat(bell, 0, 0);
    EXPECT_EQ(outputafter(dir, "odd\n", "b"), bell.bytes);
}

}  // namespace
}  // namespace tess::testing
