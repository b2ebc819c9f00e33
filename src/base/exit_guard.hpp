// The exit guard is the os layer's (os/exit_guard.hpp): this name stays for
// the layers whose system calls are still to be moved onto it.
#pragma once

#include "os/exit_guard.hpp"
