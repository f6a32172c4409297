/*
 * The one statement the document manager runs:
 *
 *   PROC DOCUMENT name=NAME; REPLAY \PATH;run;quit;
 *
 * exactly as written here.  NAME is one or two levels of letters, digits
 * and "_" (a "." between them); PATH is empty or elements separated by
 * "\" or ".": a name of letters, digits and "_" (the last one perhaps
 * with "#n", n from 1), or a text in quotes (' or ") with its quote
 * doubled inside and no ";".  Nothing else is read: the manager runs no
 * other code.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_REPLAY_CODE_H
#define VEK_HOSTKERNEL_CLASSES_REPLAY_CODE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hk {

struct replay_request {
  std::string document;                 /* NAME */
  std::string path;                     /* PATH as written */
  std::vector<std::string> elements;    /* PATH's elements, unquoted */
  int64_t number = 0;                   /* the last element's #n; 0 for none */
};

struct replay_code_error {
  size_t position = 0;                  /* 1-based; one past the end at an early end */
  std::string found;                    /* the character there, or empty at the end */
  std::string expected;
};

bool read_replay_code(std::string_view code, replay_request *request, replay_code_error *error);

}  // namespace hk

#endif
