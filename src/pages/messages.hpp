// How the preview speaks: whole writes to its standard streams, and its
// complaints on standard error.
#pragma once

#include <string_view>

namespace talovex {

// Every byte, or the I/O error stop naming `what`.
void WriteAll(int fd, std::string_view bytes, std::string_view what);
// One line on standard error, "talovex-preview: " and the text; the text's
// control bytes are shown escaped, so a file name cannot drive the terminal.
void Complain(std::string_view text);

}  // namespace talovex
