// A click on a link that leaves the computer does nothing. The page's
// navigation filter is not enough: a link the engine finds invalid (the
// converter writes web links as "http://host;\"") never reaches it, and the
// engine would show an empty error page instead. Links to local documents
// and to anchors resolve to file addresses and are followed as before.
document.addEventListener('click', function (event) {
  var link = event.target && event.target.closest
             ? event.target.closest('a[href], area[href]') : null;
  if (link && link.protocol !== 'file:')
    event.preventDefault();
}, true);
