#!/usr/bin/env python3
"""The gallery's HTML read back whole, moved to another folder, and shown in
a real browser the size of a phone.

On a copy of the demo board whose Main menu has an entry holding <&>"' and a
display file whose name holds them, `talovex /r` builds the menus and
`talovex-preview --html ...` writes the gallery. The gallery is then moved
to another folder and the board removed, as a sysop copies it to a web
server's. Then every HTML file of it is parsed:

  - the entry's text and the file's name come back from the parser exactly
    as they are, and no tag is made of them (everything escaped);
  - every link and picture of every page names a file that is there inside
    the moved gallery, resolved from the folder of the page that holds it.

And in headless Chromium (when it is installed), driven over its DevTools
pipe in a window 390 CSS pixels wide, as a phone shows it:

  - the front page, a level view and the access view are no wider than the
    window;
  - words of the entry typed into the find box show the files that hold
    them and link the page of the level view that holds them; a word no page
    holds shows none;
  - a tap on a card's picture opens it at full size (640 pixels wide).

  gallery_html_check.py TALOVEX TALOVEX_PREVIEW DEMO_BOARD
"""

import base64
import html.parser
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import urllib.parse

# Each with a tag's start in it, which a parser (and a browser) would take
# as a tag if it were not escaped.
ODD = '<&>"\''
ENTRY = f'Fish <Chips> {ODD}'
ODD_FILE = f'<odd>{ODD}.ANS'
TAGS_OF_TEXT = {'chips', 'odd'}


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.text, self.tags, self.links = [], set(), []

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        for name, value in attrs:
            if name in ('href', 'src') and value is not None:
                self.links.append(value)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)

    def handle_data(self, data):
        self.text.append(data)


class Chromium:
    """Headless Chromium with a fresh profile, driven over --remote-debugging-pipe
    (commands on its fd 3, answers on its fd 4, each a JSON text and a NUL)."""

    FLAGS = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
             '--disable-component-update', '--disable-sync']

    def __init__(self, binary, profile):
        to_chromium, self._commands = os.pipe()
        self._answers, from_chromium = os.pipe()

        def on_fds_3_and_4():
            commands, answers = os.dup(to_chromium), os.dup(from_chromium)
            os.dup2(commands, 3)
            os.dup2(answers, 4)

        flags = self.FLAGS + ['--user-data-dir=' + profile, '--remote-debugging-pipe']
        if os.geteuid() == 0:
            flags.append('--no-sandbox')  # its sandbox does not start as root
        # Its home is the profile too, so what it keeps beside the profile
        # (dconf's settings, a cache) stays there.
        # Its temporary files, the singleton socket among them, go there too.
        os.makedirs(os.path.join(profile, 'tmp'), exist_ok=True)
        env = dict(os.environ, HOME=profile, XDG_CONFIG_HOME=os.path.join(profile, 'config'),
                   XDG_CACHE_HOME=os.path.join(profile, 'cache'), TMPDIR=os.path.join(profile, 'tmp'))
        # A session of its own, so that closing it ends its helper processes
        # too, before the profile is removed.
        self._process = subprocess.Popen([binary] + flags + ['about:blank'], preexec_fn=on_fds_3_and_4,
                                         close_fds=False, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL, env=env, start_new_session=True)
        os.close(to_chromium)
        os.close(from_chromium)
        self._read, self._events, self._last = b'', [], 0
        target = self.call('Target.createTarget', url='about:blank')['targetId']
        self._session = self.call('Target.attachToTarget', targetId=target, flatten=True)['sessionId']
        self.call('Page.enable', session=True)

    def close(self):
        os.killpg(self._process.pid, signal.SIGKILL)
        self._process.wait()
        os.close(self._commands)
        os.close(self._answers)

    def _message(self):
        while b'\0' not in self._read:
            piece = os.read(self._answers, 1 << 16)
            if not piece:
                raise RuntimeError('chromium ended')
            self._read += piece
        message, self._read = self._read.split(b'\0', 1)
        return json.loads(message)

    def call(self, method, session=False, **params):
        self._last += 1
        command = {'id': self._last, 'method': method, 'params': params}
        if session:
            command['sessionId'] = self._session
        os.write(self._commands, json.dumps(command).encode() + b'\0')
        while True:
            message = self._message()
            if message.get('id') == self._last:
                if 'error' in message:
                    raise RuntimeError(f'{method}: {message["error"]}')
                return message['result']
            self._events.append(message)

    def _await_event(self, method):
        while True:
            for i, event in enumerate(self._events):
                if event.get('method') == method:
                    return self._events.pop(i)
            self._events.append(self._message())

    def open(self, url, width, height=844, phone=True):
        self.call('Emulation.setDeviceMetricsOverride', session=True, width=width, height=height,
                  deviceScaleFactor=1, mobile=phone)
        self._events.clear()
        self.call('Page.navigate', session=True, url=url)
        self._await_event('Page.loadEventFired')

    def value(self, expression):
        """What the expression gives, a promise awaited."""
        answer = self.call('Runtime.evaluate', session=True, expression=expression, returnByValue=True,
                           awaitPromise=True)
        if 'exceptionDetails' in answer:
            raise RuntimeError(f'{expression}: {answer["exceptionDetails"]}')
        return answer['result'].get('value')

    def type(self, text):
        self.call('Input.insertText', session=True, text=text)

    def tap(self, selector):
        box = self.value(f'(function () {{ var e = document.querySelector({json.dumps(selector)}); '
                         'if (!e) return null; e.scrollIntoView(); var r = e.getBoundingClientRect(); '
                         'return [r.left + r.width / 2, r.top + r.height / 2]; })()')
        if box is None:
            raise RuntimeError(f'the page has no {selector}')
        for kind in ('mousePressed', 'mouseReleased'):
            self.call('Input.dispatchMouseEvent', session=True, type=kind, x=box[0], y=box[1], button='left',
                      clickCount=1)

    def screenshot(self, path):
        with open(path, 'wb') as f:
            f.write(base64.b64decode(self.call('Page.captureScreenshot', session=True, format='png')['data']))


def find_chromium():
    named = os.environ.get('TALOVEX_CHROMIUM')
    if named:
        return named
    return shutil.which('chromium') or shutil.which('chromium-browser')


# Until the page has settled: the find's index loaded, the dialog open.
SETTLED = 'new Promise(function (done) { setTimeout(done, 300); })'


def browser_faults(chromium, gallery, work):
    """What the browser shows wrong of the moved gallery."""
    faults = []
    browser = Chromium(chromium, os.path.join(work, 'profile'))
    try:
        for check in (check_widths, check_find, check_find_of_nothing, check_full_size):
            try:
                check(browser, gallery, faults)
            except RuntimeError as error:
                faults.append(f'{check.__name__}: {str(error)[:300]}')
    finally:
        browser.close()
    return faults


def check_widths(browser, gallery, faults):
    for document in ('gallery.html', 'gallery_files/level-10.html', 'gallery_files/access.html'):
        browser.open('file://' + os.path.join(gallery, document), 390)
        width = browser.value('document.documentElement.scrollWidth')
        if width > 390:
            faults.append(f'{document} is {width} pixels wide in a window of 390')
        errors = browser.value('window.galleryErrors.length')
        if errors:
            faults.append(f'{document}: {errors} errors loading it')


def check_find(browser, gallery, faults):
    browser.open('file://' + os.path.join(gallery, 'gallery.html'), 390)
    browser.tap('#find')
    browser.type('chips >"')
    browser.value(SETTLED)
    shown = browser.value('Array.from(document.querySelectorAll("article.card:not([hidden])"))'
                          '.map(function (card) { return card.dataset.file; }).join(" ")')
    # The Main menus of the levels that see the entry, in numeric order,
    # and the copy of one of them.
    if shown != 'MAIN10.ANS MAIN20.ANS MAIN100.ANS ' + ODD_FILE:
        faults.append(f'the find box shows "{shown}" for words of the entry')
    count = browser.value('document.getElementById("found-count").textContent')
    if count != '4 pages in 4 files':
        faults.append(f'the find box counts "{count}"')
    link = browser.value('(document.querySelector("article.card:not([hidden]) .found a") || {}).href')
    if not link:
        faults.append('the find box links no page')
        return
    browser.open(link, 390)
    holds = browser.value('(function () { var page = document.getElementById(location.hash.slice(1));'
                          f' return !!page && page.textContent.indexOf({json.dumps(ENTRY)}) >= 0; }})()')
    if not holds:
        faults.append(f'the find box links {link}, which is no page holding the entry')


def check_find_of_nothing(browser, gallery, faults):
    browser.open('file://' + os.path.join(gallery, 'gallery.html'), 390)
    browser.tap('#find')
    browser.type('no entry says this')
    browser.value(SETTLED)
    if browser.value('document.querySelectorAll("article.card:not([hidden])").length') != 0:
        faults.append('the find box shows files for words no page holds')


def check_full_size(browser, gallery, faults):
    browser.open('file://' + os.path.join(gallery, 'gallery.html'), 390)
    browser.tap('#kind-1 a.preview')
    browser.value(SETTLED)
    full = browser.value('(function () { var d = document.getElementById("full-size"); '
                         'var p = document.getElementById("full-size-picture"); '
                         'return [d.open, p.naturalWidth, p.getBoundingClientRect().width, '
                         'document.documentElement.scrollWidth]; })()')
    if full != [True, 640, 640, 390]:
        faults.append(f'a tap on a picture opens [open, width, shown width, page width] {full}')


def local_target(link):
    """The file a link names, or None for a link off the gallery."""
    parts = urllib.parse.urlsplit(link)
    if parts.scheme or parts.netloc or not parts.path:
        return None
    return urllib.parse.unquote(parts.path)


def main(argv):
    if len(argv) != 4:
        raise SystemExit(__doc__)
    talovex, preview, demo = (os.path.abspath(a) for a in argv[1:])
    work = tempfile.mkdtemp(prefix='talovex-gallery-')
    try:
        board = os.path.join(work, 'board')
        shutil.copytree(demo, board)
        display = os.path.join(board, 'bbs', 'DISPLAY')
        for name in os.listdir(display):
            if name != '.keep':
                os.remove(os.path.join(display, name))
        with open(os.path.join(board, 'bbs', 'NWORK', 'MAIN.MNU'), 'ab') as source:
            source.write(f'Z,{ENTRY},10\r\n'.encode())
        subprocess.run([talovex, '/r'], cwd=board, check=True, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        os.mkdir(os.path.join(board, 'extra'))
        shutil.copy(os.path.join(display, 'MAIN10.ANS'), os.path.join(board, 'extra', ODD_FILE))
        subprocess.run([preview, '--html', 'out/gallery.html', 'bbs/DISPLAY', os.path.join('extra', ODD_FILE)],
                       cwd=board, check=True)
        out = os.path.join(work, 'elsewhere', 'menus')
        os.makedirs(out)
        for name in ('gallery.html', 'gallery_files'):
            shutil.move(os.path.join(board, 'out', name), out)
        shutil.rmtree(board)

        faults, pages, links = [], 0, 0
        entry_seen = name_seen = False
        for folder, _, files in os.walk(out):
            for name in sorted(files):
                if not name.endswith('.html'):
                    continue
                path = os.path.join(folder, name)
                page = Page()
                with open(path, encoding='utf-8') as f:
                    page.feed(f.read())
                page.close()
                pages += 1
                text = ''.join(page.text)
                entry_seen |= ENTRY in text
                name_seen |= ODD_FILE in text
                if page.tags & TAGS_OF_TEXT:
                    faults.append(f'{path}: text became the tags {sorted(page.tags & TAGS_OF_TEXT)}')
                for link in page.links:
                    target = local_target(link)
                    if target is None:
                        continue
                    links += 1
                    resolved = os.path.realpath(os.path.join(folder, target))
                    if not resolved.startswith(out + os.sep) or not os.path.isfile(resolved):
                        faults.append(f'{path}: the link "{link}" names no file in the moved gallery')
        if not entry_seen:
            faults.append(f'no page holds the entry "{ENTRY}" as its text')
        if not name_seen:
            faults.append(f'no page holds the file name "{ODD_FILE}" as its text')
        chromium = find_chromium()
        if chromium:
            faults += browser_faults(chromium, out, work)
        else:
            print('chromium is not installed: the gallery is not shown in a browser')
        for fault in faults[:20]:
            print(fault)
        print(f'{pages} pages, {links} links resolved, {len(faults)} faults')
        return 1 if faults or pages == 0 else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main(sys.argv))
