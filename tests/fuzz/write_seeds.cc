// Writes the seed corpus into a folder, one subfolder per target: write_seeds FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/fuzz/seed_corpus.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_seeds FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  for (const auto& [target, seeds] : tolvaran::fuzz::make_seed_corpus()) {
    // Creates missing parent folders too and accepts one that already exists, so the program can
    // run again over the same folder.
    std::filesystem::create_directories(folder / target);
    for (std::size_t k = 0; k < seeds.size(); ++k) {
      // A rerun overwrites seeds of the same number, but files with higher numbers from a longer
      // earlier list stay.
      std::ofstream out(folder / target / ("seed-" + std::to_string(k)), std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(seeds[k].data()), static_cast<std::streamsize>(seeds[k].size()));
      if (!out) {
        std::fprintf(stderr, "could not write the seeds of %s\n", target.c_str());
        return 1;
      }
    }
  }
  return 0;
}
