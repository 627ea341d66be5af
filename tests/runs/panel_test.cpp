// The status panel on a prepared graph: each letter follows its entry and
// the previous move is the link from the parent; and the oddities that no
// run of the programs writes (an empty entry between links, two links to
// one position, a position whose parent has no link to it) make the file
// damaged, refused and left as it was.
#include <gtest/gtest.h>

#include <functional>

#include "tests/runs/graphfile.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

const std::string rows = "######|#A   #|#    #|######";

// Position 0: link A to 1, link B to 2; 1 links to 2 as well, which keeps
// 0 as its parent.
const std::vector<Node> nodes{
    {.links = {1, 2}, .x = 1, .y = 1}, {.moves = 1, .links = {2}, .x = 2, .y = 1}, {.moves = 1, .x = 1, .y = 2}};

TEST(Panel, LettersFollowTheirEntryAndThePreviousMoveIsTheParentsLink)
{
    TempDir dir;
    ASSERT_TRUE(writegraph(dir, "lvl", leveltext(rows), nodes));
    Expected e;
    e.text(greeting);
    redraw(e, rows, startlooks, Panel(0, 0, "None", {{'A', "(B2)-(C2)", ""}, {'B', "(B2)-(B3)", ""}}));
    label(e, 0, 0);
    EXPECT_EQ(runtessex(dir, "lvl\n").out, e.bytes);

    struct Case {
        std::string keys;
        std::string panel;  // what the redraw after the keys shows
    };
    // 2 is reached from 1 too, but its parent is 0.
    for (const Case& c :
         {Case{"a", "Previous move: " + sgr(15) + "(B2)-(C2)"}, Case{"b", "Previous move: " + sgr(15) + "(B2)-(B3)"},
          Case{"aa", "Previous move: " + sgr(15) + "(B2)-(B3)"}}) {
        SCOPED_TRACE(c.keys);
        std::string tail = outputafter(dir, "lvl\n", c.keys);
        EXPECT_NE(tail.find(c.panel), std::string::npos) << tail;
    }
    Expected bell;
    bell.lastattr = 15;
    bell.ring();
    cursorat(bell, 0, 0);
    EXPECT_EQ(outputafter(dir, "lvl\n", "c"), bell.bytes);
}

struct OddCase {
    const char* what;
    std::function<void(PosStore&)> change;
};

const OddCase oddcases[] = {
    {"an empty entry between links",
     [](PosStore& s) {
         addlink(s, 0, 2, linktarget(s, 0, 1), {{1, 1}, {1, 2}});
         addlink(s, 0, 1, 0, {{0, 0}, {0, 0}});
     }},
    {"two links to one position",
     [](PosStore& s) {
         addlink(s, 0, 2, 1, {{1, 1}, {3, 1}});
     }},
    {"a parent without a link to its child",
     [](PosStore& s) {
         setparent(s, 2, 1);
         addlink(s, 1, 0, 0, {{0, 0}, {0, 0}});
     }},
};

TEST(Panel, OdditiesNoRunWritesMakeTheFileDamaged)
{
    for (const OddCase& c : oddcases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string level = leveltext(rows);
        dir.write("lvl.TXT", level);
        auto s = buildstore(level, nodes);
        ASSERT_TRUE(s);
        c.change(*s);
        ASSERT_TRUE(saveanswers(*s, dir.at("lvl")));
        const std::string before = dir.read("lvl.AWR");
        auto r = runtessex(dir, "lvl\n" + Enter);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, greeting + bailouttext("Damaged answer file"));
        EXPECT_EQ(dir.read("lvl.AWR"), before);
    }
}

}  // namespace
}  // namespace tess::testing
