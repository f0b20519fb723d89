// Built into every test program of the sanitizer build: the sanitizers read these at start,
// so the tests need no environment of their own.
extern "C" {

const char* __asan_default_options() {
  return "detect_leaks=1:abort_on_error=0";
}

const char* __lsan_default_options() {
  return "suppressions=" SONIGRAF_LSAN_SUPPRESSIONS;
}

const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}
}
