-- logging.lua: formatted log lines, texts and catalogued messages through
-- vekxp.
--
--   vekhost run examples/libraries/logging.lua

-- A log line from a format and mixed arguments; each conversion is matched
-- against its argument before the host formats them.
vekxp.logf("%s has %5d items", "basket", 12)
vekxp.logf("%-8s|%x|%c|100%%", "left", 255, 65)
vekxp.logf("%s and %s", true, nil)

-- The same as a text.
local text = vekxp.getf("%-6s|%03d", "ab", 7)
print(text, #text)

-- Catalogued messages: the first argument names no catalogue (nil), the
-- second is the message number, the rest fill its inserts.
vekxp.logfmsg(nil, 1, "a note for the log")
vekxp.logfmsg(nil, 2, "a warning")
print(vekxp.getfmsg(nil, 3, "an error, as a text"))

-- A format that does not match its arguments is refused with a message.
vekxp.logf("%d apples", "many")
vekxp.logf("%s %s", "only one")
