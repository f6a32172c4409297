-- macros.lua: the host's macro variables through vekxj.
--
--   vekhost run examples/libraries/macros.lua

-- Numbers and texts; a text of digits reads back as a number.
vekxj.set("region", "North")
vekxj.set("count", 12)
vekxj.set("digits", "007")
print(vekxj.get("region"), vekxj.get("count"), vekxj.get("digits"))

-- Booleans are stored as 1 and 0; no value is the missing value (nil).
vekxj.set("done", true)
vekxj.set("unknown")
print(vekxj.get("done"), vekxj.get("unknown"))

-- Names do not depend on case.
print(vekxj.get("REGION"))

-- Failures give nil and a message.
print(vekxj.get("nosuch"))
print(vekxj.get("1bad"))

-- Code handed to the host (the host echoes each line to the log) sets a
-- variable of the same table.
vekz.submit("%let greeting = hello from the host;")
print(vekxj.get("greeting"))
