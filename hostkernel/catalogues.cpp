#include "hostkernel/catalogues.h"

namespace hk {

namespace {

const catalogue_entry catalogue[] = {
    /* 580: the modules' messages */
    {580, 388, "The family %1 has no graph view class."},
};

const status_entry statuses[] = {
    {0x80000803u, "Out of memory."},
    {0x80008001u, "The object has no method of that id."},
    {0x80008002u, "The object has no value for an attribute asked for."},
    {0x80008008u, "The class %1 is not defined by the module %2."},
    {0x80008009u, "The class definition is not valid."},
    {0x8000800Au, "The class is already defined."},
    {0x80008026u, "The collection has no entry for the key."},
    {0x8001C80Bu, "An error occurred in the error handler of a script call."},
    {0x80002011u, "The result is longer than its buffer."},
    {0x803FC064u, "The data provider has no more data."},
    {0x80008031u, "The command has %1 words; the explorer takes at most %2."},
};

}  // namespace

std::span<const catalogue_entry> catalogue_entries() { return catalogue; }
std::span<const status_entry> status_entries() { return statuses; }

}  // namespace hk
