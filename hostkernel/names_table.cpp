#include "hostkernel/names_table.h"

namespace hk {

namespace {

const id_name_pair table[] = {
    /* methods */
    {1, "set_attributes"},
    {2, "get_attributes"},
    {3, "new"},
    {4, "term"},
    {136, "read"},
    {147, "create_object"},
    {164, "insert"},
    {175, "find"},
    {178, "iterate"},
    {183, "store"},
    {184, "load"},
    {195, "advance"},
    {708, "open"},
    {733, "setup"},
    {788, "render"},
    {809, "insert_content"},
    /* attributes */
    {102, "content"},
    {118, "pool"},
    {138, "name"},
    {139, "environment"},
    {143, "family"},
    {144, "out"},
    {146, "class"},
    {153, "text"},
    {158, "count"},
    {174, "continuation"},
    {185, "iter_key"},
    {186, "iter_name"},
    {187, "iter_value"},
    {188, "iter_at_end"},
    {278, "width"},
    {296, "description"},
    {380, "style"},
    {443, "output"},
    {526, "fileref"},
    {527, "path"},
    {924, "height"},
    {2327, "server"},
    {4759, "content_type"},
    /* script objects, collections and stored items */
    {116, "debug"},
    {176, "element_type"},
    {642, "script_options"},
    {646, "item_block"},
    {662, "assoc_value"},
    {939, "item_block_length"},
    {1062, "global_value"},
    {3544, "run_script"},
    {5030, "debugger_option"},
    {5031, "profile"},
    {5032, "load_module"},
    {5033, "call_function"},
    {5034, "result_list"},
    {6134, "push_arguments"},
    {6135, "debugger_delete"},
    {6136, "after_run"},
};

}  // namespace

std::span<const id_name_pair> id_name_table() { return table; }

}  // namespace hk
