#!/usr/bin/env bash
# talovex-preview as a whole program, the same on every platform it is built
# for: on Linux directly, for Windows under Wine (the build's emulator), and
# called from outside as a sysop's tools call it (a real telnet client and
# curl over loopback: Wine's sockets are the host's).
#
#   preview_program_test.sh PART SOURCE_DIR PREVIEW TALOVEX [EMULATOR...]
#
# PART is one of:
#   outputs    --html and --utf8 of the demo board as the pins build it (the
#              copy of talovex with the fixed clock), --normalise of its
#              screen files: every file they write, the pictures too, is byte
#              for byte what the digests in preview_program_outputs.sha256
#              hold, which Linux's were
#   board      talovex /r on a copy of the demo board, then --check and --html
#              on it: no problem found, the gallery's copies of the display
#              files and their UTF-8 copies whole
#   serve      --serve on loopback, on the demo board built by talovex /r: a
#              telnet caller greeted, a level and its main menu picked and
#              shown, then goodbye; a second server on the taken port
#              refused; an IPv6 server's IPv4 caller greeted
#   watch      --watch --serve on the demo board: the first build's gallery
#              served to curl, then a menu source changed and built again
#
# To write the digests anew after a meant change of the outputs (on Linux):
#   TALOVEX_UPDATE_DIGESTS=1 ctest --test-dir build -R PreviewProgram.outputs
set -euo pipefail
part=$1 source=$2 preview=$3 talovex=$4
shift 4
run=("$@")
digests=$source/src/preview/preview_program_outputs.sha256

work=$(mktemp -d "${TMPDIR:-/tmp}/talovex-preview-program.XXXXXX")
server=
finish() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT
cd "$work"

fail() {
  echo "preview_program_test: $part: $*" >&2
  exit 1
}

# The demo board, without the display files a run of the README's first
# command may have left in it.
copy_demo() {
  cp -R "$source/demo" "$1"
  find "$1/bbs/DISPLAY" -mindepth 1 ! -name .keep -exec rm -rf {} +
}

# Waits up to 60 s for a line matching $2 in the file $1, the server's output.
await_line() {
  for _ in $(seq 600); do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    [ -n "$server" ] && ! kill -0 "$server" 2>/dev/null && fail "the program ended: $(cat "$1")"
    sleep 0.1
  done
  fail "no line '$2' in: $(cat "$1")"
}

outputs() {
  # The demo board built as the pins build it (TALOVEX is then the copy of
  # talovex with the fixed clock), in a folder whose name is the gallery's
  # title.
  copy_demo demo
  cd demo
  "${run[@]}" "$talovex" /r >../build.out 2>&1 || fail "talovex /r failed: $(cat ../build.out)"
  "${run[@]}" "$preview" --html ../out/gallery.html --utf8 ../out/utf8 >/dev/null
  "${run[@]}" "$preview" --normalise MENU1.ANS ../out/MENU1.normalised.ANS
  # Standard output written byte for byte, never as text with CR LF.
  "${run[@]}" "$preview" --normalise TALOVEX.ANS >../out/TALOVEX.stdout.ANS
  cd ../out
  find . -type f | LC_ALL=C sort | xargs sha256sum >../digests
  cd ..
  if [ "${TALOVEX_UPDATE_DIGESTS:-}" = 1 ] && [ ${#run[@]} -eq 0 ]; then
    cp digests "$digests"
    return
  fi
  diff -u "$digests" digests >&2 || fail "the outputs differ from Linux's (above: - Linux's, + these)"
}

board() {
  copy_demo board
  cd board
  "${run[@]}" "$talovex" /r >../build.out 2>&1 || fail "talovex /r failed: $(cat ../build.out)"
  local check status=0
  check=$("${run[@]}" "$preview" --check 2>&1) || status=$?
  [ "$status" = 0 ] || fail "--check ended with $status: $check"
  case $check in
    "talovex-preview: no problems found in "*) ;;
    *) fail "--check said: $check" ;;
  esac
  "${run[@]}" "$preview" --html ../gallery/g.html --utf8 ../utf8 >/dev/null 2>../html.err ||
    fail "--html failed: $(cat ../html.err)"
  cd ..
  local built=0
  for file in board/bbs/DISPLAY/*.ANS; do
    name=$(basename "$file")
    cmp -s "$file" "gallery/g_files/display/$name" || fail "the gallery's copy of $name differs from it"
    cmp -s "utf8/${name%.*}.utf8ans" "gallery/g_files/display/${name%.*}.utf8ans" ||
      fail "the gallery's UTF-8 copy of $name differs from --utf8's"
    built=$((built + 1))
  done
  [ "$built" -ge 30 ] || fail "talovex /r built only $built display files"
  grep -q "</html>" gallery/g.html || fail "the gallery's front page is not whole"
}

serve() {
  copy_demo board
  cd board
  "${run[@]}" "$talovex" /r >../build.out 2>&1 || fail "talovex /r failed: $(cat ../build.out)"
  "${run[@]}" "$preview" --serve 127.0.0.1:0 >../server.out 2>&1 &
  server=$!
  cd ..
  await_line server.out "^serving 127\.0\.0\.1:[0-9]"
  local port
  port=$(sed -n 's/^serving 127\.0\.0\.1:\([0-9]*\).*/\1/p' server.out | tr -d '\r')
  # The caller, whose telnet sends a line at a time: level 10, its main menu
  # (the Enter after it goes back), goodbye; the pauses let each screen come
  # before the next key.
  { sleep 2; printf '2\n'; sleep 2; printf '1\n'; sleep 2; printf 'g\n'; sleep 2; } |
    timeout 60 telnet 127.0.0.1 "$port" >caller.out 2>&1 || true
  for seen in "Call as a caller of which security level?" "The menus a caller of level 10 sees:" "MAIN MENU : " \
    "Message Areas"; do
    grep -aqF "$seen" caller.out || fail "the caller never saw '$seen': $(head -c 4000 caller.out)"
  done

  # The port is taken while the server listens on it: a second one is told
  # so in Linux's words, and stops.
  local status=0 taken
  taken=$(cd board && "${run[@]}" "$preview" --serve "127.0.0.1:$port" 2>&1) || status=$?
  [ "$status" = 1 ] && [ "$(printf '%s' "$taken" | tr -d '\r')" = \
    "talovex-preview: cannot listen on 127.0.0.1:$port: Address already in use" ] ||
    fail "a second server on the port ended with $status: $taken"
  kill "$server"
  wait "$server" 2>/dev/null || true
  server=

  # An IPv6 socket takes IPv4 callers too, as Linux's do.
  (cd board && exec "${run[@]}" "$preview" --serve "[::]:0") >server6.out 2>&1 &
  server=$!
  for _ in $(seq 600); do
    grep -q "^serving \|cannot listen" server6.out 2>/dev/null && break
    sleep 0.1
  done
  if grep -q "cannot listen" server6.out; then
    echo "preview_program_test: serve: this machine has no IPv6: $(cat server6.out)"
    return
  fi
  port=$(sed -n 's/^serving \[::\]:\([0-9]*\).*/\1/p' server6.out | tr -d '\r')
  [ -n "$port" ] || fail "no IPv6 port in: $(cat server6.out)"
  { sleep 2; printf 'g\n'; sleep 1; } | timeout 30 telnet 127.0.0.1 "$port" >caller4.out 2>&1 || true
  grep -aqF "Call as a caller of which security level?" caller4.out ||
    fail "an IPv4 caller of [::]:$port was not greeted: $(head -c 2000 caller4.out)"
}

watch() {
  copy_demo board
  # The scratch folder under the test's own: the workbench is ended by a
  # signal, which under Wine no handler of Windows' sees.
  mkdir scratch
  cd board
  TMPDIR=$work/scratch "${run[@]}" "$preview" --watch --serve 127.0.0.1:0 >../server.out 2>&1 &
  server=$!
  cd ..
  await_line server.out "^serving 127\.0\.0\.1:[0-9]"
  await_line server.out "workbench: built [0-9]* display files"
  local port
  port=$(sed -n 's/^serving 127\.0\.0\.1:\([0-9]*\).*/\1/p' server.out | tr -d '\r')
  curl -sS --max-time 30 "http://127.0.0.1:$port/" >front.html || fail "curl could not fetch the gallery"
  grep -q "</html>" front.html || fail "the served gallery is not whole: $(head -c 2000 front.html)"
  local builds
  builds=$(grep -c "workbench: built" server.out)
  printf '\r\n' >>board/bbs/NWORK/MAIN.MNU
  for _ in $(seq 600); do
    [ "$(grep -c "workbench: built" server.out)" -gt "$builds" ] && return 0
    kill -0 "$server" 2>/dev/null || fail "the workbench ended: $(cat server.out)"
    sleep 0.1
  done
  fail "a changed menu source was not built again: $(cat server.out)"
}

# A tool the part calls that is not here skips it (ctest's SKIP_RETURN_CODE).
need() {
  command -v "$1" >/dev/null || {
    echo "preview_program_test: $part: skipped: $1 is not installed ($2)"
    exit 77
  }
}
case $part in
  serve) need telnet "apt-get install inetutils-telnet" ;;
  watch) need curl "apt-get install curl" ;;
esac
"$part"
