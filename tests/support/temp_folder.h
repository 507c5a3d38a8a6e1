/*
 * Gives each test its own folder under the test temp directory, named from a per-process random
 * number, the suite and the test. The folder is created before the test body and deleted after it,
 * and the helpers write, list and read back files as raw bytes.
 */
#pragma once
// A fresh folder per test, removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace tolvaran::testing {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A random part per process keeps test programs that ctest runs side by side apart.
    static const std::string run = std::to_string(std::random_device{}());
    folder_ = std::filesystem::path(::testing::TempDir()) /
              (std::string("tolvaran_") + run + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto path = folder_ / name;
    // The stream's destructor flushes and closes the file on return, so the caller can open the
    // path at once.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::vector<std::uint8_t> read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) out.push_back(entry.path().filename());
    // Directory iteration has no defined order; sorting lets tests compare the list directly.
    std::sort(out.begin(), out.end());
    return out;
  }

  static std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> out(n);
    // i * 7 alone would repeat every 256 bytes. Adding i / 256 shifts each run: byte 0 is 0 but
    // byte 256 is 1, so swapped runs show up.
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return out;
  }

  std::filesystem::path folder_;
};

}  // namespace tolvaran::testing
