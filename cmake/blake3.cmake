# BLAKE3's C implementation as Debian installs it with librust-blake3-dev; compiled here,
# never copied into the repository.
file(GLOB TOLVARAN_BLAKE3_DIRS LIST_DIRECTORIES true "/usr/share/cargo/registry/blake3-*/c")
list(SORT TOLVARAN_BLAKE3_DIRS)
list(GET TOLVARAN_BLAKE3_DIRS -1 BLAKE3_C_DIR)
if(NOT EXISTS "${BLAKE3_C_DIR}/blake3.h")
  message(FATAL_ERROR "BLAKE3 C sources not found; install librust-blake3-dev (scripts/setup)")
endif()

add_library(blake3 STATIC
  ${BLAKE3_C_DIR}/blake3.c
  ${BLAKE3_C_DIR}/blake3_dispatch.c
  ${BLAKE3_C_DIR}/blake3_portable.c
  ${BLAKE3_C_DIR}/blake3_sse2_x86-64_unix.S
  ${BLAKE3_C_DIR}/blake3_sse41_x86-64_unix.S
  ${BLAKE3_C_DIR}/blake3_avx2_x86-64_unix.S
  ${BLAKE3_C_DIR}/blake3_avx512_x86-64_unix.S)
target_include_directories(blake3 SYSTEM PUBLIC ${BLAKE3_C_DIR})
# The hashing kernels are hot and already checked upstream; keep sanitizers out of them.
target_compile_options(blake3 PRIVATE -O3 -fno-sanitize=all -w)
set_target_properties(blake3 PROPERTIES POSITION_INDEPENDENT_CODE ON)
