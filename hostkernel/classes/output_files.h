/*
 * The files of one output folder.
 *
 * A file is named relative to the folder; absolute names, names with a ".."
 * part, empty names and names that end in "/" are refused, and so is a
 * name that leads out of the folder through a symbolic link.  Streams that
 * name the same file share one open file, so their writes keep their
 * order.  A file is emptied the first time it is opened for writing and
 * appended to when it is opened again: a file given twice is never cut.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_OUTPUT_FILES_H
#define VEK_HOSTKERNEL_CLASSES_OUTPUT_FILES_H

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "host/status.h"

namespace hk {

class output_files;

class output_file {
 public:
  output_file(std::string path, std::string name, std::shared_ptr<std::set<std::string>> created);
  ~output_file();
  output_file(const output_file &) = delete;
  output_file &operator=(const output_file &) = delete;

  /* Appends bytes, opening the file on the first write. */
  vek::status_t write(const void *bytes, size_t count);
  void flush();
  /* Closes the file; a later write opens it again for appending. */
  void close();
  bool is_open() const { return out_ != nullptr; }

  const std::string &path() const { return path_; }   /* absolute */
  const std::string &name() const { return name_; }   /* as given, relative */

 private:
  vek::status_t open();

  std::string path_;
  std::string name_;
  std::shared_ptr<std::set<std::string>> created_;
  std::FILE *out_ = nullptr;
};

class output_files {
 public:
  /* The folder is made absolute; an empty one is the current folder. */
  explicit output_files(const std::string &folder);

  /* The absolute path of a relative name inside the folder, or
   * status_output_path_refused (with the name as insert). */
  vek::status_t resolve(std::string_view name, std::string *path) const;

  /* The open file of a resolved path, shared by everyone who names it. */
  std::shared_ptr<output_file> file(const std::string &path, std::string_view name);

  void flush_all();
  const std::string &folder() const { return folder_; }

 private:
  std::string folder_;
  std::map<std::string, std::weak_ptr<output_file>> files_;
  std::shared_ptr<std::set<std::string>> created_ = std::make_shared<std::set<std::string>>();
};

}  // namespace hk

#endif
