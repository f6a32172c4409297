/*
 * A file written whole or not at all: the data goes to a new temporary file
 * beside the wanted one, which takes the wanted name only when everything
 * was written; otherwise the temporary file is removed and whatever had the
 * wanted name stays as it was.
 */
#ifndef VEK_TOOLS_GRAPHICS_OUTPUT_FILE_H
#define VEK_TOOLS_GRAPHICS_OUTPUT_FILE_H

#include <cstdio>
#include <string>

namespace vg {

class output_file {
 public:
  explicit output_file(std::string path) : path_(std::move(path)) {}
  ~output_file();
  output_file(const output_file &) = delete;
  output_file &operator=(const output_file &) = delete;

  /* The temporary file, open for writing; null and *error when it cannot
   * be made. */
  std::FILE *open(std::string *error);
  /* Closes the temporary file and gives it the wanted name; false and
   * *error (nothing left behind) when a write, the close or the rename
   * failed. */
  bool commit(std::string *error);

 private:
  std::string path_;
  std::string temporary_;
  std::FILE *file_ = nullptr;
};

}  // namespace vg

#endif
