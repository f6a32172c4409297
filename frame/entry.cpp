/*
 * Module entry points: mcn_main and jvvercn1, the module globals, and the
 * image-information block that leads the host kernel to the descriptor.
 */
#include <cstring>

#include "frame/globals.h"
#include "frame/module_records.h"

extern "C" {
void **vek_host_vector = nullptr;
void *vek_module_handle = nullptr;
void *vek_host_handle = nullptr;
}

namespace {

using vek::image_information_block;
using vek::module_descriptor;

constinit const module_descriptor *const descriptor_list[2] = {&vek_module_descriptor, nullptr};

constinit const image_information_block image_block = {
    "VEK_Image_Information=",
    vek::image_information_magic,
    8,
    VEK_HOST_RELEASE,
    VEK_RELEASE_ID,
    VEK_BUILD_DATE,
    descriptor_list,
    VEK_NOTICE,
    "001",
    &vek_module_descriptor,
    0,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const image_information_block *mcn_main(
    void *host_vector, void *module_handle) {
  vek_host_vector = static_cast<void **>(host_vector);
  vek_module_handle = module_handle;
  vek_host_handle = vek_host_vector[vek::hv_host_handle];
  return &image_block;
}

/* Copies the 26 words of the version record: word 25 first, then 24 to 0. */
extern "C" __attribute__((visibility("default"))) void jvvercn1(void *record) {
  auto out = static_cast<unsigned char *>(record);
  auto in = reinterpret_cast<const unsigned char *>(&vek_module_version);
  constexpr size_t words = vek::version_record_words;
  std::memcpy(out + 8 * (words - 1), in + 8 * (words - 1), 8);
  for (size_t w = words - 1; w-- > 0;) std::memcpy(out + 8 * w, in + 8 * w, 8);
}
