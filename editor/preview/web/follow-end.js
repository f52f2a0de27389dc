// A reader at the end of the page follows the text as it grows there, at the
// page's left edge.
window.scrollTo(0, document.body.scrollHeight);
