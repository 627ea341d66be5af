// Writing the graph page. The page is built from fixed text (its style, its
// script) and the graph's own data: the SVG as Graphviz drew it, and one
// JSON object with every drawn position's moves, parent, place on the
// solution, links both ways and board. Nothing the user named goes into the
// page unescaped; the data holds numbers, the moves' notation and base64.
#include "tessgraph/page.hpp"

#include <array>
#include <cstdio>

#include "rules/notation.hpp"

namespace tess {

namespace {

// The page's policy: nothing may be fetched, only what the page holds runs.
constexpr const char* policy =
    "default-src 'none'; img-src data:; style-src 'unsafe-inline'; script-src 'unsafe-inline'; "
    "base-uri 'none'; form-action 'none'";

// The ids and class names here are shared with the markup graphpage writes and with the script, so
// they must change in all three together. The script sets the classes "picked" and "dragging". The
// hidden rule needs its !important because "#board" sets display: block, which would otherwise
// show an image that carries the hidden attribute. With touch-action: none the browser leaves
// touch drags to the script's pointer handlers instead of scrolling.
constexpr const char* style = R"(:root { font-family: system-ui, sans-serif; font-size: 15px; color: #222; }
body { margin: 0; height: 100vh; display: flex; flex-direction: column; }
[hidden] { display: none !important; }
header { padding: 0.5em 1em; border-bottom: 1px solid #ccc; }
header h1 { display: inline; font-size: 1.3em; margin: 0 0.5em 0 0; }
header p { display: inline; margin: 0; color: #555; }
header p.legend { display: block; margin-top: 0.2em; }
main { flex: 1; display: flex; min-height: 0; }
#graph { flex: 1; position: relative; min-width: 0; display: flex; }
#view { flex: 1; overflow: hidden; cursor: grab; background: #fff; }
#view.dragging { cursor: grabbing; }
#view svg { display: block; width: 100%; height: 100%; user-select: none; touch-action: none; }
#view g.node { cursor: pointer; }
#view g.node.picked ellipse, #view g.node.picked polygon { stroke: #1565c0; stroke-width: 4px; }
.tools { position: absolute; top: 0.5em; left: 0.5em; display: flex; gap: 0.25em; }
.tools button { min-width: 2.2em; font-size: 1.1em; }
aside { width: 470px; flex: none; overflow: auto; border-left: 1px solid #ccc; padding: 0 1em 1em; }
aside h2 { font-size: 1.15em; margin: 0.8em 0 0.3em; }
aside h3 { font-size: 1em; margin: 0.8em 0 0.2em; }
aside p { margin: 0.3em 0; }
aside ul { margin: 0; padding-left: 1.2em; }
#board { display: block; margin: 0.5em 0; max-width: 100%; image-rendering: pixelated; }
header p, .legend { font-size: 0.9em; }
#goto input { width: 7em; }
pre { font-size: 11px; line-height: 1.25; }
.legend { color: #555; }
)";

// Zoom by the wheel, the buttons and the keys + - 0, pan by dragging, and a
// click on a position (or a link to one, or its number) shows it. A drag
// that has moved is no click. The view box of the picture says which part
// of the drawing fills the view.
constexpr const char* script = R"((function () {
  'use strict';
  const view = document.getElementById('view');
  const svg = view.querySelector('svg');
  if (!svg) return;
  const base = svg.viewBox.baseVal || svg.getBBox();
  const whole = { x: base.x, y: base.y, width: base.width, height: base.height };
  svg.removeAttribute('width');
  svg.removeAttribute('height');
  let box = Object.assign({}, whole);
  function apply() {
    svg.setAttribute('viewBox', box.x + ' ' + box.y + ' ' + box.width + ' ' + box.height);
  }
  function drawingpoint(x, y) {
    return new DOMPoint(x, y).matrixTransform(svg.getScreenCTM().inverse());
  }
  function middle() {
    const r = svg.getBoundingClientRect();
    return drawingpoint(r.left + r.width / 2, r.top + r.height / 2);
  }
  function zoomat(factor, p) {
    const width = Math.min(Math.max(box.width / factor, whole.width / 400), whole.width * 4);
    const f = box.width / width;
    box = { x: p.x - (p.x - box.x) / f, y: p.y - (p.y - box.y) / f, width: width, height: box.height / f };
    apply();
  }
  function fit() {
    box = Object.assign({}, whole);
    apply();
  }
  document.getElementById('zoomin').addEventListener('click', () => zoomat(1.5, middle()));
  document.getElementById('zoomout').addEventListener('click', () => zoomat(1 / 1.5, middle()));
  document.getElementById('fit').addEventListener('click', fit);
  view.addEventListener('wheel', (e) => {
    e.preventDefault();
    const unit = e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? 400 : 1;
    zoomat(Math.exp(-e.deltaY * unit * 0.002), drawingpoint(e.clientX, e.clientY));
  }, { passive: false });
  document.addEventListener('keydown', (e) => {
    if (e.target.closest('input, textarea') || e.ctrlKey || e.metaKey || e.altKey) return;
    if (e.key === '+' || e.key === '=') zoomat(1.5, middle());
    else if (e.key === '-') zoomat(1 / 1.5, middle());
    else if (e.key === '0') fit();
    else return;
    e.preventDefault();
  });

  let drag = null;
  let dragged = false;
  svg.addEventListener('pointerdown', (e) => {
    if (e.button !== 0) return;
    drag = { id: e.pointerId, x: e.clientX, y: e.clientY, from: Object.assign({}, box), scale: svg.getScreenCTM().a };
    dragged = false;
  });
  svg.addEventListener('pointermove', (e) => {
    if (!drag || e.pointerId !== drag.id) return;
    const dx = e.clientX - drag.x;
    const dy = e.clientY - drag.y;
    if (!dragged && Math.hypot(dx, dy) < 4) return;
    if (!dragged) {
      dragged = true;
      // Held only once it is a drag, so that a click still reaches its position.
      svg.setPointerCapture(e.pointerId);
      view.classList.add('dragging');
    }
    box.x = drag.from.x - dx / drag.scale;
    box.y = drag.from.y - dy / drag.scale;
    apply();
  });
  function release(e) {
    if (!drag || e.pointerId !== drag.id) return;
    drag = null;
    view.classList.remove('dragging');
  }
  svg.addEventListener('pointerup', release);
  svg.addEventListener('pointercancel', release);

  const nodes = new Map();
  for (const g of svg.querySelectorAll('g.node')) {
    const title = g.querySelector('title');
    if (title) nodes.set(Number(title.textContent), g);
  }
  const positions = JSON.parse(document.getElementById('positions').textContent);
  const solutionlength = document.getElementById('positions').dataset.solution;
  const panel = {
    title: document.getElementById('title'),
    facts: document.getElementById('facts'),
    board: document.getElementById('board'),
    noboard: document.getElementById('noboard'),
    out: document.getElementById('out'),
    into: document.getElementById('in'),
    outcount: document.getElementById('outcount'),
    incount: document.getElementById('incount'),
  };
  let picked = null;

  function positionlink(n) {
    if (!positions[n]) {
      const s = document.createElement('span');
      s.textContent = '#' + n + ' (not drawn)';
      return s;
    }
    const a = document.createElement('a');
    a.href = '#' + n;
    a.textContent = '#' + n;
    return a;
  }
  function fill(list, count, links, leading) {
    list.replaceChildren();
    count.textContent = links.length === 0 ? 'none' : String(links.length);
    for (const [other, move] of links) {
      const li = document.createElement('li');
      if (leading) li.append(move + ' to ', positionlink(other));
      else li.append(positionlink(other), ': ' + move);
      list.append(li);
    }
  }
  function show(n, bring) {
    const p = positions[n];
    if (!p) return false;
    if (picked) picked.classList.remove('picked');
    picked = nodes.get(n) || null;
    if (picked) {
      picked.classList.add('picked');
      // Drawn last, so that no other position hides it.
      picked.parentNode.appendChild(picked);
    }
    if (bring && picked) {
      const r = picked.getBoundingClientRect();
      const c = drawingpoint(r.left + r.width / 2, r.top + r.height / 2);
      box.x += c.x - (box.x + box.width / 2);
      box.y += c.y - (box.y + box.height / 2);
      apply();
    }
    panel.title.textContent = 'Position #' + n;
    const facts = [p.moves + (p.moves === 1 ? ' move' : ' moves')];
    if (n === 0) facts.push('the start');
    if (p.won) facts.push('won');
    if (p.step >= 0) facts.push('step ' + p.step + ' of ' + solutionlength + ' of the shortest known solution');
    if (n !== 0) facts.push('first reached from #' + p.parent);
    panel.facts.textContent = facts.join(', ') + '.';
    if (p.board) {
      // Twice its size where the panel has room: the viewer's pixels are small.
      panel.board.onload = () => { panel.board.style.width = 2 * panel.board.naturalWidth + 'px'; };
      panel.board.src = p.board;
      panel.board.alt = 'The board of position #' + n;
      panel.board.hidden = false;
      panel.noboard.hidden = true;
    } else {
      panel.board.removeAttribute('src');
      panel.board.alt = '';
      panel.board.hidden = true;
      panel.noboard.hidden = false;
    }
    fill(panel.out, panel.outcount, p.out, true);
    fill(panel.into, panel.incount, p.in, false);
    return true;
  }
  function showhash() {
    const m = /^#([0-9]+)$/.exec(location.hash);
    if (m) show(Number(m[1]), true);
  }

  svg.addEventListener('click', (e) => {
    if (dragged) {
      dragged = false;
      return;
    }
    const node = e.target.closest('g.node');
    if (!node) return;
    for (const [n, g] of nodes)
      if (g === node && show(n, false)) history.replaceState(null, '', '#' + n);
  });
  window.addEventListener('hashchange', showhash);
  document.getElementById('goto').addEventListener('submit', (e) => {
    e.preventDefault();
    const n = Number(document.getElementById('number').value);
    if (!show(n, true)) {
      panel.title.textContent = 'Position #' + n;
      panel.facts.textContent = 'is not drawn on this page.';
    } else {
      history.replaceState(null, '', '#' + n);
    }
  });
  apply();
  showhash();
})();
)";

// s as a JSON string that can stand inside a script element: the
// characters that could end the element or the string written as escapes.
std::string jsonstring(std::string_view s)
{
    // The surrounding quotes belong to the result, so callers paste it into the JSON as it is.
    // Reading the bytes as unsigned matters below: a negative char would pass the test for control
    // bytes and miss the one for high bytes.
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c > 0x7E) {
            // Each byte above 0x7E becomes its own "?", so a two-byte UTF-8 character gives two of
            // them. The result is therefore plain printable ASCII.
            out += '?';
        } else if (c == '"' || c == '\\' || c == '<' || c == '>' || c == '&' || c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Both link lists take their text from here, so a move reads the same under the position it leaves
// and the one it reaches.
std::string move(const GraphLink& l) { return movenotation(l.fromx, l.fromy, l.tox, l.toy); }

// The drawn positions as one JSON object, by posnum.
std::string positionsjson(const StoreGraph& g, const std::vector<char>& kept, const std::vector<int>& path,
                          const std::vector<std::string>& boards)
{
    // Vectors here are indexed by a position's place in g.positions, while path, link targets and
    // the JSON keys are posnums; indexof turns a posnum into an index, negative when there is
    // none. kept needs an entry for every position, as it is read without a bounds check.
    std::size_t count = g.positions.size();
    // -1 marks a position off the solution; the script mentions a step only from 0 up.
    std::vector<int> step(count, -1);
    // j counts path entries that the graph lacks too, so the later ones keep their true step. The
    // first entry is step 0. If a posnum came twice, its last place would stand.
    for (std::size_t j = 0; j < path.size(); ++j)
        if (int i = indexof(g, path[j]); i >= 0) step[static_cast<std::size_t>(i)] = static_cast<int>(j);
    // The links into each drawn position, in the order of their sources.
    std::vector<std::vector<std::pair<int, std::string>>> into(count);
    // The source p need not be drawn: the script lists such a link with "(not drawn)" in place of
    // an address. Only the target must be drawn, since an undrawn one gets no entry to hold the
    // list. Two links between the same positions give two lines.
    for (const GraphPosition& p : g.positions)
        for (const GraphLink& l : p.links)
            if (int t = indexof(g, l.target); t >= 0 && kept[static_cast<std::size_t>(t)])
                into[static_cast<std::size_t>(t)].emplace_back(p.num, move(l));

    std::string out = "{";
    // A flag rather than a test for i == 0, because the first positions may be left out: with kept
    // 0, 1, 1 the entry at index 1 must come without a comma before it, which JSON would reject.
    bool first = true;
    for (std::size_t i = 0; i < count; ++i) {
        if (!kept[i]) continue;
        const GraphPosition& p = g.positions[i];
        out += first ? "\n" : ",\n";
        first = false;
        // The script's show function reads these keys by name, so a renamed key must be renamed
        // there as well. The parent is written even when it is not drawn, as the script shows it
        // as plain text.
        out += "\"" + std::to_string(p.num) + "\":{\"moves\":" + std::to_string(p.moves) +
               ",\"won\":" + (p.won ? "true" : "false") + ",\"parent\":" + std::to_string(p.parent) +
               ",\"step\":" + std::to_string(step[i]) + ",\"out\":[";
        // Each link becomes a pair such as [12,"..."], the other position first and the move
        // second, the order in which the script's fill function takes it apart. Links to undrawn
        // positions stay in, so the count shown is that of all moves from the position. No links
        // leave an empty array.
        for (std::size_t k = 0; k < p.links.size(); ++k)
            out += (k ? ",[" : "[") + std::to_string(p.links[k].target) + "," + jsonstring(move(p.links[k])) + "]";
        out += "],\"in\":[";
        for (std::size_t k = 0; k < into[i].size(); ++k)
            out += (k ? ",[" : "[") + std::to_string(into[i][k].first) + "," + jsonstring(into[i][k].second) + "]";
        out += "]";
        // boards may be shorter than the positions, or hold an empty string for one. Either way
        // the key is left out, and the script then hides the image and shows the "noboard"
        // paragraph. The page's policy admits images from data: addresses only. Base64 has no
        // character that jsonstring would change.
        if (i < boards.size() && !boards[i].empty())
            out += ",\"board\":" + jsonstring("data:image/png;base64," + base64(boards[i]));
        out += "}";
    }
    return out + "\n}";
}

// The SVG element of Graphviz's picture, without the XML declaration and
// the document type before it, which HTML has no place for.
std::string_view svgelement(std::string_view svg)
{
    // A match at the start of a line is preferred, so that the same letters earlier within a line,
    // as in a comment, are not taken for the element. The + 1 drops the line break itself.
    std::size_t at = svg.find("\n<svg");
    if (at != std::string_view::npos) return svg.substr(at + 1);
    at = svg.find("<svg");
    // Without an SVG element the view is empty and the script returns at its start. Otherwise the
    // result points into the caller's text and holds only as long as that text does.
    return at == std::string_view::npos ? std::string_view() : svg.substr(at);
}

}  // namespace

// The choice is made from the drawn positions alone, so the result never flags a position that
// kept does not. The page's own texts name the same three kinds of position, in graphpage's
// boardnote and its "noboard" paragraph; a change to the choice must reach both.
std::vector<char> pageboards(const StoreGraph& g, const std::vector<char>& kept, const std::vector<int>& path)
{
    // Adding up the flags counts the drawn positions only as long as each flag is 0 or 1.
    int drawn = 0;
    for (char k : kept) drawn += k;
    // The limit itself still counts as few: 300 drawn positions keep all their boards, 301 only
    // the chosen ones.
    if (drawn <= everyboard) return kept;
    std::vector<char> boards(g.positions.size(), 0);
    // The start is known by its posnum 0, not by its index.
    for (std::size_t i = 0; i < g.positions.size(); ++i)
        boards[i] = kept[i] && (g.positions[i].num == 0 || g.positions[i].won);
    // Copying the kept flag, rather than setting 1, leaves out solution positions that are not
    // drawn. It cannot clear a flag set above, since those were set only where kept is set too.
    // Posnums the graph lacks are skipped.
    for (int n : path)
        if (int i = indexof(g, n); i >= 0) boards[static_cast<std::size_t>(i)] = kept[static_cast<std::size_t>(i)];
    return boards;
}

std::string htmlescaped(std::string_view s)
{
    std::string out;
    // Unsigned again: as negative chars the bytes of UTF-8 text would count as control bytes and
    // turn into "?". Here they pass unchanged, which fits the charset the page declares.
    for (unsigned char c : s) {
        switch (c) {
        // Each input byte is looked at once, so the "&" of a reference written here is not escaped
        // a second time. Text that already holds "&lt;" comes out as "&amp;lt;" and so shows as it
        // was; for the same reason, a text must go through here just once.
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
            // Line breaks and tabs stay, because the figures are laid out with them inside a pre
            // element. A carriage return does not, and becomes "?".
            if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)
                out += '?';
            else
                out += static_cast<char>(c);
        }
    }
    return out;
}

std::string base64(std::string_view bytes)
{
    // The 65th element is the literal's terminating zero; the masks with 63 keep each index within
    // the 64 digits.
    static constexpr std::array<char, 65> digits{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"};
    std::string out;
    // Every started group of three bytes gives four characters: 4 bytes make (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // left is at least 1 here, so the first byte exists; the other two are read only when left
        // says so, and otherwise count as zero bits.
        std::size_t left = bytes.size() - i;
        // Without the step through unsigned char a byte from 0x80 up could be sign-extended and
        // spill ones over the bits of its neighbours.
        unsigned long v = static_cast<unsigned long>(static_cast<unsigned char>(bytes[i])) << 16;
        if (left > 1) v |= static_cast<unsigned long>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (left > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
        // The shifts bind tighter than the &, so each line takes six bits, the highest first. The
        // single byte "M" (0x4D) gives v = 0x4D0000, hence the digits 19 and 16, "T" and "Q", and
        // with two "=" for the missing bytes "TQ==".
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += left > 1 ? digits[v >> 6 & 63] : '=';
        out += left > 2 ? digits[v & 63] : '=';
    }
    return out;
}

std::string graphpage(const StoreGraph& g, const std::vector<char>& kept, const std::vector<int>& path,
                      const PageParts& parts)
{
    int drawn = 0;
    int boards = 0;
    // Boards are counted by the PNG bytes actually present for drawn positions, not by pageboards'
    // flags; a parts.boards that is too short counts as having none for the rest.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        drawn += kept[i];
        boards += kept[i] && i < parts.boards.size() && !parts.boards[i].empty();
    }
    // Escaped once here, for both the title and the heading.
    std::string name = htmlescaped(parts.name);
    std::string boardnote = boards == drawn ? "the board of every position"
                            : "the boards of " + std::to_string(boards) +
                                  " positions: the start, the won positions and the shortest known solution";
    // The path lists positions, so its moves are one fewer: five posnums make a solution of 4. The
    // empty path is handled apart because size() - 1 would wrap round to a huge unsigned number.
    std::string solution = path.empty() ? "0" : std::to_string(path.size() - 1);

    std::string out;
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // A policy in a meta element does not cover what stands before it, so it comes ahead of the
    // style and the scripts. Its text holds single quotes only and so fits inside the
    // double-quoted attribute.
    out += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(policy) + "\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<title>" + name + ": the graph of positions</title>\n";
    // The style, like the script further down, goes in raw; neither literal may contain the
    // closing tag of its own element.
    out += "<style>\n" + std::string(style) + "</style>\n</head>\n<body>\n";
    out += "<header><h1>" + name + "</h1><p>" + htmlescaped(parts.drawn) + "; " + boardnote +
           ".</p>\n<p class=\"legend\">The start has a double outline, won positions are filled, the shortest "
           "known solution is red. Drag the picture to move it; zoom with the wheel, the buttons or the keys + "
           "and - (0 shows it whole).</p></header>\n";
    out += "<main>\n<section id=\"graph\">\n<div id=\"view\">\n";
    // The picture goes in as markup, not as an image, because the script has to reach its g.node
    // elements, their titles and its viewBox.
    out += svgelement(parts.svg);
    out += "</div>\n<div class=\"tools\"><button id=\"zoomin\" type=\"button\" title=\"Zoom in (+)\">+</button>"
           "<button id=\"zoomout\" type=\"button\" title=\"Zoom out (-)\">&#8722;</button>"
           "<button id=\"fit\" type=\"button\" title=\"The whole graph (0)\">Fit</button></div>\n</section>\n";
    // The script looks up these elements by id and fills them when a position is picked. The image
    // starts hidden and without a source. The form is never really sent: the script handles its
    // submit event, and the policy's form-action forbids sending it.
    out += "<aside>\n<section id=\"position\">\n<h2 id=\"title\">No position chosen</h2>\n"
           "<p id=\"facts\">Click a position in the picture, or give its number.</p>\n"

           "<form id=\"goto\"><input id=\"number\" type=\"number\" min=\"0\" max=\"65535\" "
           "aria-label=\"Position number\"> <button type=\"submit\">Show</button></form>\n"
           "<img id=\"board\" alt=\"\" hidden>\n"
           "<p id=\"noboard\" hidden>The page holds no picture of this board: beyond " +
           std::to_string(everyboard) +
           " positions only those of the start, the won positions and the shortest known solution.</p>\n"
           "<h3>Moves from it: <span id=\"outcount\"></span></h3>\n<ul id=\"out\"></ul>\n"
           "<h3>Moves to it: <span id=\"incount\"></span></h3>\n<ul id=\"in\"></ul>\n</section>\n";
    out += "<section id=\"figures\">\n<h2>Figures of the whole graph</h2>\n<pre>" + htmlescaped(parts.figures) +
           "</pre>\n</section>\n</aside>\n</main>\n";
    // With the type application/json the browser keeps this as data and does not run it. The
    // script parses its text and reads the solution's length from data-solution.
    out += "<script type=\"application/json\" id=\"positions\" data-solution=\"" + solution + "\">" +
           positionsjson(g, kept, path, parts.boards) + "</script>\n";
    // Last in the body on purpose: an inline script runs as soon as it is parsed, and this one
    // looks up the picture, the panel and the data at once.
    out += "<script>\n" + std::string(script) + "</script>\n</body>\n</html>\n";
    return out;
}

}  // namespace tess
