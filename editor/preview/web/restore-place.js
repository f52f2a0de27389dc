// Brings the reader back to their place: %1 and %2 are the scroll position.
window.scrollTo(%1, %2);
