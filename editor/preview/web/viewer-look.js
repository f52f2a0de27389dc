// Puts the viewer's style sheet (viewer-look.css, handed in as VIEWER_LOOK)
// over the page's own.
(function (css) {
  var style = document.createElement('style');
  style.textContent = css;
  (document.head || document.documentElement).appendChild(style);
})(VIEWER_LOOK);
