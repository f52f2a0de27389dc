// A reader at the end of the page follows the text as it grows there: %1 is
// the horizontal scroll position.
window.scrollTo(%1, document.body.scrollHeight);
