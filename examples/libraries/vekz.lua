-- vekz.lua: the host's own services seen from a script.
--
--   vekhost run examples/libraries/vekz.lua

-- The log: values follow one another; every "\n" ends the line there.
vekz.putlog("pieces: ", 1, " and ", 2.5, " and ", nil, "\n", "a second line")
vekz.putlog("\n")   -- an empty line

-- The release, and identifiers (shown by their form: they differ each run).
print("release", vekz.vekver())
local uuid = vekz.getuuid()
print("uuid", #uuid, uuid:match("^%x+%-%x+%-%x+%-%x+%-%x+$") ~= nil)
print("user id", #vekz.getuid())
local year, month, day = vekz.date()
print("date", type(year), month >= 1 and month <= 12, day >= 1 and day <= 31)

-- Environment variables: an unset one gives nil and the host's text.
print(vekz.getenv("VEK_EXAMPLE_NOT_SET"))

-- Host commands run as a shell runs them; their exit status comes back.
print("exit status", vekz.system("exit 3"))

-- Text of the session encoding in UTF-8; nil when asked to check first and
-- the session's text already is UTF-8.
print(vekz.session_to_utf8("caf\195\169"), vekz.session_to_utf8("caf\195\169", true))

-- Numbers: a number as its 8 IEEE bytes (most significant first), and
-- back; a text of another length is no number.
local bytes = vekz.toieee(1.5)
print("ieee", (bytes:gsub(".", function(c) return string.format("%02X", c:byte()) end)))
print("local", vekz.tolocal(bytes), vekz.tolocal("1.5"))

-- Named colours.
local navy = vekz.color_to_rgb("Navy")
print("navy", navy.red, navy.green, navy.blue, navy.hex)

-- Code handed to the host: its callback sees each line as it runs.
local code = vekz.submit("%let greeting = hello;", true, function(line)
  print("submitted:", line)
end)
print("submit returned", code, "and set greeting to", vekxj.get("greeting"))

-- Code a callback queues without running it runs after the lines of the
-- submission that called the callback.
vekz.submit("%let first = 1;", true, function(line)
  if line == "%let first = 1;" then vekz.submit("%let later = 2;", false) end
end)
print("queued in a callback, later is", vekxj.get("later"))

-- The native call stack; a skip past the stack gives an empty text.
print("traceback", #vekz.traceback(0, 1) > 0, #vekz.traceback(2147483645))

-- Constants.
print("pi", vekz.pi, "int32_max", vekz.int32_max)
