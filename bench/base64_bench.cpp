/*
 * Base64 throughput of the project's codec against coreutils' base64 on
 * the same 64 MiB of random bytes.
 *
 *   base64_bench [--runs N] [--mib N]
 *
 * The codec encodes in line mode (76 characters a line, as base64 writes
 * by default) and decodes that text; base64 and base64 -d read the same
 * data from temporary files.  Both outputs are checked against each other
 * once; then the best of N runs counts for each side.  The codec's time is
 * the call alone; base64's is the whole run of the program with its
 * output going to /dev/null (its input comes from the page cache).
 * Throughput is in MB (10^6 bytes) of binary data a second.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "script/base64.h"

extern char **environ;

namespace {

using clock_type = std::chrono::steady_clock;

constexpr double goal = 0.8;

struct options {
  int runs = 5;
  int mib = 64;
};

bool parse(int argc, char **argv, options *o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--runs" || a == "--mib") && i + 1 < argc) {
      int v = std::atoi(argv[++i]);
      if (v < 1) return false;
      (a == "--runs" ? o->runs : o->mib) = v;
    } else {
      return false;
    }
  }
  /* The codec takes 32-bit lengths. */
  return o->mib <= 1024;
}

double best_seconds(int runs, const std::function<bool()> &work) {
  double best = -1;
  for (int i = 0; i < runs; ++i) {
    auto start = clock_type::now();
    if (!work()) return -1;
    double s = std::chrono::duration<double>(clock_type::now() - start).count();
    if (best < 0 || s < best) best = s;
  }
  return best;
}

/* Runs argv (searched in PATH, no shell) with stdin from input and stdout
 * to output; true when it exits with 0. */
bool run_program(const std::vector<std::string> &args, const std::string &input,
                 const std::string &output) {
  std::vector<std::string> text = args;
  std::vector<char *> argv;
  for (auto &a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool write_file(const std::string &path, const void *data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/* A temporary folder, removed with what it holds. */
struct temp_folder {
  std::string path;
  temp_folder() {
    char pattern[] = "/tmp/base64-bench-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path = pattern;
  }
  ~temp_folder() {
    for (const char *name : {"/data", "/text", "/out"}) unlink((path + name).c_str());
    if (!path.empty()) rmdir(path.c_str());
  }
};

void report(const char *what, double bytes, double ours, double theirs) {
  double ours_rate = bytes / ours / 1e6, theirs_rate = bytes / theirs / 1e6;
  double ratio = ours_rate / theirs_rate;
  std::printf("%-7s codec %9.1f MB/s   coreutils %9.1f MB/s   ratio %5.2f  (goal %.1f: %s)\n",
              what, ours_rate, theirs_rate, ratio, goal, ratio >= goal ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char **argv) {
  options o;
  if (!parse(argc, argv, &o)) {
    std::fprintf(stderr, "usage: base64_bench [--runs N] [--mib N (at most 1024)]\n");
    return 2;
  }
  const auto size = static_cast<int32_t>(o.mib) * 1024 * 1024;

  std::vector<unsigned char> data(static_cast<size_t>(size));
  std::mt19937_64 random(20240229);
  for (size_t i = 0; i < data.size(); i += 8) {
    uint64_t v = random();
    std::memcpy(&data[i], &v, std::min<size_t>(8, data.size() - i));
  }

  const auto text_capacity = static_cast<int32_t>(vek::base64_encoded_capacity(size, true));
  std::vector<char> text(static_cast<size_t>(text_capacity));
  std::vector<unsigned char> decoded(static_cast<size_t>(vek::base64_decoded_capacity(text_capacity)));
  uint32_t text_length = 0, decoded_length = 0;

  auto encode = [&] {
    return vek::base64_encode(data.data(), size, text.data(), text_capacity, &text_length, 1) == 0;
  };
  auto decode = [&] {
    return vek::base64_decode(text.data(), static_cast<int32_t>(text_length), decoded.data(),
                              static_cast<int32_t>(decoded.size()), &decoded_length) == 0;
  };

  temp_folder folder;
  const std::string data_path = folder.path + "/data", text_path = folder.path + "/text",
                    out_path = folder.path + "/out";
  if (folder.path.empty() || !write_file(data_path, data.data(), data.size())) {
    std::fprintf(stderr, "base64_bench: cannot write the temporary files\n");
    return 1;
  }

  /* Both sides agree before anything is timed. */
  if (!encode() || !decode() || decoded_length != static_cast<uint32_t>(size) ||
      std::memcmp(decoded.data(), data.data(), data.size()) != 0) {
    std::fprintf(stderr, "base64_bench: the codec does not round-trip\n");
    return 1;
  }
  if (!run_program({"base64", data_path}, "/dev/null", text_path)) {
    std::fprintf(stderr, "base64_bench: base64 cannot be run\n");
    return 1;
  }
  if (read_file(text_path) != std::string(text.data(), text_length)) {
    std::fprintf(stderr, "base64_bench: the codec's text differs from base64's\n");
    return 1;
  }
  if (!run_program({"base64", "-d", text_path}, "/dev/null", out_path) ||
      read_file(out_path) != std::string(data.begin(), data.end())) {
    std::fprintf(stderr, "base64_bench: base64 -d does not give the data back\n");
    return 1;
  }
  unlink(out_path.c_str());

  double encode_ours = best_seconds(o.runs, encode);
  double decode_ours = best_seconds(o.runs, decode);
  double encode_theirs =
      best_seconds(o.runs, [&] { return run_program({"base64", data_path}, "/dev/null", "/dev/null"); });
  double decode_theirs = best_seconds(
      o.runs, [&] { return run_program({"base64", "-d", text_path}, "/dev/null", "/dev/null"); });
  if (encode_ours < 0 || decode_ours < 0 || encode_theirs < 0 || decode_theirs < 0) {
    std::fprintf(stderr, "base64_bench: a timed run failed\n");
    return 1;
  }

  std::printf("%d MiB of random bytes, best of %d runs\n", o.mib, o.runs);
  report("encode", size, encode_ours, encode_theirs);
  report("decode", size, decode_ours, decode_theirs);
  return 0;
}
