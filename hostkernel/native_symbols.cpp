#include "hostkernel/native_symbols.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace hk {

namespace {

struct function_symbol {
  uint64_t start;     /* relative to the object's load bias */
  uint64_t size;
  std::string name;
};

/* The functions of one object file, sorted by start. */
using symbol_table = std::vector<function_symbol>;

/* A read-only view of a whole file. */
class mapped_file {
 public:
  explicit mapped_file(const char *path) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
      void *p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        data_ = static_cast<const unsigned char *>(p);
        size_ = static_cast<size_t>(st.st_size);
      }
    }
    ::close(fd);
  }
  ~mapped_file() {
    if (data_ != nullptr) ::munmap(const_cast<unsigned char *>(data_), size_);
  }
  mapped_file(const mapped_file &) = delete;
  mapped_file &operator=(const mapped_file &) = delete;

  /* count records of T at offset, or null when they do not lie in the file. */
  template <typename T>
  const T *at(uint64_t offset, uint64_t count = 1) const {
    if (data_ == nullptr || offset > size_ || count > (size_ - offset) / sizeof(T)) return nullptr;
    return reinterpret_cast<const T *>(data_ + offset);
  }
  size_t size() const { return size_; }

 private:
  const unsigned char *data_ = nullptr;
  size_t size_ = 0;
};

/* The functions of a symbol table section and its string table. */
void read_functions(const mapped_file &file, const Elf64_Shdr &symbols, const Elf64_Shdr &strings,
                    symbol_table &out) {
  if (symbols.sh_entsize != sizeof(Elf64_Sym)) return;
  uint64_t count = symbols.sh_size / sizeof(Elf64_Sym);
  const auto *syms = file.at<Elf64_Sym>(symbols.sh_offset, count);
  const auto *names = file.at<char>(strings.sh_offset, strings.sh_size);
  if (syms == nullptr || names == nullptr) return;
  for (uint64_t i = 0; i < count; ++i) {
    const Elf64_Sym &s = syms[i];
    if (ELF64_ST_TYPE(s.st_info) != STT_FUNC || s.st_value == 0 || s.st_shndx == SHN_UNDEF)
      continue;
    if (s.st_name >= strings.sh_size) continue;
    const char *name = names + s.st_name;
    size_t length = strnlen(name, strings.sh_size - s.st_name);
    if (length == 0 || length == strings.sh_size - s.st_name) continue;
    out.push_back({s.st_value, s.st_size, std::string(name, length)});
  }
}

symbol_table load_symbols(const char *path) {
  symbol_table table;
  mapped_file file(path);
  const auto *header = file.at<Elf64_Ehdr>(0);
  if (header == nullptr || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
      header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_shentsize != sizeof(Elf64_Shdr))
    return table;
  const auto *sections = file.at<Elf64_Shdr>(header->e_shoff, header->e_shnum);
  if (sections == nullptr) return table;
  for (int wanted : {SHT_SYMTAB, SHT_DYNSYM}) {
    for (uint16_t i = 0; i < header->e_shnum; ++i) {
      const Elf64_Shdr &s = sections[i];
      if (s.sh_type != static_cast<uint32_t>(wanted) || s.sh_link >= header->e_shnum) continue;
      read_functions(file, s, sections[s.sh_link], table);
    }
    if (!table.empty()) break;
  }
  std::sort(table.begin(), table.end(),
            [](const function_symbol &a, const function_symbol &b) { return a.start < b.start; });
  return table;
}

/* The function that holds a relative address, or null. */
const function_symbol *find_function(const symbol_table &table, uint64_t relative) {
  auto it = std::upper_bound(table.begin(), table.end(), relative,
                             [](uint64_t a, const function_symbol &f) { return a < f.start; });
  if (it == table.begin()) return nullptr;
  --it;
  uint64_t size = it->size > 0 ? it->size : 1;
  return relative - it->start < size ? &*it : nullptr;
}

const symbol_table &symbols_of(const std::string &path) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<symbol_table>> cache;
  std::lock_guard<std::mutex> guard(lock);
  auto &entry = cache[path];
  if (!entry) entry = std::make_unique<symbol_table>(load_symbols(path.c_str()));
  return *entry;
}

/* The loaded object that holds an address: its file and load bias. */
struct containing_object {
  uintptr_t address = 0;
  bool found = false;
  std::string path;
  uintptr_t bias = 0;
};

int find_object(struct dl_phdr_info *info, size_t, void *data) {
  auto &want = *static_cast<containing_object *>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr) &ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    if (want.address >= start && want.address - start < ph.p_memsz) {
      want.found = true;
      want.bias = info->dlpi_addr;
      want.path = info->dlpi_name != nullptr && info->dlpi_name[0] != '\0' ? info->dlpi_name
                                                                            : "/proc/self/exe";
      return 1;
    }
  }
  return 0;
}

std::string demangled(const char *name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void *)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               &std::free);
  return status == 0 && text ? std::string(text.get()) : std::string(name);
}

std::string base_name(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string hex(uint64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(value));
  return buffer;
}

}  // namespace

std::string native_frame_text(void *address) {
  auto pc = reinterpret_cast<uintptr_t>(address);
  uintptr_t lookup = pc > 0 ? pc - 1 : pc;
  containing_object object;
  object.address = lookup;
  dl_iterate_phdr(&find_object, &object);
  if (!object.found) return hex(pc);
  std::string file = object.path == "/proc/self/exe" ? std::string() : base_name(object.path);

  Dl_info info{};
  std::string name;
  uintptr_t start = 0;
  if (dladdr(reinterpret_cast<void *>(lookup), &info) != 0 && info.dli_sname != nullptr &&
      info.dli_saddr != nullptr) {
    name = demangled(info.dli_sname);
    start = reinterpret_cast<uintptr_t>(info.dli_saddr);
    if (file.empty() && info.dli_fname != nullptr) file = base_name(info.dli_fname);
  } else if (const function_symbol *f = find_function(symbols_of(object.path),
                                                        lookup - object.bias)) {
    name = demangled(f->name.c_str());
    start = object.bias + f->start;
  }
  if (file.empty()) {
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    file = n > 0 ? base_name(std::string(exe, static_cast<size_t>(n))) : "program";
  }
  if (name.empty()) return file + "+" + hex(pc - object.bias);
  return name + "+" + hex(pc - start) + " (" + file + ")";
}

}  // namespace hk
