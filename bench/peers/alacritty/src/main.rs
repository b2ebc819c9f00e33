//! alacritty_terminal's parser, state and grid, fed the bytes of a file REPEAT
//! times as 8-bit text: the peer the console driver's benchmark times beside
//! it.
//!   talovex_alacritty_peer FILE REPEAT
use std::process::ExitCode;

use alacritty_terminal::ansi::Processor;
use alacritty_terminal::config::Config;
use alacritty_terminal::event::VoidListener;
use alacritty_terminal::index::{Column, Line};
use alacritty_terminal::term::test::TermSize;
use alacritty_terminal::Term;

fn main() -> ExitCode {
    let args: Vec<String> = std::env::args().collect();
    let repeat: usize = match args.get(2).and_then(|r| r.parse().ok()) {
        Some(r) if args.len() == 3 && r > 0 => r,
        _ => {
            eprintln!("usage: talovex_alacritty_peer FILE REPEAT");
            return ExitCode::from(2);
        }
    };
    let bytes = match std::fs::read(&args[1]) {
        Ok(bytes) => bytes,
        Err(_) => {
            eprintln!("talovex_alacritty_peer: cannot read {}", args[1]);
            return ExitCode::from(1);
        }
    };
    // The parser reads UTF-8: each byte becomes the character of the same
    // number, as the other peers read the bytes, once before the timing
    // counts for anything.
    let text: String = bytes.iter().map(|&b| b as char).collect();

    // No scrollback, as the other peers keep none.
    let mut config = Config::default();
    config.scrolling.set_history(0);
    let mut term = Term::new(&config, &TermSize::new(80, 25), VoidListener);
    let mut parser = Processor::new();
    for _ in 0..repeat {
        for &byte in text.as_bytes() {
            parser.advance(&mut term, byte);
        }
    }
    let cell = &term.grid()[Line(0)][Column(0)];
    println!("checksum {}", cell.c as u32);
    ExitCode::SUCCESS
}
