#pragma once
// OwnedBytes: an immutable byte range that keeps its storage alive through a shared owner (a
// file mapping, a sub-range of a module's mapping, a buffer in memory or the static empty
// range). Copies and sub-ranges share the owner and copy no bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/file_handle.h"

namespace orvalin {

// Owns immutable bytes that stay at one address for as long as the owner lives.
class BytesOwner {
 public:
  virtual ~BytesOwner() = default;
  virtual std::span<const std::uint8_t> bytes() const = 0;
};

using SharedBytesOwner = std::shared_ptr<const BytesOwner>;

// The owner of bytes held in memory, such as a whole small file read into a vector.
class VectorBytesOwner final : public BytesOwner {
 public:
  explicit VectorBytesOwner(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::span<const std::uint8_t> bytes() const override { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Gives whatever the owner it wraps gives, holding a shared reference to it.
class SharedBytesOwnerRef final : public BytesOwner {
 public:
  explicit SharedBytesOwnerRef(SharedBytesOwner inner) : inner_(std::move(inner)) {}
  std::span<const std::uint8_t> bytes() const override { return inner_->bytes(); }

 private:
  SharedBytesOwner inner_;
};

class OwnedBytes final : public FileHandle {
 public:
  // A buffer over all of the owner's bytes.
  explicit OwnedBytes(SharedBytesOwner owner);
  // The empty buffer of the static empty owner.
  OwnedBytes();
  static OwnedBytes empty() { return OwnedBytes(); }
  static OwnedBytes from_vector(std::vector<std::uint8_t> bytes);

  std::span<const std::uint8_t> as_slice() const { return {data_, len_}; }
  const std::uint8_t* data() const { return data_; }
  std::size_t len() const override { return len_; }
  std::uint8_t operator[](std::size_t i) const { return data_[i]; }

  // [from, to) of this buffer, sharing the owner. Requires from <= to <= len().
  OwnedBytes read_owned_bytes_range(std::size_t from, std::size_t to) const;
  OwnedBytes slice_from(std::size_t from) const { return read_owned_bytes_range(from, len_); }
  OwnedBytes slice_to(std::size_t to) const { return read_owned_bytes_range(0, to); }
  // (first n bytes, the rest). Requires n <= len() ("mid > len").
  std::pair<OwnedBytes, OwnedBytes> split(std::size_t n) const;
  // Takes the first n bytes off the front and returns them. Requires n <= len() ("mid > len").
  OwnedBytes advance(std::size_t n);

  // OwnedBytes([1, 2, 3], len=3), listing at most the first 10 bytes.
  std::string fmt() const override;
  IoResult<OwnedBytes> read_bytes(std::size_t from, std::size_t to) const override {
    return read_owned_bytes_range(from, to);
  }
  DeferredRead read_bytes_async(std::size_t from, std::size_t to) const override;

  const SharedBytesOwner& owner() const { return owner_; }

 private:
  OwnedBytes(const std::uint8_t* data, std::size_t len, SharedBytesOwner owner)
      : data_(data), len_(len), owner_(std::move(owner)) {}

  const std::uint8_t* data_;
  std::size_t len_;
  SharedBytesOwner owner_;
};

}  // namespace orvalin
