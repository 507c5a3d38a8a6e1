// A stand-in for a newer program copy. Driven by its environment:
//   HANDOFF_STAND_IN_ARGUMENTS  file that receives argv[1..], each text ended by a NUL byte
//   HANDOFF_STAND_IN_SLEEP_MS   milliseconds to wait before ending (default 0)
//   HANDOFF_STAND_IN_EXIT       exit code (default 0)
// It writes one line to standard output, so a test sees that the stream was inherited.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  if (const char* path = std::getenv("HANDOFF_STAND_IN_ARGUMENTS")) {
    if (std::FILE* out = std::fopen(path, "wb")) {
      for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::char_traits<char>::length(argv[i]) + 1, out);
      std::fclose(out);
    }
  }
  std::fputs("stand-in ran\n", stdout);
  std::fflush(stdout);
  if (const char* ms = std::getenv("HANDOFF_STAND_IN_SLEEP_MS"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
  const char* code = std::getenv("HANDOFF_STAND_IN_EXIT");
  return code ? std::atoi(code) : 0;
}
