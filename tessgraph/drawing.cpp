// The calls into libgvc and libcgraph. Graphviz reports through one message
// hook for the whole process, so the hook is set for the duration of a
// drawing and gathers what it is told; warnings (a font not found, a node
// pushed aside) are dropped, errors are handed back to the caller.
#include "tessgraph/drawing.hpp"

#include <cgraph.h>
#include <gvc.h>

#include <memory>
#include <string_view>

namespace tess {

namespace {

// What Graphviz said during the current drawing.
std::string messages;

int keepmessage(char* message)
{
    std::string_view m = message;
    // The level of a message stands at its start; a continuation carries none.
    static bool keeping = false;
    if (m.starts_with("Error")) keeping = true;
    else if (m.starts_with("Warning")) keeping = false;
    if (keeping) messages += m;
    return 0;
}

struct ContextCloser {
    void operator()(GVC_t* c) const { gvFreeContext(c); }
};
struct GraphCloser {
    void operator()(Agraph_t* g) const { agclose(g); }
};

// Trailing line ends taken off, so that the caller can put the message in a line of its own.
std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s.empty() ? "Graphviz failed without saying why" : s;
}

}  // namespace

Drawing drawdot(const std::string& dot, const std::string& layout, const std::vector<std::string>& formats)
{
    Drawing d;
    messages.clear();
    agusererrf previous = agseterrf(keepmessage);
    std::unique_ptr<GVC_t, ContextCloser> gvc(gvContext());
    std::unique_ptr<Agraph_t, GraphCloser> g(gvc ? agmemread(dot.c_str()) : nullptr);
    if (g && gvLayout(gvc.get(), g.get(), layout.c_str()) == 0) {
        d.ok = true;
        for (const std::string& format : formats) {
            char* data = nullptr;
            unsigned int length = 0;
            if (gvRenderData(gvc.get(), g.get(), format.c_str(), &data, &length) != 0) {
                d.ok = false;
                break;
            }
            d.pictures.emplace_back(data, length);
            gvFreeRenderData(data);
        }
        // The layered layout of this Graphviz frees the labels of two edges
        // that leave one position within its rank twice when it is freed, so
        // it is left to the end of the program; the graph itself is closed.
        if (layout != "dot") gvFreeLayout(gvc.get(), g.get());
    }
    g.reset();
    gvc.reset();
    agseterrf(previous);
    if (!d.ok) {
        d.pictures.clear();
        d.error = trimmed(messages);
    }
    return d;
}

}  // namespace tess
