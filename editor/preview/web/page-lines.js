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
    // The way back, from a place in the page to the text's line. The page
    // is asked, never listened to: the application calls these at a click,
    // a key or a menu of the user's, and checks what they answer.
    var elementProto = Element.prototype;
    var nodeProto = Node.prototype;
    // The converter's captions: text a tag made, not the message's own.
    var CAPTIONS = '.quotetop, .codetop, .hidetop';
    function rootOf() {
      return Object.getOwnPropertyDescriptor(proto, 'documentElement').get.call(doc);
    }
    function pointAt(node, offset) {
      var range = newRange();
      range.setStart(node, offset);
      return range;
    }

    // Where each line ends. The page file puts a line break after every
    // line, and they are the only line breaks in the message cell (a line's
    // own text holds none), so the n-th break after the first line's start
    // ends line n. Where each line's "<br>" stays before its break, the line
    // ends above find them; in a table the parser moves the "<br>" of a line
    // that holds only the table's structure ("<tr>", "</table>") out before
    // the table, and its break then stands alone inside it, so there the
    // breaks are looked for in the text itself. The application tells how
    // many lines the page holds (pageLines) with each question.
    var pageLines = -1;
    var breaks = null;  // every break, in order, once looked for
    // False while the document has no body yet to hold the message (asked
    // as the page loads).
    function asked(lines) {
      pageLines = typeof lines === 'number' ? lines : -1;
      return cell() !== null;
    }
    function byTheirEnds() {
      return pageLines < 0 || lineEnds().length === pageLines;
    }
    function allBreaks() {
      if (breaks === null) {
        breaks = [];
        var start = startOf(0);
        var walker = proto.createTreeWalker.call(doc, cell(), NodeFilter.SHOW_TEXT |
                                                 NodeFilter.SHOW_COMMENT);
        if (start !== null) walker.currentNode = start.node;
        var from = start !== null ? start.offset : 0;
        for (var t = start !== null ? start.node : walker.nextNode(); t !== null;
             t = walker.nextNode(), from = 0) {
          for (var i = t.data.indexOf('\n', from); i >= 0; i = t.data.indexOf('\n', i + 1))
            breaks.push({node: t, offset: i});
        }
      }
      return breaks;
    }
    function lineCount() {
      return byTheirEnds() ? lineEnds().length : Math.min(pageLines, allBreaks().length);
    }
    // The break that ends line n.
    function breakOf(n) {
      return byTheirEnds() ? {node: lineEnds()[n].nextSibling, offset: 0} : allBreaks()[n];
    }
    // Where line n begins.
    function beginningOf(n) {
      if (n > 0) {
        var before = breakOf(n - 1);
        return {node: before.node, offset: before.offset + 1};
      }
      var start = startOf(0);
      return start !== null ? start : {node: cell(), offset: 0};
    }
    function lineRange(n) {
      var range = newRange();
      var start = beginningOf(n);
      var end = breakOf(n);
      range.setStart(start.node, start.offset);
      range.setEnd(end.node, end.offset);
      return range;
    }
    // The line the boundary point (node, offset) lies in: the first whose
    // break does not come before it. -1 outside the message.
    function lineOf(node, offset) {
      var count = lineCount();
      if (count === 0 || !nodeProto.contains.call(cell(), node)) return -1;
      var at = pointAt(node, offset);
      function upTo(k) {
        var end = breakOf(k);
        return at.comparePoint(end.node, end.offset) >= 0;
      }
      if (!upTo(count - 1)) return count - 1;  // the tail of the last line
      var low = 0;
      var high = count - 1;
      while (low < high) {
        var middle = (low + high) >> 1;
        if (upTo(middle)) high = middle;
        else low = middle + 1;
      }
      return low;
    }
    function ownText(t) {
      var parent = t.parentNode;
      return parent === null || parent.nodeType !== 1 ||
             elementProto.closest.call(parent, CAPTIONS) === null;
    }
    // Line n's own text (its text nodes in order, the captions left out) up
    // to and with the first piece at or after the point (node, offset):
    // {runs, at}, at being where the point lies in the runs joined.
    function textUpTo(n, node, offset) {
      var start = beginningOf(n);
      var end = breakOf(n);
      var point = pointAt(node, offset);
      var walker = proto.createTreeWalker.call(doc, cell(), NodeFilter.SHOW_TEXT);
      walker.currentNode = start.node;
      var t = start.node.nodeType === 3 ? start.node : walker.nextNode();
      var runs = [];
      var total = 0;
      var at = -1;
      for (; t !== null; t = walker.nextNode()) {
        if (t !== end.node &&
            (nodeProto.compareDocumentPosition.call(end.node, t) & Node.DOCUMENT_POSITION_FOLLOWING))
          break;
        var from = t === start.node ? start.offset : 0;
        var to = t === end.node ? end.offset : t.data.length;
        if (!ownText(t) || to <= from) {
          if (at < 0 && t === node) at = total;
          if (t === end.node) break;
          continue;
        }
        if (at < 0) {
          if (t === node) at = total + Math.min(Math.max(0, offset - from), to - from);
          else if (point.comparePoint(t, 0) === 1) at = total;  // the piece begins after the point
        }
        var data = t.data.substring(from, to);
        runs.push(data);
        total += data.length;
        if ((at >= 0 && total > at) || t === end.node) break;
      }
      return {runs: runs, at: at < 0 ? total : at};
    }
    function placeOf(node, offset) {
      var n = lineOf(node, offset);
      if (n < 0) return null;
      var text = textUpTo(n, node, offset);
      return {line: n, runs: text.runs, at: text.at};
    }
    function activeElement() {
      return Object.getOwnPropertyDescriptor(proto, 'activeElement').get.call(doc);
    }
    function linkOf(element) {
      return element === null ? null : elementProto.closest.call(element, 'a[href], area[href]');
    }

    // The caret's line marked: a band across the message over the boxes
    // the line made, in the application's own element outside the message
    // (so that the lines, the blocks and the page file never hold it), over
    // the text and translucent, the pointer passing through it.
    var band = null;
    var markedLine = -1;
    var bandLook = [
      ['position', 'absolute'], ['display', 'block'], ['margin', '0'], ['padding', '0'],
      ['border', '0'], ['pointer-events', 'none'], ['z-index', '2147483647'],
      ['background', 'rgba(255, 196, 0, 0.2)'], ['mix-blend-mode', 'multiply'],
      ['box-shadow', 'inset 3px 0 rgba(214, 140, 0, 0.8)']];
    function bandOf() {
      if (band === null) {
        band = make('QUILLMARK-CARET');
        for (var i = 0; i < bandLook.length; ++i)
          band.style.setProperty(bandLook[i][0], bandLook[i][1], 'important');
        band.setAttribute('aria-hidden', 'true');
        // The message's pictures and a window made narrower move the line.
        new ResizeObserver(placeBand).observe(cell());
      }
      if (band.parentNode === null) rootOf().appendChild(band);
      return band;
    }
    // The top and bottom of what line n shows, in the view; null when it
    // shows nothing (its text hidden, its break too).
    function lineBox(n) {
      var rects = lineRange(n).getClientRects();
      // The line's end gives an empty box at the start of the next line,
      // where the white space after its break lies: boxes of no width count
      // only for a line that has nothing wider.
      function span(wide) {
        var top = Infinity;
        var bottom = -Infinity;
        for (var i = 0; i < rects.length; ++i) {
          if (rects[i].height <= 0 || (wide && rects[i].width <= 0)) continue;
          top = Math.min(top, rects[i].top);
          bottom = Math.max(bottom, rects[i].bottom);
        }
        return top === Infinity ? null : {top: top, bottom: bottom};
      }
      return span(true) || span(false);
    }
    // Puts the band on the marked line, or on the nearest line that shows
    // something (the one before it when two are as near). The line it is
    // on; -1 when there is none.
    function placeBand() {
      var count = lineCount();
      var n = Math.min(markedLine, count - 1);
      for (var distance = 0; n >= 0 && distance < count; ++distance) {
        var candidates = distance === 0 ? [n] : [n - distance, n + distance];
        for (var k = 0; k < candidates.length; ++k) {
          var line = candidates[k];
          if (line < 0 || line >= count) continue;
          var box = lineBox(line);
          if (box === null) continue;
          var across = cell().getBoundingClientRect();
          setBand({display: 'block', left: (across.left + window.scrollX) + 'px',
                   width: across.width + 'px', top: (box.top + window.scrollY) + 'px',
                   height: (box.bottom - box.top) + 'px'});
          return line;
        }
        if (n - distance < 0 && n + distance >= count) break;
      }
      if (band !== null) setBand({display: 'none'});
      return -1;
    }
    // Sets what of the band's place changed: a typed key moves no band, and
    // the page then has no style of it to work out again.
    var bandPlace = {};
    function setBand(place) {
      var b = bandOf();
      for (var name in place) {
        if (bandPlace[name] === place[name]) continue;
        bandPlace[name] = place[name];
        b.style.setProperty(name, place[name], 'important');
      }
    }
    // The bottom of line n in the view; -Infinity when it shows nothing.
    function bottomOf(n) {
      if (byTheirEnds()) return lineEnds()[n].getBoundingClientRect().bottom;
      var box = lineBox(n);
      return box === null ? -Infinity : box.bottom;
    }

    return {
      // The questions below take the number of lines the page holds, as
      // lines (see breakOf).
      //
      // The place of the page at (x, y) of the view, as the text's line
      // and its own text up to there (see textUpTo): {line, runs, at,
      // link}, link true over a link; null outside the message.
      place: function (x, y, lines) {
        if (!asked(lines)) return null;
        var range = proto.caretRangeFromPoint.call(doc, x, y);
        if (range === null) return null;
        var place = placeOf(range.startContainer, range.startOffset);
        if (place === null) return null;
        place.link = linkOf(proto.elementFromPoint.call(doc, x, y)) !== null;
        return place;
      },
      // The place of "Перейти к тексту": the link that has the keyboard, or
      // where the first line in view begins to show (its first row in view,
      // for a long line begun above the view). With follow true a link that
      // has the keyboard is followed instead, as the key would, and the
      // answer is null.
      keyPlace: function (follow, lines) {
        if (!asked(lines)) return null;
        var link = linkOf(activeElement());
        if (link !== null && nodeProto.contains.call(cell(), link)) {
          if (follow) {
            HTMLElement.prototype.click.call(link);
            return null;
          }
          return placeOf(link, 0);
        }
        var count = lineCount();
        if (count === 0) return null;
        var low = 0;
        var high = count - 1;
        while (low < high) {  // the first line whose end is below the view's top
          var middle = (low + high) >> 1;
          if (bottomOf(middle) > 0) high = middle;
          else low = middle + 1;
        }
        var box = lineBox(low);
        if (box !== null && box.top < 0) {
          // A long line begun above the view: where its first row in view begins.
          var range = proto.caretRangeFromPoint.call(doc, cell().getBoundingClientRect().left + 1, 1);
          if (range !== null && lineOf(range.startContainer, range.startOffset) === low)
            return placeOf(range.startContainer, range.startOffset);
        }
        var start = beginningOf(low);
        return placeOf(start.node, start.offset);
      },
      // The selection's text and its two ends' places; null without one in
      // the message.
      selection: function (lines) {
        if (!asked(lines)) return null;
        var selection = window.getSelection();
        if (selection === null || selection.rangeCount === 0 || selection.isCollapsed) return null;
        var range = selection.getRangeAt(0);
        var from = placeOf(range.startContainer, range.startOffset);
        var to = placeOf(range.endContainer, range.endOffset);
        if (from === null || to === null) return null;
        return {text: selection.toString(), from: from, to: to};
      },
      // Marks line n (none when n < 0); the line marked, which is the
      // nearest that shows something.
      mark: function (n, lines) {
        if (!asked(lines)) return -1;
        markedLine = n;
        return placeBand();
      },
      // The band's top and bottom in the view, for checks; null when none shows.
      markBox: function () {
        if (band === null || band.parentNode === null || band.style.display === 'none') return null;
        var r = band.getBoundingClientRect();
        return [r.top, r.bottom];
      },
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
        breaks = null;
        return runs.length;
      },
      count: function () { return lineEnds().length; },
      // Scrolls so that line n (or the last there is) stands at fraction of
      // the view's height, never sideways. True when line n is there. The
      // page holds lines lines (see breakOf); by their ends when not told.
      show: function (n, fraction, lines) {
        if (!asked(lines)) return false;
        var count = lineCount();
        if (count === 0) return false;
        var line = Math.min(n, count - 1);
        var box = lineBox(line);
        var top = box !== null ? box.top
                  : byTheirEnds() ? lineEnds()[line].getBoundingClientRect().top
                  : breakOf(line).node.parentNode.getBoundingClientRect().top;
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
        breaks = null;
        return true;
      }
    };
  })();
}
