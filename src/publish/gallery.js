// The gallery's script, in the head of every document. It loads before the
// pages: a picture that fails to load is counted, and on load the status line
// tells the pages and the errors, which a browser test reads back. The zoom is
// kept from one document to the next.
window.galleryErrors = [];
window.addEventListener('error', function (event) {
  var target = event.target;
  window.galleryErrors.push(target && target.tagName ? target.tagName + ' failed to load' : String(event.message));
}, true);
try { if (localStorage.getItem('talovex-zoom') === '2') document.documentElement.classList.add('zoom2'); } catch (e) {}
document.addEventListener('click', function (event) {
  var button = event.target.closest ? event.target.closest('[data-zoom]') : null;
  if (!button) return;
  var two = button.dataset.zoom === '2';
  document.documentElement.classList.toggle('zoom2', two);
  try { localStorage.setItem('talovex-zoom', two ? '2' : '1'); } catch (e) {}
});
window.addEventListener('load', function () {
  var status = document.getElementById('status');
  if (!status) return;
  var pages = document.querySelectorAll('figure.page').length;
  status.dataset.pages = String(pages);
  status.dataset.errors = String(window.galleryErrors.length);
  status.textContent = window.galleryErrors.length ? 'errors: ' + window.galleryErrors.join('; ') : '';
});
