// The pictures Graphviz draws of a stored graph, from whole runs of
// tessgraph: an SVG that is well-formed XML with one node group per
// position, carrying the marks as classes; a PNG; the compact drawing of a
// large graph; and Graphviz's own messages kept off standard error.
#include <expat.h>
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tessgraph/drawing.hpp"
#include "tests/tessgraph/graphrun.hpp"

namespace tess::testing {
namespace {

// The node and edge groups of an SVG picture as expat reads it.
struct SvgGroup {
    // The class attribute as written, such as "node won solution": the kind of group comes first,
    // then the marks.
    std::string classes;
    // For a node this is the position's number, for an edge both its ends, such as "3->6".
    std::string title;
    // One string for each text element of the group, in document order; it stays empty in a
    // compact drawing.
    std::vector<std::string> texts;
};

// The constructor does all the work: expat calls start, chars and end while it reads, and these
// fill the two lists. After an error the lists hold only what came before it, so tests check
// wellformed before they look at the groups.
struct Svg {
    bool wellformed = false;
    std::string error;
    std::vector<SvgGroup> nodes;
    std::vector<SvgGroup> edges;

    // For each open <g>: the group it stands for, or null.
    std::vector<SvgGroup*> open;
    // Where character data goes at the moment: a title or text string inside one of the groups, or
    // null when the data is to be dropped.
    std::string* capture = nullptr;

    explicit Svg(const std::string& text)
    {
        XML_Parser p = XML_ParserCreate(nullptr);
        // The handlers are static because expat takes plain function pointers; this hands them the
        // object back as their data argument.
        XML_SetUserData(p, this);
        XML_SetElementHandler(p, start, end);
        XML_SetCharacterDataHandler(p, chars);
        // The final 1 says that no more text follows, so an element left open is an error and not
        // a reason to wait for more.
        wellformed = XML_Parse(p, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
        // The error code belongs to the parser, so it has to be read before the parser is freed.
        if (!wellformed) error = XML_ErrorString(XML_GetErrorCode(p));
        XML_ParserFree(p);
    }

    // Finds the innermost open group that is a node or an edge, passing over the nulls of other
    // groups. With null, #0's group and null open, it gives #0's; with only nulls open it gives
    // null, so a title outside nodes and edges is ignored.
    SvgGroup* current() const
    {
        for (auto g = open.rbegin(); g != open.rend(); ++g)
            if (*g) return *g;
        return nullptr;
    }

    static void start(void* data, const XML_Char* name, const XML_Char** attrs)
    {
        Svg& s = *static_cast<Svg*>(data);
        std::string element = name;
        if (element == "g") {
            std::string classes;
            // expat passes names and values in turn, with a null pointer after the last pair,
            // hence the step of two.
            for (int i = 0; attrs[i]; i += 2)
                if (std::string(attrs[i]) == "class") classes = attrs[i + 1];
            SvgGroup* g = nullptr;
            // Pointers into the lists stay valid: a group is only added when no other is open.
            if (classes.starts_with("node ") || classes == "node") g = &s.nodes.emplace_back();
            // The space or the full match makes "edge" a whole class name: "edge solution" counts,
            // "edges" would not.
            if (classes.starts_with("edge ") || classes == "edge") g = &s.edges.emplace_back();
            if (g) g->classes = classes;
            // Null is pushed too, so that every closing g has exactly one entry to pop.
            s.open.push_back(g);
        } else if (SvgGroup* g = s.current(); g && element == "title") {
            s.capture = &g->title;
        } else if (SvgGroup* g = s.current(); g && element == "text") {
            s.capture = &g->texts.emplace_back();
        }
    }
    static void end(void* data, const XML_Char* name)
    {
        Svg& s = *static_cast<Svg*>(data);
        if (std::string(name) == "g") s.open.pop_back();
        // Any closing tag stops the capture, which keeps the white space between elements out of
        // the strings.
        s.capture = nullptr;
    }
    static void chars(void* data, const XML_Char* text, int length)
    {
        Svg& s = *static_cast<Svg*>(data);
        // expat may deliver one text in several pieces, for instance around a character reference,
        // so the pieces are appended.
        if (s.capture) s.capture->append(text, static_cast<std::size_t>(length));
    }
};

// A set forgets order and duplicates, so a test that needs one group per position must also check
// the number of groups.
std::set<std::string> titlesof(const std::vector<SvgGroup>& groups)
{
    std::set<std::string> s;
    for (const SvgGroup& g : groups) s.insert(g.title);
    return s;
}

TEST(Svg, WellFormedWithOneNodeGroupPerPosition)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    RunResult r = dir.run({"--svg", "out.svg", "lvl"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Wrote out.svg: 8 positions, 10 links, dot layout.\n");
    Svg svg(dir.read("out.svg"));
    ASSERT_TRUE(svg.wellformed) << svg.error;
    ASSERT_EQ(svg.nodes.size(), 8u);
    EXPECT_EQ(titlesof(svg.nodes), (std::set<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
    std::set<std::string> classes;
    for (const SvgGroup& g : svg.nodes) classes.insert(g.title + ": " + g.classes);
    EXPECT_EQ(classes, (std::set<std::string>{"0: node start solution", "1: node solution", "2: node", "3: node",
                                              "4: node won solution", "5: node won", "6: node", "7: node"}));
    // Each node shows its number and moves, each edge its moves: #3 -> #6
    // and #6 -> #3 are one edge, and so are #6 -> #7 and #7 -> #6.
    for (const SvgGroup& g : svg.nodes) EXPECT_EQ(g.texts.at(0), "#" + g.title) << g.title;
    std::set<std::string> labels;
    for (const SvgGroup& g : svg.edges) {
        const bool both =
            g.title == "3&#45;&gt;6" || g.title == "3->6" || g.title == "6&#45;&gt;7" || g.title == "6->7";
        EXPECT_EQ(g.texts.size(), both ? 2u : 1u) << g.title;
        labels.insert(g.texts.begin(), g.texts.end());
    }
    std::set<std::string> expected;
    for (int n = 0; n < 8; ++n)
        for (int t : sample[static_cast<std::size_t>(n)].links) expected.insert(linklabel(sample, n, t));
    EXPECT_EQ(svg.edges.size(), 8u);
    EXPECT_EQ(labels, expected);
}

TEST(Svg, KeepsOnlyTheChosenPositions)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    RunResult r = dir.run({"--solution", "--svg", "out.svg", "lvl"});
    ASSERT_EQ(r.status, 0) << r.err;
    Svg svg(dir.read("out.svg"));
    ASSERT_TRUE(svg.wellformed) << svg.error;
    EXPECT_EQ(titlesof(svg.nodes), (std::set<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(svg.edges.size(), 5u);
}

// A chain of `count` positions, the last one won.
std::vector<Node> chain(int count)
{
    std::vector<Node> nodes;
    for (int n = 0; n < count; ++n) nodes.push_back({n, n > 0 ? n - 1 : 0, n == count - 1, {}});
    // The last position gets no link: chain(3) has the links {1}, {2} and {}. The braces assign a
    // list of one number, not a size.
    for (int n = 0; n + 1 < count; ++n) nodes[static_cast<std::size_t>(n)].links = {n + 1};
    return nodes;
}

TEST(Svg, LargeGraphIsCompactInTheForceLayout)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", chain(2010)));
    RunResult r = dir.run({"--svg", "out.svg", "lvl"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Wrote out.svg: 2010 positions, 2009 links, sfdp layout, compact.\n");
    Svg svg(dir.read("out.svg"));
    ASSERT_TRUE(svg.wellformed) << svg.error;
    EXPECT_EQ(svg.nodes.size(), 2010u);
    EXPECT_EQ(svg.edges.size(), 2009u);
    // No labels at all: the positions' numbers are tooltips.
    for (const SvgGroup& g : svg.nodes) EXPECT_TRUE(g.texts.empty()) << g.title;
    for (const SvgGroup& g : svg.edges) EXPECT_TRUE(g.texts.empty()) << g.title;
}

struct LayoutCase {
    const char* name;
    // Options put before --svg and the level's name.
    std::vector<std::string> args;
    // What the report says after "Wrote out.svg: ", without the line's end.
    const char* written;
};

// GoogleTest finds this by the argument's type and shows the case's name instead of its raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, ChosenBySizeUnlessAsked)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", chain(301)));
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"--svg", "out.svg", "lvl"});
    RunResult r = dir.run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, std::string("Wrote out.svg: ") + GetParam().written + "\n");
    EXPECT_TRUE(Svg(dir.read("out.svg")).wellformed);
}

// The last case asks for a depth beyond the deepest position and so keeps all 301. The same 301
// positions are compact in dot but not in sfdp.
const LayoutCase layoutcases[] = {
    // A chain is far taller than wide in layers: the force layout coils it.
    {"longchain", {}, "301 positions, 300 links, sfdp layout."},
    {"shortchain", {"--depth", "1"}, "2 positions, 1 link, dot layout."},
    {"askedsfdp", {"--depth", "9", "--layout", "sfdp"}, "10 positions, 9 links, sfdp layout."},
    {"askeddot", {"--layout", "dot", "--depth", "20"}, "21 positions, 20 links, dot layout."},
    {"askeddotbeyond300", {"--layout", "dot", "--depth", "309"}, "301 positions, 300 links, dot layout, compact."},
};

// The case's name becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, Layouts, ::testing::ValuesIn(layoutcases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Png, IsAPngPicture)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    RunResult r = dir.run({"--png", "out.png", "lvl"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::string png = dir.read("out.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 16), std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
    auto word = [&](std::size_t at) {
        return static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
               static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_GT(word(16), 0);  // width
    EXPECT_GT(word(20), 0);  // height
}

TEST(Outputs, AllAtOnceAndNothingElseLeft)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    RunResult r = dir.run({"--png", "out.png", "--dot", "out.dot", "--svg", "out.svg", "lvl"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "Wrote out.png: 8 positions, 10 links, dot layout.\n"
              "Wrote out.dot: 8 positions, 10 links.\n"
              "Wrote out.svg: 8 positions, 10 links, dot layout.\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"lvl.AWR", "lvl.TXT", "out.dot", "out.png", "out.svg"}));
    EXPECT_EQ(dir.read("out.dot"), dir.run({"--dot", "-", "lvl"}).out);
}

TEST(Outputs, JsonBesideAPicture)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    RunResult r = dir.run({"--json", "--svg", "out.svg", "lvl"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, dir.run({"--json", "lvl"}).out);
    EXPECT_TRUE(Svg(dir.read("out.svg")).wellformed);
}

TEST(Outputs, ReplacedFileKeepsItsMode)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    dir.write("out.dot", "old");
    std::filesystem::permissions(dir.at("out.dot"), std::filesystem::perms(0640));
    ASSERT_EQ(dir.run({"--dot", "out.dot", "lvl"}).status, 0);
    EXPECT_EQ(dir.read("out.dot"), dir.run({"--dot", "-", "lvl"}).out);
    EXPECT_EQ(std::filesystem::status(dir.at("out.dot")).permissions(), std::filesystem::perms(0640));
}

TEST(Outputs, ThroughASymbolicLinkTheFileItNames)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    std::filesystem::create_directory(dir.at("pictures"));
    std::filesystem::create_symlink("pictures/old.dot", dir.at("kept.dot"));
    std::filesystem::create_symlink("pictures/new.dot", dir.at("dangling.dot"));
    dir.write("pictures/old.dot", "old");
    ASSERT_EQ(dir.run({"--dot", "kept.dot", "--dot", "dangling.dot", "lvl"}).status, 0);
    std::string dot = dir.run({"--dot", "-", "lvl"}).out;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.at("kept.dot")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.at("dangling.dot")));
    EXPECT_EQ(dir.read("pictures/old.dot"), dot);
    EXPECT_EQ(dir.read("pictures/new.dot"), dot);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"dangling.dot", "kept.dot", "lvl.AWR", "lvl.TXT", "pictures",
                                                     "pictures/new.dot", "pictures/old.dot"}));
}

TEST(Outputs, ADeviceIsWrittenStraight)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    RunResult r = dir.run({"--svg", "/dev/null", "lvl"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(Drawing, GraphvizErrorsComeBackAndStayOffStandardError)
{
    ::testing::internal::CaptureStderr();
    Drawing bad = drawdot("digraph { a -> }", "dot", {"svg"});
    Drawing nolayout = drawdot("digraph { a -> b }", "nosuchlayout", {"svg"});
    // The same format asked for twice must give two pictures, one for each entry, with equal
    // bytes.
    Drawing good = drawdot("digraph { a -> b }", "dot", {"svg", "svg"});
    // The capture ends before the first check, since a failing ASSERT returns at once and would
    // leave standard error redirected.
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.pictures.empty());
    EXPECT_NE(bad.error.find("syntax error"), std::string::npos) << bad.error;
    // The caller says it in its own name.
    EXPECT_FALSE(bad.error.starts_with("Error")) << bad.error;
    // Some C libraries print a null string this way, so it would show that a missing part was
    // formatted into the message.
    EXPECT_EQ(bad.error.find("(null)"), std::string::npos) << bad.error;
    EXPECT_FALSE(nolayout.ok);
    EXPECT_NE(nolayout.error.find("nosuchlayout"), std::string::npos) << nolayout.error;
    ASSERT_TRUE(good.ok) << good.error;
    ASSERT_EQ(good.pictures.size(), 2u);
    EXPECT_EQ(good.pictures[0], good.pictures[1]);
    EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace tess::testing
