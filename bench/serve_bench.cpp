// talovex-preview --serve on a whole board, the real server with callers on
// loopback:
//   - the pace: one caller at --baud N (default 2400) is sent the first page
//     of a menu; the time from its key to the page's prompt against the
//     time its bytes take at N baud (ten bits a byte);
//   - memory: --callers N (default 50) callers at once, each on a level of
//     its own, walking every page of a menu of that level at full speed; the
//     server's peak resident memory once all are at their menu's end.
//
//   talovex_serve_bench BOARD [--preview BIN] [--baud N] [--callers N] [--menu N]
//
// BOARD is a folder with TALOVEX.CFG whose DISPLAY has been built (talovex
// /r); bench/big_board.* makes the big one (talovex_make_big_board DIR).
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "talovex_serve_bench: %s\n", message.c_str());
  std::exit(1);
}

constexpr std::string_view kMore = "More: Enter or Space goes on";
constexpr std::string_view kEnd = "End of the menu";
constexpr std::string_view kLevels = "Call as a caller of which security level?";
constexpr std::string_view kMenus = "sees:";

struct Server {
  pid_t pid = -1;
  int port = 0;
};

Server StartServer(const fs::path& board, const std::string& preview, const std::vector<std::string>& extra) {
  int out[2];
  if (pipe(out) != 0) Fail("cannot make a pipe");
  Server server;
  server.pid = fork();
  if (server.pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    if (chdir(board.c_str()) != 0) _exit(127);
    std::vector<std::string> args{preview, "--serve", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string line;
  char ch;
  while (read(out[0], &ch, 1) == 1 && ch != '\n') line.push_back(ch);
  close(out[0]);
  const std::size_t colon = line.rfind(':');
  if (!line.starts_with("serving ") || colon == std::string::npos) Fail("the server did not start: " + line);
  server.port = std::stoi(line.substr(colon + 1));
  return server;
}

long PeakKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

void StopServer(const Server& server) {
  kill(server.pid, SIGTERM);
  int status = 0;
  waitpid(server.pid, &status, 0);
}

int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Fail("cannot connect");
  return fd;
}

// A caller walking to a menu and through its pages.
struct Caller {
  int fd = -1;
  std::string level;
  std::string menu;
  enum Step { kAtLevels, kAtMenus, kInPages, kDone } step = kAtLevels;
  std::string seen;  // what came since the last key
  std::size_t pages = 0;
  std::size_t bytes = 0;

  void Send(std::string_view keys) {
    if (send(fd, keys.data(), keys.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(keys.size())) Fail("send failed");
    seen.clear();
  }
  // Takes what arrived; true once at the end of its menu.
  bool Take(std::string_view got) {
    bytes += got.size();
    seen.append(got);
    if (step == kAtLevels && seen.find(kLevels) != std::string::npos && seen.ends_with("Your choice: \x1b[0;37;40m")) {
      step = kAtMenus;
      Send(level + "\r");
    } else if (step == kAtMenus && seen.find(kMenus) != std::string::npos &&
               seen.ends_with("Your choice: \x1b[0;37;40m")) {
      step = kInPages;
      Send(menu + "\r");
    } else if (step == kInPages && seen.find(kEnd) != std::string::npos) {
      ++pages;
      step = kDone;
    } else if (step == kInPages && seen.find(kMore) != std::string::npos) {
      ++pages;
      Send(" ");
    }
    return step == kDone;
  }
};

void ReadInto(Caller& caller) {
  char buffer[65536];
  const ssize_t n = recv(caller.fd, buffer, sizeof buffer, 0);
  if (n <= 0) Fail("a call ended early");
  caller.Take(std::string_view(buffer, static_cast<std::size_t>(n)));
}

void MeasurePace(const fs::path& board, const std::string& preview, long baud, const std::string& menu) {
  const Server server = StartServer(board, preview, {"--baud", std::to_string(baud)});
  Caller caller{.fd = Connect(server.port), .level = "1", .menu = menu};
  while (caller.step != Caller::kInPages) ReadInto(caller);
  // From the menu's key to its first page's prompt.
  const auto start = Clock::now();
  const std::size_t before = caller.bytes;
  while (caller.pages == 0) ReadInto(caller);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const std::size_t bytes = caller.bytes - before;
  const double modem = static_cast<double>(bytes) * 10.0 / static_cast<double>(baud);
  std::printf("pace: one page of %zu bytes at --baud %ld took %.3f s; at %ld baud its bytes take %.3f s (%+.1f%%)\n",
              bytes, baud, seconds, baud, modem, (seconds / modem - 1.0) * 100.0);
  close(caller.fd);
  StopServer(server);
}

void MeasureMemory(const fs::path& board, const std::string& preview, int callers, const std::string& menu) {
  const Server server = StartServer(board, preview, {});
  std::vector<Caller> calls;
  for (int i = 0; i < callers; ++i)
    calls.push_back({.fd = Connect(server.port), .level = std::to_string(i + 1), .menu = menu});
  const auto start = Clock::now();
  std::size_t done = 0;
  while (done < calls.size()) {
    std::vector<pollfd> polled;
    for (const Caller& call : calls)
      polled.push_back({call.fd, static_cast<short>(call.step == Caller::kDone ? 0 : POLLIN), 0});
    if (poll(polled.data(), polled.size(), 10'000) <= 0) Fail("the callers wait in vain");
    for (std::size_t i = 0; i < calls.size(); ++i)
      if (polled[i].revents & POLLIN) {
        ReadInto(calls[i]);
        if (calls[i].step == Caller::kDone) ++done;
      }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::size_t pages = 0, bytes = 0;
  for (const Caller& call : calls) {
    pages += call.pages;
    bytes += call.bytes;
  }
  std::printf("memory: %d callers at once, %zu pages (%.1f MB) in %.2f s; the server's peak resident memory %.1f MB\n",
              callers, pages, static_cast<double>(bytes) / 1e6, seconds,
              static_cast<double>(PeakKb(server.pid)) / 1024);
  for (const Caller& call : calls) close(call.fd);
  StopServer(server);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) Fail("usage: talovex_serve_bench BOARD [--preview BIN] [--baud N] [--callers N] [--menu N]");
  const fs::path board = argv[1];
  std::string preview = TALOVEX_PREVIEW_BINARY;
  long baud = 2400;
  int callers = 50;
  std::string menu = "1";
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--preview")
      preview = argv[i + 1];
    else if (option == "--baud")
      baud = std::strtol(argv[i + 1], nullptr, 10);
    else if (option == "--callers")
      callers = std::atoi(argv[i + 1]);
    else if (option == "--menu")
      menu = argv[i + 1];
    else
      Fail("unknown option " + option);
  }
  if (baud > 0) MeasurePace(board, preview, baud, menu);
  if (callers > 0) MeasureMemory(board, preview, callers, menu);
  return 0;
}
