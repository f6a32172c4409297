/*
 * Base64 end to end: the project's codec as a filter (base64_stream, built
 * beside this program) against coreutils' base64, with cat as the floor.
 *
 *   base64_bench [--rounds N] [--mib N | --bytes N]
 *
 * All three programs are started the same way: no shell, standard input
 * from a file in the page cache, standard output to /dev/null.  Encoding
 * reads the same random bytes (64 MiB by default); decoding reads the same
 * text, base64's own.  Each round runs every program once in each
 * direction, side by side, so that a busy machine slows all of them alike;
 * the best of the rounds counts.  Before anything is timed the filter's
 * output is compared with base64's, at the size measured and at sizes that
 * end on a full line.  Throughput is in MB (10^6 bytes) of binary data a
 * second.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

using clock_type = std::chrono::steady_clock;

constexpr double goal = 0.8;

struct options {
  int rounds = 7;
  int64_t bytes = 64 << 20;
};

bool parse(int argc, char **argv, options *o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return false;
    char *end = nullptr;
    long long v = std::strtoll(argv[++i], &end, 10);
    if (*end != '\0' || v < 0) return false;
    if (a == "--rounds" && v >= 1 && v <= 1000) o->rounds = static_cast<int>(v);
    else if (a == "--mib" && v >= 1 && v <= 1024) o->bytes = static_cast<int64_t>(v) << 20;
    else if (a == "--bytes" && v <= (int64_t{1} << 30)) o->bytes = v;
    else return false;
  }
  return true;
}

/* Runs args (args[0] searched in PATH unless it holds a "/"; no shell)
 * with standard input from input and standard output to output; true when
 * it exits with 0. */
bool run_program(const std::vector<std::string> &args, const std::string &input,
                 const std::string &output) {
  std::vector<std::string> text = args;
  std::vector<char *> argv;
  for (auto &a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/* Seconds of one run to /dev/null, or -1 when it fails. */
double timed_run(const std::vector<std::string> &args, const std::string &input) {
  auto start = clock_type::now();
  if (!run_program(args, input, "/dev/null")) return -1;
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

bool write_file(const std::string &path, const std::string &data) {
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string random_bytes(int64_t size, uint64_t seed) {
  std::string data(static_cast<size_t>(size), '\0');
  std::mt19937_64 random(seed);
  for (size_t i = 0; i < data.size(); i += 8) {
    uint64_t v = random();
    std::memcpy(&data[i], &v, std::min<size_t>(8, data.size() - i));
  }
  return data;
}

/* A temporary folder, removed with what it holds. */
struct temp_folder {
  std::string path;
  std::vector<std::string> files;
  temp_folder() {
    char pattern[] = "/tmp/base64-bench-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path = pattern;
  }
  std::string file(const char *name) {
    files.push_back(path + "/" + name);
    return files.back();
  }
  ~temp_folder() {
    for (const std::string &f : files) unlink(f.c_str());
    if (!path.empty()) rmdir(path.c_str());
  }
};

/* The folder of this program, where base64_stream is built. */
std::string own_folder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/'));
}

bool refuse(std::string *why, const char *text) {
  *why = text;
  return false;
}

/* The filter gives base64's text for size bytes, and both decode it back. */
bool same_as_base64(temp_folder &folder, const std::string &filter, int64_t size, std::string *why) {
  const std::string data_path = folder.file("check-data"), text_path = folder.file("check-text"),
                    ours_path = folder.file("check-ours");
  const std::string data = random_bytes(size, static_cast<uint64_t>(size) + 1);
  if (!write_file(data_path, data)) return refuse(why, "cannot write the temporary files");
  if (!run_program({"base64"}, data_path, text_path)) return refuse(why, "base64 cannot be run");
  if (!run_program({filter}, data_path, ours_path)) return refuse(why, "base64_stream cannot be run");
  const std::string text = read_file(text_path);
  if (read_file(ours_path) != text) return refuse(why, "base64_stream's text differs from base64's");
  if (!run_program({"base64", "-d"}, text_path, ours_path) || read_file(ours_path) != data)
    return refuse(why, "base64 -d does not give the bytes back");
  if (!run_program({filter, "-d"}, text_path, ours_path) || read_file(ours_path) != data)
    return refuse(why, "base64_stream -d does not give the bytes back");
  return true;
}

struct contender {
  const char *name;
  std::vector<std::string> encode, decode;
  double best_encode = -1, best_decode = -1;
};

void keep_best(double seconds, double *best) {
  if (seconds >= 0 && (*best < 0 || seconds < *best)) *best = seconds;
}

void report(const char *direction, double bytes, const contender &cat, const contender &base64,
            const contender &ours, double contender::*best) {
  auto rate = [&](const contender &c) { return bytes / (c.*best) / 1e6; };
  double ratio = rate(ours) / rate(base64);
  std::printf("%-7s cat %8.1f MB/s   base64 %8.1f MB/s   base64_stream %8.1f MB/s   "
              "ratio %4.2f (goal %.1f: %s)\n",
              direction, rate(cat), rate(base64), rate(ours), ratio, goal, ratio >= goal ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char **argv) {
  options o;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("usage: base64_bench [--rounds N] [--mib N (1 to 1024) | --bytes N]\n"
                "Times base64_stream (the project's codec as a filter) against coreutils base64\n"
                "and cat, encoding and decoding the same cached data to /dev/null.\n");
    return 0;
  }
  if (!parse(argc, argv, &o)) {
    std::fprintf(stderr, "usage: base64_bench [--rounds N] [--mib N (1 to 1024) | --bytes N]\n");
    return 2;
  }
  const std::string filter = own_folder() + "/base64_stream";
  temp_folder folder;
  if (folder.path.empty()) {
    std::fprintf(stderr, "base64_bench: cannot make a temporary folder\n");
    return 1;
  }

  /* Sizes that end on a full line of 57 bytes, one chunk of the filter
   * and the size measured. */
  const int64_t chunk = 57 * 16384;
  for (int64_t size : {int64_t{0}, int64_t{1}, int64_t{56}, int64_t{57}, int64_t{58}, int64_t{57 * 3},
                       chunk, chunk + 1, 2 * chunk, o.bytes}) {
    std::string why;
    if (!same_as_base64(folder, filter, size, &why)) {
      std::fprintf(stderr, "base64_bench: %lld bytes: %s\n", static_cast<long long>(size), why.c_str());
      return 1;
    }
  }

  const std::string data_path = folder.file("data"), text_path = folder.file("text");
  if (!write_file(data_path, random_bytes(o.bytes, 20240229)) ||
      !run_program({"base64"}, data_path, text_path)) {
    std::fprintf(stderr, "base64_bench: cannot make the input files\n");
    return 1;
  }

  contender cat{"cat", {"cat"}, {"cat"}};
  contender base64{"base64", {"base64"}, {"base64", "-d"}};
  contender ours{"base64_stream", {filter}, {filter, "-d"}};
  contender *all[] = {&cat, &base64, &ours};
  for (int round = 0; round < o.rounds; ++round)
    for (contender *c : all) {
      double e = timed_run(c->encode, data_path), d = timed_run(c->decode, text_path);
      if (e < 0 || d < 0) {
        std::fprintf(stderr, "base64_bench: a timed run of %s failed\n", c->name);
        return 1;
      }
      keep_best(e, &c->best_encode);
      keep_best(d, &c->best_decode);
    }

  std::printf("%lld bytes of random data, best of %d rounds; each program reads a cached file and "
              "writes to /dev/null\n",
              static_cast<long long>(o.bytes), o.rounds);
  report("encode", static_cast<double>(o.bytes), cat, base64, ours, &contender::best_encode);
  report("decode", static_cast<double>(o.bytes), cat, base64, ours, &contender::best_decode);
  return 0;
}
