// The gallery's script, in the head of every document. It loads before the
// pages: a picture that fails to load is counted, and on load the status line
// tells the pages and the errors, which a browser test reads back. The zoom is
// kept from one document to the next. On the front page, a card's picture
// opens at full size, and the find box shows the files and pages that hold
// its words; the pages' text comes from a script beside the views, loaded at
// the first word, as a browser loads a script from file:// and a server alike.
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

// A card's picture at full size; without the script, the link opens the picture.
document.addEventListener('click', function (event) {
  var preview = event.target.closest ? event.target.closest('a.preview') : null;
  var dialog = document.getElementById('full-size');
  if (dialog && event.target === dialog) dialog.close();
  if (!preview || !dialog || !dialog.showModal) return;
  event.preventDefault();
  var card = preview.closest('.card');
  document.getElementById('full-size-picture').src = preview.href;
  document.getElementById('full-size-picture').alt = preview.querySelector('img').alt;
  document.getElementById('full-size-title').textContent = preview.querySelector('img').alt;
  document.getElementById('full-size-pages').href = preview.dataset.page || card.querySelector('h3 a').href;
  dialog.showModal();
});

document.addEventListener('DOMContentLoaded', function () {
  var box = document.getElementById('find');
  if (!box) return;
  var cards = Array.prototype.slice.call(document.querySelectorAll('article.card'));
  var count = document.getElementById('found-count');
  var perPart = Number(box.dataset.partPages);
  var waiting = null;
  var pages = null;  // each file's pages: [picture, words in small letters]

  function withIndex(then) {
    if (pages) return then();
    if (waiting) return waiting.push(then);
    waiting = [then];
    var script = document.createElement('script');
    script.src = box.dataset.index;
    script.onload = function () {
      pages = {};
      Object.keys(window.galleryIndex).forEach(function (entry) {
        pages[entry] = window.galleryIndex[entry].map(function (page) { return [page[0], page[1].toLowerCase()]; });
      });
      waiting.forEach(function (call) { call(); });
    };
    document.head.appendChild(script);
  }

  // The page's place in the views: the part of the file's view that holds it.
  function pageLink(card, page) {
    var at = Number(card.dataset.offset) + page;
    var part = Math.floor(at / perPart);
    return card.dataset.view + (part ? '-' + (part + 1) : '') + '.html#file-' + card.dataset.entry + '-page-' + (page + 1);
  }

  function show(card, picture, page) {
    var preview = card.querySelector('a.preview');
    var img = preview.querySelector('img');
    preview.href = img.src = box.dataset.folder + encodeURIComponent(picture);
    img.alt = card.dataset.file + ' page ' + (page + 1);
    if (page > 0) preview.dataset.page = pageLink(card, page); else delete preview.dataset.page;
  }

  function reset() {
    document.body.classList.remove('finding');
    count.textContent = '';
    cards.forEach(function (card) {
      card.hidden = false;
      card.querySelector('.found').textContent = '';
      if (pages && pages[card.dataset.entry] && pages[card.dataset.entry].length) show(card, pages[card.dataset.entry][0][0], 0);
    });
    document.querySelectorAll('section.kind').forEach(function (section) { section.hidden = false; });
  }

  // Every word in the page's text, or in the file's name, menu and level.
  function find(words) {
    var files = 0, found = 0;
    cards.forEach(function (card) {
      var own = pages[card.dataset.entry] || [];
      var hits = [];
      own.forEach(function (page, i) {
        var text = card.dataset.find + '\n' + page[1];
        if (words.every(function (word) { return text.indexOf(word) >= 0; })) hits.push(i);
      });
      card.hidden = hits.length === 0;
      var line = card.querySelector('.found');
      line.textContent = '';
      if (!hits.length) return;
      ++files;
      found += hits.length;
      show(card, own[hits[0]][0], hits[0]);
      line.appendChild(document.createTextNode(hits.length === 1 ? 'on page ' : 'on pages '));
      hits.slice(0, 30).forEach(function (i, n) {
        if (n) line.appendChild(document.createTextNode(', '));
        var a = document.createElement('a');
        a.href = pageLink(card, i);
        a.textContent = String(i + 1);
        line.appendChild(a);
      });
      if (hits.length > 30) line.appendChild(document.createTextNode(' and ' + (hits.length - 30) + ' more'));
    });
    document.querySelectorAll('section.kind').forEach(function (section) {
      section.hidden = !section.querySelector('article.card:not([hidden])');
    });
    count.textContent = files ? found + (found === 1 ? ' page' : ' pages') + ' in ' + files +
      (files === 1 ? ' file' : ' files') : 'no page holds that';
  }

  function run() {
    var query = box.value.trim().toLowerCase();
    if (!query) return reset();
    document.body.classList.add('finding');
    withIndex(function () {
      if (box.value.trim().toLowerCase() === query) find(query.split(/\s+/));
    });
  }
  box.addEventListener('input', run);
  box.form.addEventListener('submit', function (event) { event.preventDefault(); run(); });
  if (box.value) run();  // as the browser kept it, coming back
});
