#include "hostkernel/catalogues.h"

namespace hk {

namespace {

const catalogue_entry catalogue[] = {
    /* 580: the modules' messages */
    {580, 388, "The family %1 has no graph view class."},
    /* 580: script runs, calls, the profiler and the debugger */
    {580, 921, "NOTE: The profile of the script %1 was written to %2."},
    {580, 922, "WARNING: The script profiler met an error and was stopped."},
    {580, 927, "ERROR: The script %1 failed: %2"},
    {580, 928, "ERROR: The tagset's %1 function failed: %2"},
    {580, 929, "ERROR: The script function %1 failed: %2"},
    {580, 930, "    %1"},
    {580, 931, "%1"},
    {580, 934, "ERROR: The tagset's do_event failed for the event %1: %2"},
    {580, 943, "WARNING: The debugger script luadebug was not found; the script runs without it."},
    {580, 944, "WARNING: The debugger script does not define the function %1; the script runs without it."},
    {580, 945, "WARNING: A script function returned a %1, which has no host value; a missing value stands in its place."},
    {580, 1136, "ERROR: %1"},
    /* 926: the formatted-log library */
    {926, 1, "NOTE: %1"},
    {926, 2, "WARNING: %1"},
    {926, 3, "ERROR: %1"},
    {926, 4, "WARNING: More than %1 arguments were given; only the first %1 are used."},
    {926, 5, "ERROR: The format holds '@' followed by *, d, i, l or s within a conversion, which is not supported."},
    {926, 6, "ERROR: The format must be a string."},
    {926, 7, "ERROR: The first argument must be nil, not a number; messages come from one catalogue only."},
    {926, 8, "ERROR: The first argument must be nil."},
    {926, 9, "ERROR: The format holds a conversion that begins with %ll, which is not supported."},
    {926, 10, "ERROR: The conversion %1 of the format has no argument."},
    {926, 11, "ERROR: The conversion %1 of the format takes %2, but argument %3 is %4."},
    {926, 12, "ERROR: The conversion %1 cannot be used in the format of a script."},
    {926, 13, "ERROR: The length %1 given for the conversion %2 is more than the length %3 of its text."},
    {926, 14, "ERROR: The message number must be a number."},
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
    /* environment variables, host commands, colours, session data, callbacks */
    {0x80003001u, "The environment variable %1 is not set."},
    {0x80003002u, "%1 is not a valid environment variable name."},
    {0x80003003u, "The host command could not be started: %1."},
    {0x80003004u, "The host command holds a NUL byte and was not run."},
    {0x80003005u, "The colour %1 is not known."},
    {0x80003006u, "The session holds no data under the key %1."},
    {0x80003007u, "%1 is not a valid session data key."},
    {0x80003008u, "The callback handle is not one the host made."},
    {0x80003009u, "There is no message %1 in catalogue %2."},
    /* code submission */
    {0x8000300Au, "The submitted code has errors; the log shows them."},
    {0x8000300Bu, "The code buffer is not one the host made."},
    {0x80003010u, "Line %1: %2 is not a statement that can be submitted; only %LET statements run here."},
    {0x80003011u, "Line %1: the statement %2 does not end with a semicolon."},
    {0x80003012u, "Line %1: %2 is not a valid macro variable name."},
    {0x80003013u, "Line %1: a %LET statement needs a name, an equals sign and a value: %2"},
    {0x80003014u, "Line %1 is longer than %2 characters."},
    {0x80003015u, "Line %1: the macro variable %2 is read-only."},
    /* script lookup and runs */
    {0x8012239Cu, "The script %1 (%2) has a syntax error: %3"},
    {0x8012239Du, "The stored script %1 has a syntax error: %2"},
    {0x8012239Eu, "The script %1 was found neither in the script folder nor in the item store."},
    {0x801223A4u, "A script error occurred; the messages above describe it."},
    /* the script compiler and script event objects */
    {0x001223A9u, "The script compiler was given an input stream and an input fileref; it reads the stream."},
    {0x001223AAu, "The script compiler was given an output stream and an output fileref; it writes the stream."},
    {0x801223ABu, "The script compiler was given no input: neither an input stream nor an input fileref."},
    {0x801223ACu, "The script compiler was given no output: neither an output stream nor an output fileref."},
    {0x801223ADu, "The Lua source could not be compiled: %1%2"},
    {0x80122004u, "The script's get_event_attribute returned no value."},
    /* tagsets */
    {0x801223A7u, "The tagset script %1 left no global table named like the tagset."},
    {0x801223A8u, "The tagset %2 answered nothing for the attribute %1: its get_attribute returned no value."},
    {0x801223B4u, "The tagset's %1 was called while no event is dispatched; it is called from do_event."},
    {0x801223B5u, "The tagset has no event output object: no event has brought one yet."},
    {0x801223B6u, "The tagset was made without an output-data object, which the method asked for needs."},
    {0x801223B7u, "%1 is not a stream kind; the kinds are 1 to 9."},
    /* the registry */
    {0x8001B001u, "The registry key %1 does not exist."},
    {0x8001B002u, "The registry value %1 does not exist."},
    {0x8001B003u, "The registry handle %1 is not open."},
    {0x8001B004u, "The registry key of the handle %1 has been deleted."},
    {0x8001B005u, "The registry name %1 is not valid: %2."},
    {0x8001B006u, "The registry key has no more subkeys."},
    {0x8001B007u, "The registry key has no more values."},
    {0x8001B008u, "The buffer is too small for the registry name or value."},
    {0x8001B009u, "The registry key %1 has subkeys and cannot be deleted."},
    {0x8001B00Au, "%1 is not a registry value type; the types are 1 to 5."},
    {0x8001B00Bu, "A registry value of type %1 cannot be %2 bytes long; it is %3 bytes long."},
    {0x8001B00Cu, "The registry file %1 cannot be used: %2."},
    {0x8001B00Du, "A registry key named by an empty name cannot be deleted."},
    {0x8001B00Eu, "The registry value is too large to be handed over."},
    /* files */
    {0x00000801u, "There is no more data to read."},
    {0x80001004u, "The fileref %1 is not assigned."},
    {0x00001004u, "The fileref %1 is not assigned."},
    {0x80001006u, "The file or member %1 does not exist."},
    {0x00001006u, "The file %1 does not exist."},
    {0x80001010u, "The path %1 lies outside the folders of this session."},
    {0x80001011u, "The file %1 could not be %2: %3."},
    {0x80001012u, "The name %1 is not a valid member name."},
    {0x80001013u, "The engine %1 is not known."},
    {0x80001014u, "%1 is not a folder."},
    {0x80001015u, "The file or directory handle is not open."},
    {0x80001016u, "The file %1 is not open for %2."},
    /* item store */
    {0x0001F8AFu, "There is no more text in the stored item."},
    {0x80001017u, "The item name %1 is not valid."},
    {0x80008031u, "The command has %1 words; the explorer takes at most %2."},
    {0x80000805u, "The journal did not take the sink it was given."},
    {0x80008033u, "The call has more arguments than can be placed."},
    {0x80008034u, "The call lacks a function or an argument's value."},
    {0x80008035u, "The host setting is not defined."},
    {0x80008036u, "The host setting holds a value of another kind."},
    {0x80008037u, "The text could not be converted to the encoding asked for."},
    {0x80008038u, "The journal has no sink to write to."},
    {0x80008039u, "%1 is too long: it has %2 bytes, and at most %3 fit."},
    /* formats, informats, functions and macro variables */
    {0x8000A101u, "The format %1 was not found."},
    {0x8000A102u, "The informat %1 was not found."},
    {0x8000A103u, "The function %1 was not found."},
    {0x8000A104u, "The format specification %1 is not valid."},
    {0x8000A105u, "The format or informat handle is not valid."},
    {0x0000A106u, "The text \"%1\" is not valid data for the informat %2; the value is missing."},
    {0x0000A107u, "An argument of the function %1 is not valid; the result is missing or empty."},
    {0x8000A108u, "Argument %2 of the function %1 is not of the kind that the function takes."},
    {0x8000A109u, "The function %1 does not take %2 arguments."},
    {0x8000A110u, "The macro symbol table is not locked by this task."},
    {0x801222B3u, "The %1 %2 cannot be called from a script."},
    /* the output layer */
    {0x80001040u, "The output file name '%1' is refused: an output file is named by a relative path inside the output folder, without '..'."},
    {0x80001041u, "The output file %1 cannot be written: %2."},
    {0x80001042u, "A style was popped that was not pushed during this event."},
    {0x80001043u, "%1 is not a stream kind; the kinds are 1 to 9 or body, contents, pages, frame, stylesheet, code, data, default and fundamental."},
    {0x80001044u, "A new output file was asked for while the tagset was being given one."},
    {0x80001045u, "A style push names no style element."},
    {0x80001046u, "The stream method %1 takes %2."},
    {0x80001047u, "The output has no column named %1."},
    {0x80001048u, "The output file %1 cannot be read: %2."},
    {0x80001049u, "No id is left for the attribute name %1."},
};

}  // namespace

std::span<const catalogue_entry> catalogue_entries() { return catalogue; }
std::span<const status_entry> status_entries() { return statuses; }

}  // namespace hk
