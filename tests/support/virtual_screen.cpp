/*
 * Starts helper programs in the background and, built on that, an X server that reports its
 * display number through a pipe; the constructor blocks until the number's line or the pipe's end
 * arrives.
 */
#include "tests/support/virtual_screen.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

pid_t StartProgram(const char* const* argv) {
  // What the program says is not the test's.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed =
      posix_spawnp(&pid, argv[0], &quiet, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&quiet);
  return failed != 0 ? -1 : pid;
}

void EndProgram(pid_t pid) {
  // A failed start must stop here: kill() given -1 signals every process it may, and given 0 the
  // caller's own group.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

VirtualScreen::VirtualScreen(int width, int height) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  const std::string fd = std::to_string(pipe_fds[1]);
  const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const char* const argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen",  "0",    size.c_str(),
                              "-br",  "-nolisten",  "tcp",      "-noreset", nullptr};
  // The server inherits the pipe's writing end (not close-on-exec), and writes the number there.
  server_ = StartProgram(argv);
  // Must follow the start and precede the reading: with this copy open, read() would wait forever
  // if the server exited without writing a newline.
  close(pipe_fds[1]);
  std::string number;
  char c;
  while (server_ > 0 && read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipe_fds[0]);
  // "93" and a newline from the pipe become ":93".
  if (!number.empty()) display_ = ":" + number;
}

VirtualScreen::~VirtualScreen() {
  EndProgram(server_);
}
