#!/usr/bin/env python3
"""The gallery's HTML read back whole: every page parsed, its text and its
links.

On a copy of the demo board whose Main menu has an entry holding <&>"' and a
display file whose name holds them, `talovex /r` builds the menus and
`talovex-preview --html ... --utf8 ...` writes the gallery. Then every HTML
file of it is parsed:

  - the entry's text and the file's name come back from the parser exactly
    as they are, and no tag is made of them (everything escaped);
  - every link and picture of every page names a file that is there,
    resolved from the folder of the page that holds it.

  gallery_html_check.py TALOVEX TALOVEX_PREVIEW DEMO_BOARD
"""

import html.parser
import os
import shutil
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
        subprocess.run([preview, '--html', 'out/gallery.html', '--utf8', 'out/utf8', 'bbs/DISPLAY',
                        os.path.join('extra', ODD_FILE)], cwd=board, check=True)

        faults, pages, links = [], 0, 0
        entry_seen = name_seen = False
        out = os.path.join(board, 'out')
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
                    if not os.path.exists(os.path.join(folder, target)):
                        faults.append(f'{path}: the link "{link}" names no file beside the page')
        if not entry_seen:
            faults.append(f'no page holds the entry "{ENTRY}" as its text')
        if not name_seen:
            faults.append(f'no page holds the file name "{ODD_FILE}" as its text')
        for fault in faults[:20]:
            print(fault)
        print(f'{pages} pages, {links} links resolved, {len(faults)} faults')
        return 1 if faults or pages == 0 else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main(sys.argv))
