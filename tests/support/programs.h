// Other programs the tests run beside them: started in the background, a D-Bus session bus of a
// test program's own, and a program talked to through its standard input and output.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Starts `argv` (null-terminated) in the background, its output thrown away; its process id,
// or -1.
pid_t StartProgram(const char* const* argv);
// Ends a program StartProgram started, and waits for it.
void EndProgram(pid_t pid);

// A D-Bus session bus of the test program's own (dbus-daemon, with a configuration that lets
// every connection own any name), so that what the programs under test
// do on "the session bus" (one Sonigraf a session, the desktop's portals) stays among them,
// whatever else runs on the machine. The daemon tells its address through a pipe
// (--print-address), as Xvfb tells its display.
class PrivateBus {
 public:
  // Starts the daemon; address() is empty when it could not be started. With
  // `desktop_services` the bus starts the installed session services when they are asked for,
  // as a desktop's bus does (xfwm4 reads its settings from xfconfd, started so).
  explicit PrivateBus(bool desktop_services = false);
  // Ends the daemon.
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // For DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }

 private:
  pid_t daemon_ = -1;
  std::string address_;
};

// A program run with a pipe to its standard input and one from its standard output (its
// standard error thrown away).
class ChildProgram {
 public:
  // Starts `arguments` (the program first, found in PATH when it names no folder); started()
  // is false when it could not be.
  explicit ChildProgram(const std::vector<std::string>& arguments);
  // Ends the program (SIGTERM) if it still runs, and waits for it.
  ~ChildProgram();
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  bool started() const { return pid_ > 0; }

  // Writes `line` and a line break to its standard input.
  void Send(const std::string& line);
  // The whole lines it has written since the last call, without waiting.
  std::vector<std::string> Lines();
  // Its exit status once it has ended (-1 when a signal ended it), without waiting; -2 while
  // it runs.
  int Ended();

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string partial_;
  int status_ = -2;
};
