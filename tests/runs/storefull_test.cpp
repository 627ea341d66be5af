// A graph that filled the answer file's store says so wherever tessgraph
// shows it: how much of the search it holds where the search that filled
// it noted its count on the file, else only that positions beyond it were
// not kept. The note holds only for the bytes it was written for.
#include <gtest/gtest.h>

#include <string>

#include "files/explorednote.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

RunResult run(const TempDir& dir, const char* program, const std::vector<std::string>& args,
              const std::string& input = "")
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return runprogram(argv, {.cwd = dir.path(), .input = input});
}

TEST(FullStore, IsSaidInTheFiguresTheJsonAndThePictures)
{
    TempDir dir;
    dir.write("box.TXT", bundledlevel("18box"));
    ASSERT_EQ(run(dir, TESSOLVE_PATH, {"--all", "box"}).status, 0);
    const bool noted = explorednote(dir.at("box.AWR")) != 0;

    const std::string said = noted ? "stored 19808 of 53879 explored" : "positions beyond it were not kept";
    const RunResult figures = run(dir, TESSGRAPH_PATH, {"box"});
    EXPECT_EQ(figures.status, 0) << figures.err;
    EXPECT_NE(figures.out.find("\nThe store is full: " + said + ".\n"), std::string::npos) << figures.out;
    const RunResult json = run(dir, TESSGRAPH_PATH, {"--json", "box"});
    EXPECT_NE(json.out.find(noted ? R"("storefull":true,"explored":53879})" : R"("storefull":true,"explored":null})"),
              std::string::npos)
        << json.out;
    ASSERT_EQ(run(dir, TESSGRAPH_PATH, {"--dot", "box.dot", "box"}).status, 0);
    EXPECT_NE(dir.read("box.dot").find("label=\"box: the store is full: " + said + "\", labelloc=t"),
              std::string::npos);

    // A session saved over the file: its count is no longer the file's.
    ASSERT_EQ(run(dir, TESSEX_PATH, {"box"}, Escape).status, 0);
    EXPECT_EQ(explorednote(dir.at("box.AWR")), 0);
    EXPECT_NE(run(dir, TESSGRAPH_PATH, {"box"}).out.find("\nThe store is full: positions beyond it were not kept.\n"),
              std::string::npos);
}

TEST(FullStore, IsNotSaidOfAStoreWithRoom)
{
    TempDir dir;
    dir.write("gates.TXT", bundledlevel("05gates"));
    ASSERT_EQ(run(dir, TESSOLVE_PATH, {"--all", "gates"}).status, 0);
    const RunResult figures = run(dir, TESSGRAPH_PATH, {"gates"});
    EXPECT_EQ(figures.out.find("store is full"), std::string::npos) << figures.out;
    EXPECT_NE(run(dir, TESSGRAPH_PATH, {"--json", "gates"}).out.find(R"("storefull":false,"explored":null})"),
              std::string::npos);
}

}  // namespace
}  // namespace tess::testing
