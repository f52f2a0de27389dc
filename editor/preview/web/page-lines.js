// The page's lines as its structure shows them, kept in the application's
// world (the page's own scripts stay off): each converted line ends with the
// "<br>" the preview appends, and the page file puts a line break after it,
// so a <br> followed by text that starts with a line break ends a line.
//
// The lines that lie in the message cell itself (not inside a quote, a list
// or a tag left open) are grouped, a few dozen at a time, into blocks of
// their own. A block starts with its first line's content and ends with the
// line break after its last line, so it looks exactly as the lines did; but
// the engine then lays out again only the block an edit touched, instead of
// every line of the message. A block of plain inline text is no wider than
// its lines: when a line grows and the message's table widens, the other
// blocks keep their width and are not laid out again.
//
// The object lives under a symbol, not a name: an element of the message
// with that id or name would stand in for a named property of the window
// (and a named picture or form for a method of the document), so the
// document's methods are taken from its prototype too.
if (!window[Symbol.for('quillmark.lines')]) {
  window[Symbol.for('quillmark.lines')] = (function () {
    var doc = document;
    var proto = Document.prototype;
    function query(selector) { return proto.querySelector.call(doc, selector); }
    function make(tag) { return proto.createElement.call(doc, tag); }
    function newRange() { return proto.createRange.call(doc); }
    function bodyOf() { return Object.getOwnPropertyDescriptor(proto, 'body').get.call(doc); }
    var BLOCK = 'QUILLMARK-LINES';
    var blockSize = 0;  // lines per block, once grouped
    var ends = null;
    function cell() {
      return query('.postcolor td') || bodyOf();
    }
    function isBlock(node) {
      return node !== null && node.nodeType === 1 && node.tagName === BLOCK;
    }
    function endsLine(br) {
      var next = br.nextSibling;
      return next !== null && next.nodeType === 3 && next.data.charAt(0) === '\n';
    }
    function lineEnds() {
      if (ends === null) {
        ends = [];
        var all = cell().getElementsByTagName('br');
        for (var i = 0; i < all.length; ++i)
          if (endsLine(all[i])) ends.push(all[i]);
      }
      return ends;
    }
    // Where line n starts: just past the previous line's break, or for the
    // first line past the two line breaks the page puts after its head.
    function startOf(n) {
      if (n === 0) {
        var first = cell().firstChild;
        return first !== null && first.nodeType === 3 && first.data.substring(0, 2) === '\n\n'
            ? {node: first, offset: 2} : null;
      }
      var before = lineEnds()[n - 1].nextSibling;
      return {node: before, offset: 1};
    }
    function indexOf(node) {
      var i = 0;
      for (var n = node.parentNode.firstChild; n !== node; n = n.nextSibling) ++i;
      return i;
    }
    // Where line n's own nodes begin: as startOf, but past the end of a
    // block, and at the start of the next block when the line is its first.
    function lineStart(n) {
      var s = startOf(n);
      if (s === null || s.offset < s.node.data.length) return s;
      var node = s.node;
      while (node.nextSibling === null && isBlock(node.parentNode)) node = node.parentNode;
      var next = node.nextSibling;
      if (isBlock(next)) return {node: next, offset: 0};
      if (node === s.node) return s;
      return {node: node.parentNode, offset: indexOf(node) + 1};
    }
    function outsideBlocks(node) {
      while (isBlock(node)) node = node.parentNode;
      return node;
    }
    // Whether a block's lines look the same in a box as wide as themselves
    // as across the whole cell: text in inline tags only, none of them
    // aligned, floated, styled or sized by the width around it.
    var inlineTags = /^(BR|B|I|U|S|STRIKE|EM|STRONG|FONT|SPAN|A|IMG|SUB|SUP|SMALL|BIG|WBR)$/;
    var inlineAttributes = /^(href|target|title|alt|src|border|color|size|face|name|rel|width|height)$/;
    var narrowCell = null;  // whether the cell lays its lines out from the left
    function narrowCellLook() {
      if (narrowCell === null) {
        var look = getComputedStyle(cell());
        narrowCell = look.direction === 'ltr' &&
                     (look.textAlign === 'start' || look.textAlign === 'left');
      }
      return narrowCell;
    }
    function inlineElement(e) {
      if (!inlineTags.test(e.tagName)) return false;
      for (var k = 0; k < e.attributes.length; ++k) {
        var a = e.attributes[k];
        if (!inlineAttributes.test(a.name) || a.value.indexOf('%') >= 0) return false;
      }
      return true;
    }
    function narrowable(block) {
      if (!narrowCellLook()) return false;
      var all = block.getElementsByTagName('*');
      for (var i = 0; i < all.length; ++i)
        if (!inlineElement(all[i])) return false;
      return true;
    }
    function fit(block) {
      if (!isBlock(block) || block.parentNode === null) return;
      var width = narrowable(block) ? 'fit-content' : '';
      if (block.style.width !== width) block.style.width = width;
    }
    function makeBlock() {
      var block = make(BLOCK);
      block.style.display = 'block';
      return block;
    }
    function dropIfEmpty(node) {
      if (isBlock(node) && node.parentNode !== null && node.textContent === '' &&
          node.getElementsByTagName('*').length === 0)
        node.parentNode.removeChild(node);
    }
    // Elements a line may be put into and parse there as in the whole page.
    var plainAncestors = /^(QUILLMARK-LINES|DIV|SPAN|B|I|U|S|STRIKE|EM|STRONG|FONT|SUB|SUP|CENTER|SMALL|BIG|BLOCKQUOTE|TD|TR|TBODY|TABLE|BODY|HTML)$/;
    function plainPlace(node) {
      for (var e = node; e !== null; e = e.parentElement)
        if (!plainAncestors.test(e.tagName)) return false;
      return true;
    }
    // Whether element b, just parsed, has a's tag, attributes and child
    // structure, text aside.
    function sameShape(a, b) {
      if (a.nodeType !== b.nodeType) return false;
      if (a.nodeType === 3) return true;
      if (a.nodeType !== 1 || a.tagName !== b.tagName) return false;
      if (a.attributes.length !== b.attributes.length) return false;
      for (var i = 0; i < b.attributes.length; ++i)
        if (a.getAttribute(b.attributes[i].name) !== b.attributes[i].value) return false;
      if (a.childNodes.length !== b.childNodes.length) return false;
      for (var k = 0; k < b.childNodes.length; ++k)
        if (!sameShape(a.childNodes[k], b.childNodes[k])) return false;
      return true;
    }
    function setTexts(a, b) {
      if (a.nodeType === 3) {
        if (a.data !== b.data) a.data = b.data;
        return;
      }
      for (var k = 0; k < b.childNodes.length; ++k) setTexts(a.childNodes[k], b.childNodes[k]);
    }
    // A line whose tags stay as they were takes only its new text: the engine
    // then lays out the change, not the nodes around it anew. False, with
    // the page untouched, when its tags changed.
    function retext(start, end, fragment) {
      var old = [];
      var head = '';
      var n;
      if (start.node.nodeType === 3) {
        head = start.node.data.substring(start.offset);
        n = start.node.nextSibling;
      } else {
        n = start.node.childNodes[start.offset] || null;
      }
      for (; n !== null; n = n.nextSibling) {
        old.push(n);
        if (n === end) break;
      }
      if (old.length === 0 || old[old.length - 1] !== end) return false;
      var now = Array.prototype.slice.call(fragment.childNodes, 0, -1);  // its line end aside
      var first = 0;
      var headText = null;
      if (head !== '') {
        if (now.length === 0 || now[0].nodeType !== 3) return false;
        headText = now[0].data;
        first = 1;
      }
      if (now.length - first !== old.length) return false;
      for (var i = 0; i < old.length; ++i)
        if (!sameShape(old[i], now[first + i])) return false;
      if (headText !== null && head !== headText)
        start.node.data = start.node.data.substring(0, start.offset) + headText;
      for (var k = 0; k < old.length; ++k) setTexts(old[k], now[first + k]);
      return true;
    }
    function sameTag(a, b) {
      if (a.nodeType !== 1 || b.nodeType !== 1 || a.tagName !== b.tagName) return false;
      if (a.attributes.length !== b.attributes.length) return false;
      for (var i = 0; i < b.attributes.length; ++i)
        if (a.getAttribute(b.attributes[i].name) !== b.attributes[i].value) return false;
      return true;
    }
    // The nodes old of parent become the nodes now (just parsed, not in the
    // page): those equal at either end stay, a text or an element of the
    // same tag in between takes the new one's text and children, and the
    // rest in between is replaced, before after when nothing old follows.
    function morphChildren(parent, old, now, after) {
      var p = 0;
      while (p < old.length && p < now.length && old[p].isEqualNode(now[p])) ++p;
      var s = 0;
      while (s < old.length - p && s < now.length - p &&
             old[old.length - 1 - s].isEqualNode(now[now.length - 1 - s])) ++s;
      var oldMiddle = old.slice(p, old.length - s);
      var newMiddle = now.slice(p, now.length - s);
      var paired = oldMiddle.length === newMiddle.length;
      for (var i = 0; paired && i < oldMiddle.length; ++i)
        paired = (oldMiddle[i].nodeType === 3 && newMiddle[i].nodeType === 3) ||
                 sameTag(oldMiddle[i], newMiddle[i]);
      if (paired) {
        for (var k = 0; k < oldMiddle.length; ++k) {
          if (oldMiddle[k].nodeType === 3) {
            if (oldMiddle[k].data !== newMiddle[k].data) oldMiddle[k].data = newMiddle[k].data;
          } else {
            morphChildren(oldMiddle[k], Array.prototype.slice.call(oldMiddle[k].childNodes),
                          Array.prototype.slice.call(newMiddle[k].childNodes), null);
          }
        }
        return;
      }
      var before = s > 0 ? old[old.length - s] : after;
      for (var r = 0; r < oldMiddle.length; ++r) parent.removeChild(oldMiddle[r]);
      for (var n = 0; n < newMiddle.length; ++n) parent.insertBefore(newMiddle[n], before);
    }
    // Lines from start to the line end last become those of fragment
    // (each followed by its line break), changing only the nodes that
    // differ: an element of many lines (a quote, a list) typed in is laid
    // out again where it changed, not whole. The line ends of the lines
    // now there; false, with the page untouched, when the lines do not lie
    // side by side in one element.
    function morphRun(start, last, fragment) {
      var parent = start.node.nodeType === 3 ? start.node.parentNode : start.node;
      if (last.parentNode !== parent) return false;
      var tail = fragment.lastChild;
      if (tail === null || tail.nodeType !== 3 || tail.data !== '\n') return false;
      var now = Array.prototype.slice.call(fragment.childNodes, 0, -1);
      var old = [];
      var n;
      var inText = start.node.nodeType === 3;
      if (inText) {
        if (now.length === 0 || now[0].nodeType !== 3) return false;
        n = start.node.nextSibling;
      } else {
        n = start.node.childNodes[start.offset] || null;
      }
      for (; n !== null; n = n.nextSibling) {
        old.push(n);
        if (n === last) break;
      }
      if (old.length === 0 || old[old.length - 1] !== last) return false;
      if (inText) {
        var head = now.shift().data;
        if (start.node.data.substring(start.offset) !== head)
          start.node.data = start.node.data.substring(0, start.offset) + head;
      }
      // The nodes round the run stay as they are.
      var before = inText ? start.node : old[0].previousSibling;
      var after = last.nextSibling;
      morphChildren(parent, old, now, after);
      // The run's line ends, old and new, in the order they now stand.
      var found = [];
      for (var m = before !== null ? before.nextSibling : parent.firstChild;
           m !== null && m !== after; m = m.nextSibling) {
        if (m.nodeType !== 1) continue;
        if (m.nodeName === 'BR') {
          if (endsLine(m)) found.push(m);
          continue;
        }
        var inside = m.getElementsByTagName('br');
        for (var k = 0; k < inside.length; ++k)
          if (endsLine(inside[k])) found.push(inside[k]);
      }
      return found;
    }
    // A block lines were pasted into is cut again into blocks of the usual
    // size once it holds more than twice that many.
    function split(block) {
      if (blockSize === 0 || !isBlock(block) || block.parentNode === null) return;
      var breaks = [];
      for (var n = block.firstChild; n !== null; n = n.nextSibling)
        if (n.nodeName === 'BR' && endsLine(n)) breaks.push(n);
      if (breaks.length <= 2 * blockSize) return;
      // From the last cut: each takes the rest of the block after it.
      var last = Math.floor((breaks.length - 1) / blockSize) * blockSize - 1;
      for (var k = last; k >= blockSize - 1; k -= blockSize) {
        var after = breaks[k].nextSibling;
        if (after.data.length > 1) after.splitText(1);
        if (after.nextSibling === null) continue;
        var rest = makeBlock();
        block.parentNode.insertBefore(rest, block.nextSibling);
        while (after.nextSibling !== null) rest.appendChild(after.nextSibling);
        fit(rest);
      }
      fit(block);
    }
    // Lines [first, last] of the cell itself become one block.
    function wrap(c, first, last) {
      var start = startOf(first);
      var after = lineEnds()[last].nextSibling;
      if (after.data.length > 1) after.splitText(1);
      var from = start.offset < start.node.data.length ? start.node.splitText(start.offset)
                                                       : start.node.nextSibling;
      var block = makeBlock();
      c.insertBefore(block, from);
      for (var n = from, next; n !== null; n = next) {
        next = n.nextSibling;
        block.appendChild(n);
        if (n === after) break;
      }
      fit(block);
    }
    return {
      // Groups the lines that lie in the message cell itself into blocks of
      // at most size lines, unless the page has more than most lines. The
      // number of blocks made.
      group: function (size, most) {
        var c = query('.postcolor td');
        if (c === null) return 0;
        var list = lineEnds();
        if (list.length > most) return 0;
        blockSize = size;
        var runs = [];
        var from = -1;
        for (var n = 0; n <= list.length; ++n) {
          var own = n < list.length && list[n].parentNode === c &&
                    (n === 0 ? startOf(0) !== null : list[n - 1].parentNode === c);
          if (own && from < 0) from = n;
          if (from >= 0 && (!own || n - from === size)) {
            runs.push([from, n - 1]);
            from = own ? n : -1;
          }
        }
        // From the last: wrapping a run splits the text its start shares
        // with the line before, which an earlier run still has to find.
        for (var r = runs.length - 1; r >= 0; --r) wrap(c, runs[r][0], runs[r][1]);
        return runs.length;
      },
      count: function () { return lineEnds().length; },
      // Scrolls so that line n (or the last there is) stands at fraction of
      // the view's height, never sideways. True when line n is there.
      show: function (n, fraction) {
        var list = lineEnds();
        if (list.length === 0) return false;
        var line = Math.min(n, list.length - 1);
        var range = newRange();
        var start = startOf(line);
        if (start !== null) range.setStart(start.node, start.offset);
        else range.setStartBefore(list[line]);
        range.setEndAfter(list[line]);
        var top = Infinity;
        var rects = range.getClientRects();
        for (var i = 0; i < rects.length; ++i)
          if (rects[i].height > 0 && rects[i].top < top) top = rects[i].top;
        if (top === Infinity) top = list[line].getBoundingClientRect().top;
        window.scrollTo(0, Math.max(0, top + window.scrollY - fraction * window.innerHeight));
        return line === n;
      },
      // The message cell's markup with the blocks taken out again, as the
      // page file's own parse gives it, and how many blocks there are; for
      // checks.
      html: function () {
        var copy = cell().cloneNode(true);
        var blocks = copy.getElementsByTagName(BLOCK);
        while (blocks.length > 0) {
          var block = blocks[0];
          while (block.firstChild !== null) block.parentNode.insertBefore(block.firstChild, block);
          block.parentNode.removeChild(block);
        }
        return copy.innerHTML;
      },
      blocks: function () { return cell().getElementsByTagName(BLOCK).length; },
      // The text of line n as shown, for checks.
      text: function (n) {
        var range = newRange();
        var start = startOf(n);
        range.setStart(start.node, start.offset);
        range.setEndAfter(lineEnds()[n]);
        return range.toString();
      },
      // The message becomes the converted lines html, all of them, in one
      // step that keeps the reader's place (the end of the page, for a
      // reader there): the old lines stay painted until the new ones are
      // in, laid out at that place. Their blocks are made before the
      // engine first lays them out.
      replaceAll: function (html, size, most) {
        var c = query('.postcolor td');
        if (c === null) return false;
        var root = doc.documentElement;
        var y = window.scrollY;
        var atEnd = y > 0 && y + window.innerHeight >= root.scrollHeight - 2;
        // The page puts two line breaks after its head and one before its
        // tail.
        var source = '\n\n';
        for (var i = 0; i < html.length; ++i) source += html[i] + '\n';
        source += '\n';
        var range = newRange();
        range.selectNodeContents(c);
        var fragment = range.createContextualFragment(source);
        while (c.firstChild !== null) c.removeChild(c.lastChild);
        c.appendChild(fragment);
        ends = null;
        this.group(size, most);
        window.scrollTo(0, atEnd ? root.scrollHeight : y);
        return true;
      },
      // Lines [first, first + oldCount) become the converted lines html;
      // toEnd when they run to the end of the message, an element they open
      // left open to the page's tail. False, with the page untouched, when
      // their place in the page is not one they can be put into alone: the
      // caller loads the whole page.
      replace: function (first, oldCount, expected, html, toEnd) {
        var list = lineEnds();
        if (list.length !== expected || first + oldCount > list.length) return false;
        if (toEnd && first + oldCount !== list.length) return false;
        var start = lineStart(first);
        if (start === null) return false;
        var parent = start.node.nodeType === 3 ? start.node.parentNode : start.node;
        var end = oldCount > 0 ? list[first + oldCount - 1].nextSibling : start.node;
        var endOffset = oldCount > 0 ? 1 : start.offset;
        if (toEnd) {
          // The line break the page's tail puts before the cell's end is
          // inside what is left open, and goes with the lines.
          end = cell();
          endOffset = end.childNodes.length;
        }
        if (end === null) return false;
        var endParent = end.nodeType === 3 ? end.parentNode : end;
        // Across blocks, never across any other element: the lines then
        // parse as they would in the whole page.
        if (outsideBlocks(endParent) !== outsideBlocks(parent) || !plainPlace(parent) ||
            !plainPlace(endParent))
          return false;
        var range = newRange();
        range.setStart(start.node, start.offset);
        range.setEnd(end, endOffset);
        var source = '';
        for (var i = 0; i < html.length; ++i) source += html[i] + '\n';
        if (toEnd) source += '\n';
        var fragment = range.createContextualFragment(source);
        if (oldCount === 1 && html.length === 1 && retext(start, list[first], fragment))
          return true;
        var added = [];
        var breaks = fragment.querySelectorAll('br');
        for (var k = 0; k < breaks.length; ++k)
          if (endsLine(breaks[k])) added.push(breaks[k]);
        if (added.length !== html.length) return false;
        var morphed = !toEnd && oldCount > 1 && morphRun(start, list[first + oldCount - 1], fragment);
        if (morphed) {
          if (morphed.length === html.length)
            Array.prototype.splice.apply(list, [first, oldCount].concat(morphed));
          else
            ends = null;  // found again when next asked
          fit(parent);
          split(parent);
          return true;
        }
        range.deleteContents();
        range.insertNode(fragment);
        dropIfEmpty(parent);
        dropIfEmpty(endParent);
        fit(parent);
        fit(endParent);
        split(parent);
        Array.prototype.splice.apply(list, [first, oldCount].concat(added));
        return true;
      }
    };
  })();
}
