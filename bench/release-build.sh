# Sourced by the benchmark scripts: BuildOptimised BUILD_DIR TARGET... makes
# sure BUILD_DIR is an optimised build without the sanitizers (configuring it
# as the release preset when it holds no build yet) and builds the targets.
# A debug or sanitizer build would measure the checks, not the program.

BuildOptimised() {
  build=$1
  shift
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  fi
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
  sanitize=$(sed -n 's/^OMBRELUX_SANITIZE:BOOL=//p' "$build/CMakeCache.txt")
  case "$type" in
    Release | RelWithDebInfo | MinSizeRel) ;;
    *) echo "$build is a ${type:-default} build; the benchmark needs an optimised one" >&2; exit 2 ;;
  esac
  if [ "$sanitize" = ON ]; then
    echo "$build is built with the sanitizers; the benchmark needs a build without them" >&2
    exit 2
  fi
  cmake --build "$build" --target "$@" >/dev/null
}
