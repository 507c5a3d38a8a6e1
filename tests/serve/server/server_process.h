#pragma once
// The real program started as a server in a folder of its own, on free loopback ports, and
// stopped when the test is done.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaran::testing {

// A port that was free a moment ago on 127.0.0.1.
std::uint16_t free_loopback_port();

// Listens on a loopback port and never accepts: a program that holds the port and never answers.
class PortHolder {
 public:
  explicit PortHolder(std::uint16_t port);
  PortHolder(const PortHolder&) = delete;
  ~PortHolder();
  bool holding() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Where the program's standard output goes:
//   file                 a file that out() reads (standard error into a file of its own too);
//   unread_pipe          a pipe that this process holds open and never reads, as a console that
//                        nobody reads;
//   read_pipe            a pipe that out() reads, until close_output() closes its reader, as a
//                        console whose reader goes away (`tolvaran | head`);
//   unread_pipe_for_both one pipe for standard output and standard error, held and never read;
//   full_pipe            a pipe that this process fills before the program starts and never
//                        reads, as a console whose reader stopped before the program began;
//   full_pipe_for_both   such a pipe for standard output and standard error, as a supervisor
//                        that captures both (2>&1) and stopped reading.
enum class ServerOutput { file, unread_pipe, read_pipe, unread_pipe_for_both, full_pipe, full_pipe_for_both };

class ServerProcess {
 public:
  // Starts `program` with `arguments`; standard input empty, output and errors into files
  // in `folder` (or the output into an unread pipe).
  ServerProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const std::filesystem::path& folder, std::string name = "server",
                ServerOutput output = ServerOutput::file);
  ServerProcess(const ServerProcess&) = delete;
  ~ServerProcess();  // stops the server when it still runs

  // Waits until `port` accepts connections; false when the program ended or time ran out.
  bool wait_until_listening(std::uint16_t port, std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Waits until the standard output holds `text`; false when it did not come within `limit`.
  bool wait_for_output(std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Waits for the program to end; its exit code, or -1 when it still ran after `limit`.
  int wait_for_exit(std::chrono::milliseconds limit);
  void stop();
  bool running();
  int pid() const { return pid_; }

  std::string out() const;
  std::string err() const;

  // With ServerOutput::read_pipe: closes the reading end, so that the program's next writes to
  // its standard output fail (EPIPE, or SIGPIPE where it is not ignored).
  void close_output();
  // With a pipe: the bytes written to it and not read, and what it holds at most.
  std::size_t unread_output_bytes() const;
  std::size_t output_pipe_capacity() const;

 private:
  int pid_ = -1;
  int exit_code_ = -1;
  int output_pipe_ = -1;  // the read end of the output pipe, held until the end or close_output()
  bool output_read_ = false;
  mutable std::string piped_;  // what out() has read from the pipe so far
  std::filesystem::path out_, err_;
};

}  // namespace tolvaran::testing
