/*
 * Picks the newest program copy in a folder that passes a check. File names are filtered down to
 * plain version texts, and numeric keys made from those texts decide which copies beat the running
 * version and in what order they are checked. The text itself, not the key, travels on to the
 * check and into the result, since the file name is rebuilt from it.
 */
#include "src/shell/program_copies.h"

#include <algorithm>
#include <limits>

#include "base/platform/directory.h"
#include "base/platform/process.h"
#include "base/text/ascii.h"

namespace tolvaran {
namespace {

constexpr std::size_t kVersionPartCount = 3;
constexpr std::size_t kVersionPartMaxDigits = 5;


// An unsigned decimal part; 0 when empty, not all digits, or above 64 bits.
std::uint64_t parse_part(std::string_view part) {
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (const char c : part) {
    if (!is_ascii_digit(c)) return 0;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, so that value * 10 + digit cannot wrap. With value
    // 1844674407370955161, digit 5 still fits and gives the largest 64-bit number, while digit 6
    // lowers the limit to 1844674407370955160 and the part counts as 0.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

// The version text inside a program copy's file name, or nothing for any other name.
std::optional<std::string_view> copy_version_of(std::string_view name) {
  // Without the length test, a short name could match prefix and suffix with overlapping
  // characters, and remove_suffix would then cut more than is left.
  if (name.size() < kProgramCopyPrefix.size() + kProgramCopySuffix.size()) return std::nullopt;
  if (!name.starts_with(kProgramCopyPrefix) || !name.ends_with(kProgramCopySuffix)) return std::nullopt;
  std::string_view version = name.substr(kProgramCopyPrefix.size());
  version.remove_suffix(kProgramCopySuffix.size());
  if (!is_plain_version(version)) return std::nullopt;
  return version;
}

}  // namespace

bool is_plain_version(std::string_view text) {
  std::size_t parts = 0;
  std::size_t digits = 0;
  for (const char c : text) {
    if (c == '.') {
      if (digits == 0 || ++parts == kVersionPartCount) return false;
      digits = 0;
    } else if (!is_ascii_digit(c) || ++digits > kVersionPartMaxDigits) {
      return false;
    }
  }
  return digits > 0 && parts == kVersionPartCount - 1;
}

CopyVersion parse_copy_version(std::string_view text) {
  std::uint64_t numbers[kVersionPartCount] = {0, 0, 0};
  for (std::size_t index = 0; index < kVersionPartCount; ++index) {
    const std::size_t dot = text.find('.');
    numbers[index] = parse_part(text.substr(0, dot));
    // After the last part there is no dot: substr took the rest, and numbers not reached stay 0,
    // so 1.2 gives 1, 2, 0.
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return {numbers[0], numbers[1], numbers[2]};
}

std::string program_copy_file_name(std::string_view version) {
  std::string name(kProgramCopyPrefix);
  name += version;
  name += kProgramCopySuffix;
  return name;
}

ProgramCopyListing::ProgramCopyListing(const std::filesystem::path& folder, CopyVersion running) : running_(running) {
  if (auto names = list_directory(folder)) names_ = std::move(*names);
}

std::optional<std::string> ProgramCopyListing::next() {
  while (position_ < names_.size()) {
    const std::string_view name = names_[position_++];
    const auto version = copy_version_of(name);
    if (version && parse_copy_version(*version) > running_) return std::string(*version);
  }
  return std::nullopt;
}

ProgramCopyListing list_program_copies(const std::filesystem::path& folder) { return ProgramCopyListing(folder); }

std::optional<NewerProgram> find_newer_program(const std::filesystem::path& folder, const ProgramCopyCheck& check) {
  std::vector<std::string> versions;
  ProgramCopyListing listing = list_program_copies(folder);
  while (auto version = listing.next()) versions.push_back(std::move(*version));
  // Compares keys, not characters, so 1.10.0 comes before 1.9.0.
  std::stable_sort(versions.begin(), versions.end(), [](const std::string& a, const std::string& b) {
    return parse_copy_version(a) > parse_copy_version(b);
  });
  for (std::string& version : versions) {
    if (auto copy = check(folder, version)) return NewerProgram{std::move(version), std::move(*copy)};
  }
  return std::nullopt;
}

std::optional<NewerProgram> find_newer_program(const std::filesystem::path& folder) {
  return find_newer_program(folder, find_verified_program_copy);
}

std::optional<std::filesystem::path> find_exe_dir() {
  auto path = current_executable_path();
  // A root path is its own parent, so the last test keeps it from counting as an executable's
  // path.
  if (!path || !path->has_parent_path() || path->parent_path() == *path) return std::nullopt;
  return path->parent_path();
}

}  // namespace tolvaran
