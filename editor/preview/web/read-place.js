// Where the reader is: the vertical scroll position, and whether they are at
// the end of the page (the view's own scroll position lags behind the wheel).
[window.scrollY,
 window.scrollY + window.innerHeight >= document.documentElement.scrollHeight - 2]
