// Every input a fuzzer has failed on (tests/fuzz/regressions/KIND/, KIND the fuzzer's name: a
// crash, a hang, a leak or a sanitizer's report), run through that fuzzer's own entry point,
// in the plain suite and in the sanitizer build alike. Each file runs in a child process of its
// own under a watchdog, so that an input that hangs or crashes again fails this test, by its
// name, instead of stopping the suite.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

// The fuzzers' entry points (tests/fuzz/fuzz_KIND.cpp), each compiled into this program under a
// name of its own in place of LLVMFuzzerTestOneInput.
extern "C" {
int SonigrafFuzz_targa(const uint8_t* data, size_t size);
int SonigrafFuzz_jpeg(const uint8_t* data, size_t size);
int SonigrafFuzz_png(const uint8_t* data, size_t size);
int SonigrafFuzz_gif(const uint8_t* data, size_t size);
int SonigrafFuzz_webp(const uint8_t* data, size_t size);
int SonigrafFuzz_tiff(const uint8_t* data, size_t size);
int SonigrafFuzz_heif(const uint8_t* data, size_t size);
int SonigrafFuzz_bmp(const uint8_t* data, size_t size);
int SonigrafFuzz_settings(const uint8_t* data, size_t size);
int SonigrafFuzz_pdf(const uint8_t* data, size_t size);

// LeakSanitizer's check, there in the sanitizer build only.
void __lsan_do_leak_check() __attribute__((weak));
}

namespace {

using Entry = int (*)(const uint8_t*, size_t);

const struct Fuzzer {
  const char* kind;
  Entry entry;
} kFuzzers[] = {
    {"targa", SonigrafFuzz_targa}, {"jpeg", SonigrafFuzz_jpeg}, {"png", SonigrafFuzz_png},
    {"gif", SonigrafFuzz_gif},     {"webp", SonigrafFuzz_webp}, {"tiff", SonigrafFuzz_tiff},
    {"heif", SonigrafFuzz_heif},   {"bmp", SonigrafFuzz_bmp},   {"settings", SonigrafFuzz_settings},
    {"pdf", SonigrafFuzz_pdf},
};

// libFuzzer's -timeout in tests/fuzz/run_fuzzer: an input that takes longer failed a fuzzer.
constexpr int kSecondsPerInput = 10;

// The names in `folder`, but those starting with a dot, in order.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Runs `entry` on `bytes` in a child process, as a fuzzer would: empty when it returned (and, in
// the sanitizer build, left nothing allocated), else what went wrong and the child's standard
// error.
std::string RunInChild(Entry entry, const std::vector<uint8_t>& bytes) {
  int out[2];
  if (pipe(out) != 0) return std::string("pipe: ") + std::strerror(errno);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return std::string("fork: ") + std::strerror(errno);
  if (child == 0) {
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    entry(bytes.data(), bytes.size());
    if (__lsan_do_leak_check != nullptr) __lsan_do_leak_check();  // ends the child on a leak
    _exit(0);
  }
  close(out[1]);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  std::string output;
  auto drain = [&] {
    char buffer[4096];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0) output.append(buffer, size_t(got));
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSecondsPerInput);
  int status = 0;
  pid_t ended;
  while ((ended = waitpid(child, &status, WNOHANG)) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      drain();
      close(out[0]);
      return "still running after " + std::to_string(kSecondsPerInput) + " s\n" + output;
    }
    pollfd ready = {out[0], POLLIN, 0};
    poll(&ready, 1, 20);
    drain();
  }
  drain();
  close(out[0]);
  if (ended < 0) return std::string("waitpid: ") + std::strerror(errno);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  const std::string how = WIFSIGNALED(status)
                              ? std::string("ended by ") + strsignal(WTERMSIG(status))
                              : "exited with status " + std::to_string(WEXITSTATUS(status));
  return how + "\n" + output;
}

TEST(FuzzRegressions, EveryInputAFuzzerFailedOnRunsCleanly) {
  const std::string root = SONIGRAF_FUZZ_REGRESSIONS;
  int inputs = 0;
  for (const std::string& kind : Names(root)) {
    const std::string folder = root + "/" + kind;
    if (!IsFolder(folder)) continue;  // the README
    const Fuzzer* fuzzer = std::find_if(std::begin(kFuzzers), std::end(kFuzzers),
                                        [&](const Fuzzer& f) { return kind == f.kind; });
    if (fuzzer == std::end(kFuzzers)) {
      ADD_FAILURE() << folder << ": no fuzzer is named " << kind;
      continue;
    }
    for (const std::string& name : Names(folder)) {
      const std::string path = folder + "/" + name;
      const std::string failure = RunInChild(fuzzer->entry, ReadFileBytes(path));
      EXPECT_TRUE(failure.empty()) << path << ": " << failure;
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0) << "no inputs under " << root;
}

}  // namespace
