// Text from a file as it can stand in a message line: the control
// characters written as \xNN, so nothing in it acts on the terminal and a
// tab or a CR in a configuration line can be seen.
#pragma once

#include <string>
#include <string_view>

namespace talovex {

std::string Printable(std::string_view text);

}  // namespace talovex
