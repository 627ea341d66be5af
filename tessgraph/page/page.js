/* The script of the graph page. Zoom by the wheel, the buttons and the keys
   + - 0, pan by dragging, and a click on a position (or a link to one, or
   its number) shows it. A drag that has moved is no click. The view box of
   the picture says which part of the drawing fills the view. With the
   level's table, each move from a position says its moves to a win, and a
   click on a cell of the heat map lists the drawn positions in it. The
   build embeds this file in tessgraph without this opening comment. */
(function () {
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
  function towintext(towin) {
    return towin === null ? 'no win' : towin === 0 ? 'won' : towin + (towin === 1 ? ' move' : ' moves') + ' to a win';
  }
  function fill(list, count, links, leading) {
    list.replaceChildren();
    count.textContent = links.length === 0 ? 'none' : String(links.length);
    for (const [other, move, towin, best] of links) {
      const li = document.createElement('li');
      if (leading) li.append(move + ' to ', positionlink(other));
      else li.append(positionlink(other), ': ' + move);
      if (towin !== undefined) li.append(', ' + towintext(towin));
      if (best) {
        li.classList.add('best');
        li.append(', on a shortest solution');
      }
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
    if (p.towin !== undefined && !p.won) facts.push(p.towin === null ? 'dead: no win can be reached' : towintext(p.towin));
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
  const heat = document.getElementById('heatmap');
  if (heat) {
    const cellfacts = document.getElementById('cellfacts');
    const cellpositions = document.getElementById('cellpositions');
    let chosen = null;
    const range = (from, to) => (from === to ? String(from) : from + ' to ' + to);
    heat.addEventListener('click', (e) => {
      const cell = e.target.closest('rect.cell');
      if (!cell) return;
      if (chosen) chosen.classList.remove('chosen');
      chosen = cell;
      cell.classList.add('chosen');
      const d = cell.dataset;
      const from = Number(d.depth);
      const to = Number(d.depthto);
      const dead = d.towin === 'none';
      const nearest = Number(d.towin);
      const farthest = Number(d.towinto);
      const inside = [];
      for (const [n, p] of Object.entries(positions)) {
        if (p.fromstart === undefined || p.fromstart < from || p.fromstart > to) continue;
        const towin = p.won ? 0 : p.towin;
        if (dead ? towin !== null : towin === null || towin < nearest || towin > farthest) continue;
        inside.push(Number(n));
      }
      inside.sort((a, b) => a - b);
      cellfacts.textContent = d.count + (d.count === '1' ? ' position' : ' positions') +
        ' of the table, ' + range(from, to) + ' moves from the start, ' +
        (dead ? 'no win' : range(nearest, farthest) + ' moves to a win') + '; ' +
        (inside.length === 0 ? 'none of them drawn here.' : inside.length + ' drawn here:');
      cellpositions.replaceChildren();
      for (const n of inside) {
        const li = document.createElement('li');
        li.append(positionlink(n));
        cellpositions.append(li);
      }
    });
  }
  apply();
  showhash();
})();
