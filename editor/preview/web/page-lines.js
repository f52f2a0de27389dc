// The page's lines as its structure shows them, kept in the application's
// world (the page's own scripts stay off): each converted line ends with the
// "<br>" the preview appends, and the page file puts a line break after it,
// so a <br> followed by text that starts with a line break ends a line.
// Nothing is added to the page to find them.
if (!window.quillmarkLines) {
  window.quillmarkLines = (function () {
    var ends = null;
    function cell() {
      return document.querySelector('.postcolor td') || document.body;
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
    // Elements a line may be put into and parse there as in the whole page.
    var plainAncestors = /^(DIV|SPAN|B|I|U|S|STRIKE|EM|STRONG|FONT|SUB|SUP|CENTER|SMALL|BIG|BLOCKQUOTE|TD|TR|TBODY|TABLE|BODY|HTML)$/;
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
      var head = start.node.data.substring(start.offset);
      for (var n = start.node.nextSibling; n !== null; n = n.nextSibling) {
        old.push(n);
        if (n === end) break;
      }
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
    return {
      count: function () { return lineEnds().length; },
      // Scrolls so that line n (or the last there is) stands at fraction of
      // the view's height, never sideways. True when line n is there.
      show: function (n, fraction) {
        var list = lineEnds();
        if (list.length === 0) return false;
        var line = Math.min(n, list.length - 1);
        var range = document.createRange();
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
      // The text of line n as shown, for checks.
      text: function (n) {
        var range = document.createRange();
        var start = startOf(n);
        range.setStart(start.node, start.offset);
        range.setEndAfter(lineEnds()[n]);
        return range.toString();
      },
      // Lines [first, first + oldCount) become the converted lines html.
      // False, with the page untouched, when their place in the page is not
      // one a line can be put into alone: the caller loads the whole page.
      replace: function (first, oldCount, expected, html) {
        var list = lineEnds();
        if (list.length !== expected || first + oldCount > list.length) return false;
        var start = startOf(first);
        if (start === null) return false;
        var parent = start.node.parentNode;
        var end = oldCount > 0 ? list[first + oldCount - 1].nextSibling : start.node;
        if (end === null || end.parentNode !== parent || !plainPlace(parent)) return false;
        var range = document.createRange();
        range.setStart(start.node, start.offset);
        range.setEnd(end, oldCount > 0 ? 1 : start.offset);
        var source = '';
        for (var i = 0; i < html.length; ++i) source += html[i] + '\n';
        var fragment = range.createContextualFragment(source);
        if (oldCount === 1 && html.length === 1 && start.node.nodeType === 3 &&
            retext(start, list[first], fragment))
          return true;
        var added = [];
        var breaks = fragment.querySelectorAll('br');
        for (var k = 0; k < breaks.length; ++k)
          if (endsLine(breaks[k])) added.push(breaks[k]);
        if (added.length !== html.length) return false;
        range.deleteContents();
        range.insertNode(fragment);
        Array.prototype.splice.apply(list, [first, oldCount].concat(added));
        return true;
      }
    };
  })();
}
