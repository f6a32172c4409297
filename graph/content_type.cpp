#include "graph/content_type.h"

#include <cctype>

namespace vek {

std::string graph_content_type(std::string_view type) {
  std::string lower;
  for (char c : type.substr(0, 50)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (!lower.empty() && lower.back() == ' ') lower.pop_back();
  if (lower == "svg") return "image/svg+xml";
  if (lower == "pdf") return "application/pdf";
  if (lower == "ps" || lower == "eps" || lower == "epsi") return "application/postscript";
  if (lower == "jpg" || lower == "jpeg" || lower == "jfif") return "image/jpeg";
  if (lower == "tif") return "image/tiff";
  return "image/" + lower;
}

}  // namespace vek
