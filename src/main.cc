#include <cstdio>

int main() {
  std::printf("Tolvaran %s\n", TOLVARAN_VERSION);
  return 0;
}
