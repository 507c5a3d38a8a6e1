/*
 * Makes views over shared bytes by moving a pointer and a length, while each view holds a
 * reference to the same owner. Even a tiny slice therefore keeps the whole storage alive. Bounds
 * are checked against the current view, not the owner's full range, and a breach goes to
 * assertion_failed or invariant_failed instead of coming back as an IoResult error.
 */
#include "engine/storage/owned_bytes.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/storage/invariant.h"

namespace orvalin {
namespace {

class StaticEmptyOwner final : public BytesOwner {
 public:
  std::span<const std::uint8_t> bytes() const override { return {&kByte, 0}; }

 private:
  static constexpr std::uint8_t kByte = 0;  // gives the empty range a non-null address
};

const SharedBytesOwner& static_empty_owner() {
  static const SharedBytesOwner owner = std::make_shared<const StaticEmptyOwner>();
  return owner;
}

}  // namespace

IoResult<OwnedBytes> DeferredRead::wait() {
  if (state_ == State::Done || state_ == State::Broken) assertion_failed("a deferred read runs once");
  state_ = State::Waiting;
  try {
    auto result = step_();
    state_ = State::Done;
    return result;
  } catch (...) {
    // A step that throws also uses up the read; an IoResult error, by contrast, counts as Done.
    state_ = State::Broken;
    throw;
  }
}

OwnedBytes::OwnedBytes(SharedBytesOwner owner) : data_(nullptr), len_(0), owner_(std::move(owner)) {
  const auto bytes = owner_->bytes();
  data_ = bytes.data();
  len_ = bytes.size();
}

OwnedBytes::OwnedBytes() : OwnedBytes(static_empty_owner()) {}

OwnedBytes OwnedBytes::from_vector(std::vector<std::uint8_t> bytes) {
  return OwnedBytes(std::make_shared<const VectorBytesOwner>(std::move(bytes)));
}

OwnedBytes OwnedBytes::read_owned_bytes_range(std::size_t from, std::size_t to) const {
  // Testing from <= to first keeps to - from below from wrapping. from == to == len_ passes and
  // gives an empty view.
  if (from > to || to > len_) assertion_failed(fmt::format("from <= to && to <= len ({}..{} of {})", from, to, len_));
  return OwnedBytes(data_ + from, to - from, owner_);
}

std::pair<OwnedBytes, OwnedBytes> OwnedBytes::split(std::size_t n) const {
  if (n > len_) invariant_failed("mid > len");
  return {OwnedBytes(data_, n, owner_), OwnedBytes(data_ + n, len_ - n, owner_)};
}

OwnedBytes OwnedBytes::advance(std::size_t n) {
  if (n > len_) invariant_failed("mid > len");
  // Built before data_ moves: with 5 bytes and n = 2, the caller gets bytes 0 and 1 and this view
  // keeps the last 3.
  OwnedBytes front(data_, n, owner_);
  data_ += n;
  len_ -= n;
  return front;
}

std::string OwnedBytes::fmt() const {
  return fmt::format("OwnedBytes([{}], len={})", fmt::join(as_slice().first(std::min<std::size_t>(len_, 10)), ", "),
                     len_);
}

DeferredRead OwnedBytes::read_bytes_async(std::size_t from, std::size_t to) const {
  // The closure holds its own copy of the view, so the bytes outlive this object; the range is
  // checked only when the step runs.
  return DeferredRead([self = *this, from, to]() -> IoResult<OwnedBytes> { return self.read_owned_bytes_range(from, to); });
}

}  // namespace orvalin
