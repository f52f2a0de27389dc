// Brings the reader back to their place: %1 is the vertical scroll position.
// Never sideways: a horizontal position kept from a wider page would cut off
// the left of this one.
window.scrollTo(0, %1);
