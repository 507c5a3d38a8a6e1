/*
 * Starts a program as a child process with chosen standard streams, watches it by polling and ends
 * it. The constructor prepares the streams, arguments and environment and spawns; the waiting
 * methods then loop over running(), out() or a trial connection until a deadline. running() is the
 * one place that collects the exit status, and it clears pid_ at that moment, so the other methods
 * learn from it whether the child still exists. Output comes from a file or, for a pipe that is
 * read, gathers in piped_.
 */
#include "tests/serve/server/server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program. It stands outside the namespace so that it names
// the C library's variable.
extern char** environ;

namespace tolvaran::testing {

namespace {

// A file that does not exist yields an empty string, so callers may poll before the program has
// written anything.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The kernel completes a connection to a listening socket before the program accepts it, so true
// means that the port listens, not that requests are being answered.
bool port_accepts(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

// The port in the zeroed address is 0, which makes the kernel choose a free one; getsockname then
// reads it back. Nothing reserves it after the close, so another process could still take it.
std::uint16_t free_loopback_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

PortHolder::PortHolder(std::uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The backlog lets the kernel complete connections that nobody ever accepts. When either call
  // fails, fd_ returns to -1, so holding() is false and the destructor does not close the
  // descriptor again.
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 16) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

PortHolder::~PortHolder() {
  if (fd_ >= 0) ::close(fd_);
}

// A failed spawn leaves pid_ at -1, which the other methods treat as a program that is not
// running. When no pipe can be made, output falls back to the file.
ServerProcess::ServerProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& folder, std::string name, ServerOutput output)
    : out_(folder / (name + ".out")), err_(folder / (name + ".err")) {
  std::vector<std::string> texts = {program.string()};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // Pointers are taken only once the list is complete, because growing it could move the strings.
  // The list must also outlive the spawn call.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  int pipe_ends[2] = {-1, -1};
  // Close-on-exec keeps the original pipe descriptors out of the child; the copies made by dup2
  // onto 1 and 2 stay open there.
  if (output != ServerOutput::file && ::pipe2(pipe_ends, O_CLOEXEC) == 0) {
    output_pipe_ = pipe_ends[0];
    output_read_ = output == ServerOutput::read_pipe;
    if (output_read_) ::fcntl(output_pipe_, F_SETFL, O_NONBLOCK);  // out() takes what is there
    if (output == ServerOutput::full_pipe || output == ServerOutput::full_pipe_for_both) {
      // Filled without waiting, then handed over blocking, as a console's pipe is.
      ::fcntl(pipe_ends[1], F_SETFL, O_NONBLOCK);
      const std::string filler(4096, 'f');
      // Ends when a write fails because the pipe is full. On Linux a write of 4096 bytes to a pipe
      // goes in whole or not at all, so less than that remains free.
      while (::write(pipe_ends[1], filler.data(), filler.size()) > 0) {
      }
      ::fcntl(pipe_ends[1], F_SETFL, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  const bool both = output == ServerOutput::unread_pipe_for_both || output == ServerOutput::full_pipe_for_both;
  if (both && pipe_ends[1] >= 0)
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The hand-off to newer copies stays out of these tests.
  std::vector<std::string> environment = {"TOLVARAN_NO_HANDOFF=1"};
  // An inherited setting of the same name is left out, so the value placed first is the only one
  // the child sees.
  for (char** entry = environ; *entry; ++entry)
    if (!std::string_view(*entry).starts_with("TOLVARAN_NO_HANDOFF=")) environment.emplace_back(*entry);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, texts[0].c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);  // the program holds the only write end
}

ServerProcess::~ServerProcess() {
  stop();
  if (output_pipe_ >= 0) ::close(output_pipe_);
}

bool ServerProcess::running() {
  if (pid_ < 0) return false;
  int status = 0;
  const pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done == 0) return true;
  // Death by a signal is reported as a shell does, as 128 plus its number: SIGKILL, 9, gives 137.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Once collected, the number may be given to another process, so it must not be signalled or
  // waited for again.
  pid_ = -1;
  return false;
}

bool ServerProcess::wait_until_listening(std::uint16_t port, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // Checked in each round so that a program that ended early fails the wait at once instead of
    // using up the limit.
    if (!running()) return false;
    if (port_accepts(port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool ServerProcess::wait_for_output(std::string_view text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // Searches everything gathered so far, so text split over two reads is still found. For a pipe
    // that is never read, out() looks at a file that was not created, and the wait runs to its
    // limit.
    if (out().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

int ServerProcess::wait_for_exit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The state is checked before the deadline, so an expired limit still gets one look. For a
  // program that has already ended, the stored code is returned.
  while (running()) {
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return exit_code_;
}

void ServerProcess::stop() {
  if (!running()) return;
  ::kill(pid_, SIGTERM);
  // Five seconds for an orderly end, then SIGKILL and a second wait that collects the status.
  // Calling stop() again afterwards does nothing, so the destructor may follow an explicit stop.
  if (wait_for_exit(std::chrono::seconds(5)) < 0) {
    ::kill(pid_, SIGKILL);
    wait_for_exit(std::chrono::seconds(5));
  }
}

std::string ServerProcess::out() const {
  if (!output_read_) return slurp(out_);
  char bytes[65536];
  ssize_t n = 0;
  // The read end does not block: an empty pipe gives -1 and a closed one gives 0, and both end the
  // loop with the earlier text kept in piped_.
  while (output_pipe_ >= 0 && (n = ::read(output_pipe_, bytes, sizeof bytes)) > 0)
    piped_.append(bytes, static_cast<std::size_t>(n));
  return piped_;
}

void ServerProcess::close_output() {
  if (output_pipe_ < 0) return;
  (void)out();  // what was written so far stays readable
  ::close(output_pipe_);
  output_pipe_ = -1;
}

std::size_t ServerProcess::unread_output_bytes() const {
  int bytes = 0;
  // Without a pipe the answer is 0, the same as for an empty one; output_pipe_capacity() tells
  // them apart.
  if (output_pipe_ < 0 || ::ioctl(output_pipe_, FIONREAD, &bytes) != 0) return 0;
  return static_cast<std::size_t>(bytes);
}

std::size_t ServerProcess::output_pipe_capacity() const {
  const int capacity = output_pipe_ < 0 ? -1 : ::fcntl(output_pipe_, F_GETPIPE_SZ);
  return capacity < 0 ? 0 : static_cast<std::size_t>(capacity);
}
std::string ServerProcess::err() const { return slurp(err_); }

}  // namespace tolvaran::testing
