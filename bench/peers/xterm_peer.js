// The xterm.js parser and buffer, headless under node, fed the bytes of a
// file as latin1 text REPEAT times: the peer the console driver's benchmark
// times beside it.
//   node xterm_peer.js MODULES FILE REPEAT
// MODULES is the node_modules folder the bench group of scripts/install-deps
// filled.
'use strict';
const fs = require('fs');
const path = require('path');

const [modules, file, repeat] = process.argv.slice(2);
if (!modules || !file || !(Number(repeat) > 0)) {
  process.stderr.write('usage: node xterm_peer.js MODULES FILE REPEAT\n');
  process.exit(2);
}
const { Terminal } = require(path.join(modules, '@xterm/headless'));
const text = fs.readFileSync(file).toString('latin1');
const terminal = new Terminal({ cols: 80, rows: 25, scrollback: 0, allowProposedApi: true });

// Writes are queued and parsed in slices between timers; the last write's
// callback comes when every byte before it has been parsed.
let left = Number(repeat);
const next = () => {
  if (left-- === 0) {
    const line = terminal.buffer.active.getLine(0);
    process.stdout.write(`checksum ${line ? line.translateToString().charCodeAt(0) : 0}\n`);
    return;
  }
  terminal.write(text, next);
};
next();
