#pragma once
// FileHandle: anything that hands out byte ranges as OwnedBytes. Handles are shared by
// reference count and used from any thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/storage/io_error.h"

namespace orvalin {

class OwnedBytes;

// A read that runs when it is waited for. It runs once: waiting again, or after its range
// check failed, is a defect.
class DeferredRead {
 public:
  using Step = std::function<IoResult<OwnedBytes>()>;
  explicit DeferredRead(Step step) : step_(std::move(step)) {}

  enum class State { NotStarted, Waiting, Done, Broken };
  State state() const { return state_; }

  IoResult<OwnedBytes> wait();

 private:
  Step step_;
  State state_ = State::NotStarted;
};

class FileHandle {
 public:
  virtual ~FileHandle() = default;

  virtual std::size_t len() const = 0;
  bool is_empty() const { return len() == 0; }
  virtual std::string fmt() const = 0;
  // Bytes [from, to) of the handle.
  virtual IoResult<OwnedBytes> read_bytes(std::size_t from, std::size_t to) const = 0;
  virtual DeferredRead read_bytes_async(std::size_t from, std::size_t to) const = 0;
};

using SharedFileHandle = std::shared_ptr<const FileHandle>;

}  // namespace orvalin
