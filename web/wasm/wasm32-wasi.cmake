# Debian's clang for WebAssembly: wasm32-wasi with wasi-libc, libc++ and lld from Debian's
# *-wasm32 packages, which clang finds on its own for this target. No Emscripten.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# Debian's libc++ for wasm32 is built without exceptions.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# binutils' ar writes no symbol index for WebAssembly objects, and wasm-ld refuses an archive
# without one: the archiver and its index come from LLVM (Debian's llvm, the web group).
find_program(CMAKE_AR NAMES llvm-ar llvm-ar-14 REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib llvm-ranlib-14 REQUIRED)
