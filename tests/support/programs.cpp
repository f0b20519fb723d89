/*
 * Runs other programs through posix_spawnp and ends them with SIGTERM and a wait, so that none is
 * left as a zombie. PrivateBus builds on StartProgram and EndProgram, and learns the bus address
 * from a pipe the daemon inherits. ChildProgram spawns for itself, since it needs pipes on both
 * standard streams; its destructor closes the input first, then ends the program if it still runs.
 */
#include "tests/support/programs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

pid_t StartProgram(const char* const* argv) {
  // What the program says is not the test's.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawnp returns the error number itself, and 0 on success.
  const int failed =
      posix_spawnp(&pid, argv[0], &quiet, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&quiet);
  return failed != 0 ? -1 : pid;
}

void EndProgram(pid_t pid) {
  // kill takes 0 and negative numbers as groups of processes: -1, the mark of a failed start,
  // would signal every process the user may signal.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

PrivateBus::PrivateBus(bool desktop_services) {
  // An array and not a pointer to a literal, because mkstemp writes the chosen name over the X's.
  char config[] = "/tmp/sonigraf-bus-XXXXXX";
  const int file = mkstemp(config);
  if (file < 0) return;
  static const char kConfig[] =
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig>\n"
      "  <type>session</type>\n"
      "  <listen>unix:tmpdir=/tmp</listen>\n"
      "  <auth>EXTERNAL</auth>\n"
      "  <policy context=\"default\">\n"
      "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
      "    <allow eavesdrop=\"true\"/>\n"
      "    <allow own=\"*\"/>\n"
      "  </policy>\n";
  std::string text = kConfig;
  if (desktop_services) text += "  <standard_session_servicedirs/>\n";
  text += "</busconfig>\n";
  const bool written = write(file, text.data(), text.size()) == ssize_t(text.size());
  close(file);
  int pipe_fds[2];
  if (written && pipe(pipe_fds) == 0) {
    const std::string config_option = std::string("--config-file=") + config;
    const std::string fd_option = "--print-address=" + std::to_string(pipe_fds[1]);
    const char* const argv[] = {"dbus-daemon", config_option.c_str(), "--nofork", fd_option.c_str(),
                                nullptr};
    // The daemon inherits the pipe's writing end and writes its address there.
    daemon_ = StartProgram(argv);
    // Must come before the reading: while this process held a writing end, a daemon that died
    // without a word would leave the read waiting forever.
    close(pipe_fds[1]);
    // The daemon keeps its end open while it runs, so the line break, not the end of the pipe,
    // ends the address.
    char c;
    while (daemon_ > 0 && read(pipe_fds[0], &c, 1) == 1 && c != '\n') address_ += c;
    close(pipe_fds[0]);
  }
  unlink(config);
}

PrivateBus::~PrivateBus() {
  EndProgram(daemon_);
}

ChildProgram::ChildProgram(const std::vector<std::string>& arguments) {
  int to_child[2], from_child[2];
  if (arguments.empty() || pipe(to_child) != 0) return;
  if (pipe(from_child) != 0) {
    close(to_child[0]);
    close(to_child[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // If the program kept the writing end of its own input, it would never see that input close.
  posix_spawn_file_actions_addclose(&actions, to_child[1]);
  posix_spawn_file_actions_addclose(&actions, from_child[0]);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(to_child[0]);
  close(from_child[1]);
  in_ = to_child[1];
  out_ = from_child[0];
  // Lets Lines return as soon as the pipe is empty instead of waiting for more.
  fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
  // Keeps programs started later from inheriting these ends; a copy of in_ elsewhere would hold
  // this program's input open.
  fcntl(in_, F_SETFD, FD_CLOEXEC);
  fcntl(out_, F_SETFD, FD_CLOEXEC);
}

ChildProgram::~ChildProgram() {
  if (in_ >= 0) close(in_);
  // Ended comes first because a process already waited for has given up its id, which another
  // process may have by now.
  if (pid_ > 0 && Ended() == -2) EndProgram(pid_);
  if (out_ >= 0) close(out_);
}

void ChildProgram::Send(const std::string& line) {
  const std::string text = line + "\n";
  if (in_ >= 0 && write(in_, text.data(), text.size()) != ssize_t(text.size())) {
    std::perror("writing to a program the test runs");
  }
}

std::vector<std::string> ChildProgram::Lines() {
  char buffer[4096];
  ssize_t got;
  // Text after the last line break waits in partial_: "pong\npre" gives "pong" now, and "pre"
  // begins a line of a later call.
  while (out_ >= 0 && (got = read(out_, buffer, sizeof buffer)) > 0)
    partial_.append(buffer, size_t(got));
  std::vector<std::string> lines;
  size_t end;
  while ((end = partial_.find('\n')) != std::string::npos) {
    lines.push_back(partial_.substr(0, end));
    partial_.erase(0, end + 1);
  }
  return lines;
}

int ChildProgram::Ended() {
  // A process can be waited for only once, so the status is kept for later calls.
  if (status_ != -2 || pid_ <= 0) return status_;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return status_;
}
